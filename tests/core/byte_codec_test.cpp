#include <gtest/gtest.h>

#include <functional>

#include "core/backend_address.h"
#include "core/byte_codec.h"

using Velmo::Core::BackendAddress;
using Velmo::Core::ByteCodecError;
using Velmo::Core::ByteReader;
using Velmo::Core::ByteWriter;

namespace {

using Bytes = std::vector<uint8_t>;

// Every field as the wire holds it, written and read back.
TEST(ByteCodec, FieldsHaveTheirLittleEndianBytes) {
  struct Case {
    const char* name;
    std::function<void(ByteWriter&)> write;
    Bytes wire;
    std::function<void(ByteReader&)> readBack;
  };
  const std::vector<Case> cases = {
      {"int16",
       [](ByteWriter& w) { w.WriteInt16(-2); },
       {0xFE, 0xFF},
       [](ByteReader& r) { EXPECT_EQ(r.ReadInt16(), -2); }},
      {"uint16",
       [](ByteWriter& w) { w.WriteUInt16(0x1234); },
       {0x34, 0x12},
       [](ByteReader& r) { EXPECT_EQ(r.ReadUInt16(), 0x1234); }},
      {"int32",
       [](ByteWriter& w) { w.WriteInt32(0x01020304); },
       {4, 3, 2, 1},
       [](ByteReader& r) { EXPECT_EQ(r.ReadInt32(), 0x01020304); }},
      {"negative int32",
       [](ByteWriter& w) { w.WriteInt32(-1); },
       {0xFF, 0xFF, 0xFF, 0xFF},
       [](ByteReader& r) { EXPECT_EQ(r.ReadInt32(), -1); }},
      {"int64",
       [](ByteWriter& w) { w.WriteInt64(0x0102030405060708); },
       {8, 7, 6, 5, 4, 3, 2, 1},
       [](ByteReader& r) { EXPECT_EQ(r.ReadInt64(), 0x0102030405060708); }},
      {"float",
       [](ByteWriter& w) { w.WriteFloat(1.0f); },
       {0x00, 0x00, 0x80, 0x3F},
       [](ByteReader& r) { EXPECT_EQ(r.ReadFloat(), 1.0f); }},
      {"double",
       [](ByteWriter& w) { w.WriteDouble(-2.0); },
       {0, 0, 0, 0, 0, 0, 0x00, 0xC0},
       [](ByteReader& r) { EXPECT_EQ(r.ReadDouble(), -2.0); }},
      {"bool",
       [](ByteWriter& w) { w.WriteBool(true), w.WriteBool(false); },
       {1, 0},
       [](ByteReader& r) {
         EXPECT_TRUE(r.ReadBool());
         EXPECT_FALSE(r.ReadBool());
       }},
      {"7-bit 300",
       [](ByteWriter& w) { w.Write7BitInt(300); },
       {0xAC, 0x02},
       [](ByteReader& r) { EXPECT_EQ(r.Read7BitInt32(), 300u); }},
      {"7-bit uint32 max",
       [](ByteWriter& w) { w.Write7BitInt(0xFFFFFFFF); },
       {0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
       [](ByteReader& r) { EXPECT_EQ(r.Read7BitInt32(), 0xFFFFFFFFu); }},
      {"7-bit 2^35",
       [](ByteWriter& w) { w.Write7BitInt(uint64_t{1} << 35); },
       {0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
       [](ByteReader& r) { EXPECT_EQ(r.Read7BitInt64(), uint64_t{1} << 35); }},
      {"text",
       [](ByteWriter& w) { w.WriteText("h\xC3\xA9"); },
       {3, 'h', 0xC3, 0xA9},
       [](ByteReader& r) { EXPECT_EQ(r.ReadText(), "h\xC3\xA9"); }},
      {"sized bytes",
       [](ByteWriter& w) {
         w.WriteSizedBytes(Bytes{9, 8});
       },
       {2, 9, 8},
       [](ByteReader& r) {
         const auto view = r.ReadSizedBytes();
         EXPECT_EQ(Bytes(view.begin(), view.end()), (Bytes{9, 8}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ByteWriter w;
    c.write(w);
    EXPECT_EQ(w.bytes(), c.wire);
    ByteReader r(c.wire);
    c.readBack(r);
    EXPECT_TRUE(r.AtEnd());
  }
}

// A read the bytes cannot satisfy throws, says why, and leaves the position where it was.
TEST(ByteCodec, FailedReadsThrowAndKeepThePosition) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::function<void(ByteReader&)> read;
    ByteCodecError::Kind kind;
  };
  const std::vector<Case> cases = {
      {"int32 from three bytes", {1, 2, 3}, [](ByteReader& r) { r.ReadInt32(); }, ByteCodecError::Kind::ShortRead},
      {"int64 from seven bytes",
       {1, 2, 3, 4, 5, 6, 7},
       [](ByteReader& r) { r.ReadInt64(); },
       ByteCodecError::Kind::ShortRead},
      {"7-bit cut short", {0x80, 0x80}, [](ByteReader& r) { r.Read7BitInt32(); }, ByteCodecError::Kind::ShortRead},
      {"7-bit over 32 bits",
       {0xFF, 0xFF, 0xFF, 0xFF, 0x1F},
       [](ByteReader& r) { r.Read7BitInt32(); },
       ByteCodecError::Kind::BadData},
      {"7-bit with six groups",
       {0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
       [](ByteReader& r) { r.Read7BitInt32(); },
       ByteCodecError::Kind::BadData},
      {"text longer than the bytes",
       {5, 'a', 'b'},
       [](ByteReader& r) { r.ReadText(); },
       ByteCodecError::Kind::ShortRead},
      {"negative length", {1, 2}, [](ByteReader& r) { r.ReadBytes(int64_t{-1}); }, ByteCodecError::Kind::BadData},
      {"bytes past the end", {1, 2}, [](ByteReader& r) { r.ReadBytes(int64_t{3}); }, ByteCodecError::Kind::ShortRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = {0xAA};  // one byte read first, so a moved position would show
    bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    ByteReader r(bytes);
    r.ReadByte();
    try {
      c.read(r);
      ADD_FAILURE() << "no error";
    } catch (const ByteCodecError& e) {
      EXPECT_EQ(e.kind(), c.kind);
    }
    EXPECT_EQ(r.Position(), 1u);
  }
}

TEST(ByteCodec, WriterGoesOnAfterTheBytesItWasGiven) {
  ByteWriter w(Bytes{1, 2});
  w.WriteUInt32(3);
  EXPECT_EQ(w.Take(), (Bytes{1, 2, 3, 0, 0, 0}));
  uint8_t field[4] = {};
  ByteWriter::PutLE(field, 0xA1B2C3D4, 4);
  EXPECT_EQ(ByteReader::GetLE(field, 4), 0xA1B2C3D4u);
  EXPECT_EQ(field[0], 0xD4);
}

TEST(BackendAddress, ParsesTheThreeSchemesAndRefusesTheRest) {
  struct Good {
    const char* url;
    BackendAddress::Scheme scheme;
    const char* host;
    int32_t port;
    const char* linkHost;
  };
  for (const Good& g : std::vector<Good>{
           {"tcp://127.0.0.1:7100", BackendAddress::Scheme::Tcp, "127.0.0.1", 7100, "127.0.0.1"},
           {"ws://10.0.0.2:80/", BackendAddress::Scheme::Ws, "10.0.0.2", 80, "ws://10.0.0.2"},
           {"wss://example.test:443", BackendAddress::Scheme::Wss, "example.test", 443, "wss://example.test"},
           {"tcp://[::1]:65535", BackendAddress::Scheme::Tcp, "[::1]", 65535, "[::1]"},
       }) {
    SCOPED_TRACE(g.url);
    std::string error;
    const auto a = BackendAddress::Parse(g.url, &error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->scheme, g.scheme);
    EXPECT_EQ(a->host, g.host);
    EXPECT_EQ(a->port, g.port);
    EXPECT_EQ(a->LinkHost(), g.linkHost);
    EXPECT_EQ(BackendAddress::Parse(a->ToString()), a);
  }
  for (const char* bad : {"http://127.0.0.1:80", "127.0.0.1:80", "tcp://127.0.0.1", "tcp://:80", "tcp://h:0",
                          "tcp://h:65536", "tcp://h:80x", "tcp://h/p:80", "ws://user@h:80", ""}) {
    SCOPED_TRACE(bad);
    std::string error;
    EXPECT_FALSE(BackendAddress::Parse(bad, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
