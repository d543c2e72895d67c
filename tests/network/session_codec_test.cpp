// Remote-call payloads, inner session frames and the outer kind-10 frame, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backend/binary_frame.h"
#include "network/session_frame.h"
#include "network/session_remote_call.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Pins the wire format at three levels by comparing it with hex text: the outer kind-10 frame, the
// session frame inside it, and the remote-call payload that a call frame carries. Hex turns the
// written bytes into a buffer, skipping spaces, and the tests use it both as expected output and
// as input for the readers. Writers are checked for exact bytes, readers for the values they
// return and for how they treat unknown, cut or badly sized input.
Bytes Hex(const std::string& text) {
  Bytes out;
  // Stops when fewer than two characters are left, so a lone last digit is ignored and empty text
  // gives an empty buffer.
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

TEST(SessionRemoteCall, MethodIdsAreTheFirstFourMd5BytesOfTheName) {
  const std::pair<const char*, const char*> table[] = {
      {"NetGetCarStreamData", "61 08 53 C4"}, {"NetFinishedPlayer", "4C CE 15 8C"},
      {"NetFinishedBot", "39 E3 54 30"},      {"NetLeave", "D9 3B 29 6F"},
      {"NetSessionMessage", "59 38 D4 D0"},
  };
  for (const auto& [name, bytes] : table) {
    // The four hash bytes are taken as a little-endian int32, so an id may be negative: 4C CE 15
    // 8C is 0x8C15CE4C.
    const int32_t id = SessionRemoteCall::MethodId(name);
    Bytes wire(4);
    std::memcpy(wire.data(), &id, 4);  // the test host is little-endian, like the wire
    EXPECT_EQ(wire, Hex(bytes)) << name;
  }
}

TEST(SessionRemoteCall, PayloadsByteForByte) {
  const int32_t finished = SessionRemoteCall::MethodId("NetFinishedPlayer");
  const int32_t message = SessionRemoteCall::MethodId("NetSessionMessage");
  auto flex = Velmo::Data::FlexData::New();
  (*flex)["a"].asInt(1);
  struct Case {
    const char* what;
    int32_t method;
    std::vector<SessionValue> args;
    const char* bytes;
  };
  // Each payload is the marker 01, four id bytes, then a tag and value per argument, and 00 as the
  // end. Text, documents and JSON put a four-byte length before their bytes. Numbers are
  // little-endian: 45.5f is 0x42360000 and goes out as 00 00 36 42.
  const Case cases[] = {
      {"int and float", finished, {int32_t{3}, 45.5f}, "01 4C CE 15 8C 01 03 00 00 00 02 00 00 36 42 00"},
      {"no arguments", finished, {}, "01 4C CE 15 8C 00"},
      {"int and text",
       message,
       {int32_t{2}, std::string("hi")},
       "01 59 38 D4 D0 01 02 00 00 00 04 02 00 00 00 68 69 00"},
      {"missing argument writes nothing",
       finished,
       {int32_t{-1}, std::monostate{}, true},
       "01 4C CE 15 8C 01 FF FF FF FF 03 01 00"},
      {"vectors",
       finished,
       {engine::Vector3(1, 0, -2), engine::Vector2(0.5f, 0)},
       "01 4C CE 15 8C 05 00 00 80 3F 00 00 00 00 00 00 00 C0 06 00 00 00 3F 00 00 00 00 00"},
      {"long and byte",
       finished,
       {int64_t{-2}, uint8_t{7}, false},
       "01 4C CE 15 8C 07 FE FF FF FF FF FF FF FF 08 07 03 00 00"},
      {"documents and JSON",
       finished,
       {flex, SessionJsonObject{nlohmann::json{{"b", true}}}, SessionJsonArray{nlohmann::json::array({1})}},
       "01 4C CE 15 8C 09 07 00 00 00 7B 22 61 22 3A 31 7D 0A 0A 00 00 00 7B 22 62 22 3A 74 72 75 65 7D "
       "0B 03 00 00 00 5B 31 5D 00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SessionRemoteCall::Write(c.method, c.args), Hex(c.bytes)) << c.what;
    // And back: the same values, minus the missing ones.
    const auto read = SessionRemoteCall::Read(Hex(c.bytes));
    ASSERT_TRUE(read) << c.what;
    EXPECT_EQ(read->methodId, c.method);
    size_t present = 0;
    // A missing argument leaves no trace on the wire, so later ones move up: -1, nothing, true
    // reads back as two values. A receiver cannot tell which one was left out.
    for (const auto& a : c.args) present += std::holds_alternative<std::monostate>(a) ? 0 : 1;
    EXPECT_EQ(read->arguments.size(), present) << c.what;
  }
}

TEST(SessionRemoteCall, ReadsEveryTypeBack) {
  const std::vector<SessionValue> args = {int32_t{5},      1.5f, true, std::string("ab"), engine::Vector3(1, 2, 3),
                                          int64_t{1} << 40};
  // The last argument, 1 << 40, does not fit in 32 bits; a reader that took only four bytes would
  // give 0.
  const auto call = SessionRemoteCall::Read(SessionRemoteCall::Write(77, args));
  ASSERT_TRUE(call);
  ASSERT_EQ(call->arguments.size(), 6u);
  EXPECT_EQ(std::get<int32_t>(call->arguments[0]), 5);
  EXPECT_EQ(std::get<float>(call->arguments[1]), 1.5f);
  EXPECT_TRUE(std::get<bool>(call->arguments[2]));
  EXPECT_EQ(std::get<std::string>(call->arguments[3]), "ab");
  EXPECT_EQ(std::get<engine::Vector3>(call->arguments[4]), engine::Vector3(1, 2, 3));
  EXPECT_EQ(std::get<int64_t>(call->arguments[5]), int64_t{1} << 40);
}

TEST(SessionRemoteCall, MalformedPayloads) {
  // Not a call: no marker.
  EXPECT_FALSE(SessionRemoteCall::Read(Hex("02 4C CE 15 8C 00")));
  // Data without the marker, an empty buffer included, gives an empty result, while a call that
  // starts properly and then breaks throws.
  EXPECT_FALSE(SessionRemoteCall::Read(Bytes{}));
  // An unknown tag carries no value and is skipped on its own.
  const auto skipped = SessionRemoteCall::Read(Hex("01 4C CE 15 8C 0C 01 05 00 00 00 FF 00"));
  ASSERT_TRUE(skipped);
  // Both 0C and FF are unknown tags here. Each is passed over as one byte, which works only
  // because nothing follows them that belongs to them.
  ASSERT_EQ(skipped->arguments.size(), 1u);
  EXPECT_EQ(std::get<int32_t>(skipped->arguments[0]), 5);
  // Each of these must not produce a call.
  const char* const bad[] = {
      "01 4C CE 15",                             // method id cut
      "01 4C CE 15 8C 01 03 00 00 00",           // no end tag
      "01 4C CE 15 8C 02 00 00",                 // float cut
      "01 4C CE 15 8C 04 05 00 00 00 61 00",     // text longer than the payload
      "01 4C CE 15 8C 04 FF FF FF FF 00",        // negative text length
      "01 4C CE 15 8C 0A 02 00 00 00 5B 5D 00",  // a JSON array where an object is due
      "01 4C CE 15 8C 09 01 00 00 00 7B 00",     // unparsable document
  };
  // The reader must throw rather than return the arguments it had read so far, so a half-read call
  // never reaches a handler.
  for (const char* b : bad) EXPECT_THROW(SessionRemoteCall::Read(Hex(b)), std::runtime_error) << b;
}

TEST(SessionFrame, ReadsEveryServerKind) {
  // tick, flag 1, 2.5 s
  auto tick = std::get<SessionFrame::Tick>(SessionFrame::Read(Hex("00 01 00 00 20 40")));
  EXPECT_EQ(tick.flag, 1);
  EXPECT_EQ(tick.serverTime, 2.5f);
  // call: time 1.0, player 2, object 1, sender time 0.5, 2 payload bytes, then a trailing byte
  auto call = std::get<SessionFrame::Call>(
      SessionFrame::Read(Hex("01 00 00 80 3F 02 00 00 00 01 00 00 00 00 00 00 3F 02 00 00 00 AA BB CC")));
  EXPECT_EQ(call.serverTime, 1.0f);
  EXPECT_EQ(call.playerId, 2);
  EXPECT_EQ(call.objectId, 1);
  EXPECT_EQ(call.senderSimulateTime, 0.5f);
  // The announced length of 2 ends the payload before CC; bytes after it are ignored.
  EXPECT_EQ(call.payload, Hex("AA BB"));
  auto control = std::get<SessionFrame::Control>(SessionFrame::Read(Hex("02 00 00 00 40 02 00 00 00 7B 7D")));
  EXPECT_EQ(control.serverTime, 2.0f);
  EXPECT_EQ(control.json, "{}");
  EXPECT_EQ(std::get<SessionFrame::LoadingTime>(SessionFrame::Read(Hex("05 00 00 40 40"))).time, 3.0f);
  EXPECT_EQ(std::get<SessionFrame::Closed>(SessionFrame::Read(Hex("06 00 00 74 42"))).serverTime, 61.0f);
  // Unknown kinds give an empty variant whatever follows them, even nothing at all, so a new kind
  // does not raise an error.
  for (const char* unknown : {"03", "04 01 02", "07", "FF 00 00 00 00"})
    EXPECT_TRUE(std::holds_alternative<std::monostate>(SessionFrame::Read(Hex(unknown)))) << unknown;
}

TEST(SessionFrame, RefusesTruncatedAndOversizedFrames) {
  const char* const bad[] = {
      "",                                                                   // empty
      "00 01 00 00",                                                        // tick cut
      "01 00 00 80 3F 02 00 00 00 01 00 00 00 00 00 00 3F 05 00 00 00 AA",  // payload shorter than its length
      "01 00 00 80 3F 02 00 00 00 01 00 00 00 00 00 00 3F FF FF FF FF",     // negative length
      "02 00 00 00 40 00 00 20 00",                                         // 2 MiB announced: above the cap
      "05 00 00",
  };
  // A length is tested against the bytes that are left, and a negative one is refused too, not
  // taken as a huge unsigned size.
  for (const char* b : bad) EXPECT_THROW(SessionFrame::Read(Hex(b)), std::runtime_error) << b;
}

TEST(SessionFrame, WritesClientFrames) {
  // A client's call has no server time and no player id, unlike the one the server sends: kind,
  // object id, simulate time, length, payload. The two layouts cannot be read by the same code.
  EXPECT_EQ(SessionFrame::WriteCall(1, 0.5f, Hex("01 02")), Hex("01 01 00 00 00 00 00 00 3F 02 00 00 00 01 02"));
  // The length 0x11 is the 17 bytes of the JSON text, with no terminating zero.
  EXPECT_EQ(SessionFrame::WriteControl(R"({"Type":"Giveup"})"),
            Hex("02 11 00 00 00 7B 22 54 79 70 65 22 3A 22 47 69 76 65 75 70 22 7D"));
}

TEST(BinaryFrame, SessionFrameOuterLayout) {
  // The outer frame is kind 0A, the session hash, a length and the inner bytes. The hash is
  // little-endian, so 0x01020304 starts with 04.
  const auto bytes = Velmo::BinaryFrame::WriteSessionFrame(0x01020304, Hex("AA BB"));
  EXPECT_EQ(bytes, Hex("0A 04 03 02 01 02 00 00 00 AA BB"));
  // The extra EE lies beyond the announced length and is left out of the payload.
  const auto read = Velmo::BinaryFrame::ReadSessionFrame(Hex("0A 04 03 02 01 02 00 00 00 AA BB EE"));
  EXPECT_EQ(read.idHash, 0x01020304);
  EXPECT_EQ(read.payload, Hex("AA BB"));
  // In turn: a cut hash, a length of 3 with one byte present, a negative length, and a kind other
  // than 0A.
  for (const char* bad : {"0A 04 03", "0A 04 03 02 01 03 00 00 00 AA", "0A 04 03 02 01 FF FF FF FF", "07 00"})
    EXPECT_THROW(Velmo::BinaryFrame::ReadSessionFrame(Hex(bad)), std::runtime_error) << bad;
}

}  // namespace
