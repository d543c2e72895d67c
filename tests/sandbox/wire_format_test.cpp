// Bytes of the network-object wire: tagged values, records, batches, frames and snapshots.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/flex_data.h"
#include "engine/log.h"
#include "sandbox/binary_util.h"
#include "sandbox/binary_writer_util.h"
#include "sandbox/net_snapshot.h"
#include "sandbox/net_wire.h"
#include "sandbox/network_object.h"
#include "sandbox/s_network_object.h"

using namespace Velmo::GameNetwork::General;
using Bytes = std::vector<uint8_t>;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// Take hands over the writer's buffer, so the writer is used for a single value.
Bytes Tagged(const NetValue& v) {
  BinaryWriter w;
  BinaryWriterUtil::Write(w, v);
  return w.Take();
}

// consumed receives the reader's position after the value, which lets a test notice a decoder that
// takes too few or too many bytes. It stays untouched if reading throws.
NetValue ReadTagged(const Bytes& bytes, size_t* consumed = nullptr) {
  BinaryReader r(bytes);
  NetValue v = BinaryWriterUtil::ReadObject(r);
  if (consumed) *consumed = r.Position();
  return v;
}

// Joins byte groups so that expected data can be written field by field.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Numbers are little-endian: 1.5f is 0x3FC00000, so its low zero bytes come first. The doubles
// below follow the same order.
const Bytes kFloat1_5 = {0x00, 0x00, 0xC0, 0x3F};
const Bytes kDouble0_5 = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
const Bytes kDouble2 = {0, 0, 0, 0, 0, 0, 0x00, 0x40};

}  // namespace

TEST(WireTaggedValue, EveryTagHasItsBytesAndReadsBack) {
  struct Case {
    const char* what;
    NetValue value;
    Bytes bytes;
  };
  // The first byte is the tag. A text has a four-byte length that counts bytes, not characters, so
  // one two-byte letter has length 2. A character has no length, since its first UTF-8 byte tells
  // how many follow. The Quaternion constructor takes w first while the wire puts it last: (1, 0,
  // 0.5, 0) travels as 0, 0.5, 0, 1.
  const std::vector<Case> cases = {
      {"bool", true, {0x01, 0x01}},
      {"int32", int32_t{-2}, {0x02, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"float", 1.5f, Cat({{0x03}, kFloat1_5})},
      {"text", std::string("abc"), {0x04, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}},
      {"text in UTF-8", std::string("\xD8\xB3"), {0x04, 0x02, 0x00, 0x00, 0x00, 0xD8, 0xB3}},
      {"byte", uint8_t{200}, {0x05, 0xC8}},
      {"ASCII character", char16_t{'A'}, {0x06, 0x41}},
      {"two-byte character", char16_t{0x00E9}, {0x06, 0xC3, 0xA9}},
      {"three-byte character", char16_t{0x20AC}, {0x06, 0xE2, 0x82, 0xAC}},
      {"double", 1.0, {0x07, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"int64", int64_t{-1}, {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"int16", int16_t{0x1234}, {0x09, 0x34, 0x12}},
      {"3-vector",
       Vector3(1.0f, -2.0f, 0.5f),
       {0x0A, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F}},
      {"quaternion x y z w",
       Quaternion(1.0f, 0.0f, 0.5f, 0.0f),
       {0x0B, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x3F, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F}},
      {"null", std::monostate{}, {0x64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writing and reading are held against the same literal bytes, so a mistake made alike in both
    // directions cannot cancel out.
    EXPECT_EQ(Tagged(c.value), c.bytes);
    size_t consumed = 0;
    EXPECT_EQ(ReadTagged(c.bytes, &consumed), c.value);
    EXPECT_EQ(consumed, c.bytes.size());
  }
}

TEST(WireTaggedValue, TypesWithoutATagTravelAsOtherAndArriveAsNull) {
  // These types can be held in a NetValue but have no tag of their own, so the value is lost on
  // the way and just the one byte 0xC8 is sent.
  for (const NetValue& v : {NetValue(uint32_t{7}), NetValue(uint64_t{7}), NetValue(Vector2(1.0f, 2.0f))}) {
    SCOPED_TRACE(NetValueTypeName(v));
    EXPECT_EQ(Tagged(v), Bytes{0xC8});
    // Nothing is consumed after the tag: the next value still reads.
    const Bytes stream = {0xC8, 0x05, 0x09};
    BinaryReader r(stream);
    EXPECT_TRUE(IsNull(BinaryWriterUtil::ReadObject(r)));
    EXPECT_EQ(BinaryWriterUtil::ReadObject(r), NetValue(uint8_t{9}));
  }
}

TEST(WireTaggedValue, TreeTravelsAsItsJsonText) {
  const auto tree = Velmo::Data::FlexData::Parse(R"({"name":"x","n":3,"ok":true})");
  const Bytes bytes = Tagged(tree);
  const std::string json = R"({"name":"x","n":3,"ok":true})";
  // The length is 28 here, so it fits the lowest of the four length bytes. A JSON text of 256
  // bytes or more would need the other three as well.
  EXPECT_EQ(bytes, Cat({{0x0C, static_cast<uint8_t>(json.size()), 0, 0, 0}, Bytes(json.begin(), json.end())}));
  const NetValue back = ReadTagged(bytes);
  const auto* read = std::get_if<FlexDataPtr>(&back);
  ASSERT_TRUE(read && *read);
  // Reading builds a new tree, so the contents are compared as JSON and not the two pointers.
  EXPECT_EQ((*read)->ToJObject(), tree->ToJObject());
  // A null tree is a null value.
  EXPECT_EQ(Tagged(FlexDataPtr{}), Bytes{0x64});
}

TEST(WireTaggedValue, StrSevenAndStrThirtyTwoForms) {
  BinaryWriter w;
  // The last argument picks the length prefix: false gives the 7-bit form, one byte for short
  // texts, and true gives a fixed four-byte length. Reader and writer must agree, as nothing in
  // the data tells the forms apart.
  Velmo::Core::BinaryUtil::Write(w, "abc", false);
  EXPECT_EQ(w.bytes(), (Bytes{0x03, 0x61, 0x62, 0x63}));
  BinaryWriter w32;
  Velmo::Core::BinaryUtil::Write(w32, "abc", true);
  EXPECT_EQ(w32.bytes(), (Bytes{0x03, 0, 0, 0, 0x61, 0x62, 0x63}));
  // A 200-byte text needs two length bytes in the 7-bit form.
  BinaryWriter longText;
  longText.WriteString(std::string(200, 'x'));
  // 200 is 0xC8: its low seven bits are 0x48, and the top bit is set because more follows, which
  // gives 0xC8 again. The remaining 200 >> 7 = 1 is the second byte.
  EXPECT_EQ(longText.bytes()[0], 0xC8);
  EXPECT_EQ(longText.bytes()[1], 0x01);
  BinaryReader r(longText.bytes());
  EXPECT_EQ(r.ReadString(), std::string(200, 'x'));
}

// Two errors are kept apart: EndOfStreamError when the data runs out, BadDataError when the bytes
// are there but cannot be valid.
TEST(WireTaggedValue, MalformedValuesThrowInsteadOfReadingPastTheData) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool endOfStream;
  };
  // A length of -1 is refused as bad before it is used as a size. A four-byte UTF-8 character does
  // not fit a single char16_t. After 0xC3 a byte of the form 10xxxxxx must follow, and 0x41 is not
  // one.
  const std::vector<Case> cases = {
      {"empty", {}, true},
      {"int32 cut short", {0x02, 0x01, 0x02}, true},
      {"text longer than the data", {0x04, 0x0A, 0, 0, 0, 0x61}, true},
      {"negative text length", {0x04, 0xFF, 0xFF, 0xFF, 0xFF}, false},
      {"tag no writer uses", {0x4D, 0x01}, false},
      {"four-byte UTF-8 character", {0x06, 0xF0, 0x9F, 0x98, 0x80}, false},
      {"broken continuation", {0x06, 0xC3, 0x41}, false},
      {"quaternion cut short", {0x0B, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.endOfStream)
      EXPECT_THROW(ReadTagged(c.bytes), EndOfStreamError);
    else
      EXPECT_THROW(ReadTagged(c.bytes), BadDataError);
  }
  // A 32-bit length needs at most five 7-bit groups. Here the fifth byte still announces another,
  // so the length is refused although the data has not run out.
  const Bytes endlessVarint = {0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
  BinaryReader r(endlessVarint);
  EXPECT_THROW(r.ReadString(), BadDataError);
}

TEST(WireNames, NameHashesAreTheFirstFourBytesOfTheMd5) {
  EXPECT_EQ(NetworkObject::NameToHash("position"), 134108999);
  EXPECT_EQ(NetworkObject::NameToHash("rotation"), 992657573);
  // The server recognises position and rotation by these constants, so they must equal the hashes
  // that a client computes from the names.
  EXPECT_EQ(Core::ServerSide::SNetworkObject::PositionHash, NetworkObject::NameToHash("position"));
  EXPECT_EQ(Core::ServerSide::SNetworkObject::RotaionHash, NetworkObject::NameToHash("rotation"));
}

TEST(WireRecords, ParameterChangeRecordBytes) {
  ParamChangeRecord record;
  record.ObjectId = 7;
  record.Entries = {{134108999, Vector3(1.0f, 0.0f, 0.0f)}, {5, true}};
  BinaryWriter w;
  record.Write(w);
  // Object id in four bytes, entry count in two, then for each entry a four-byte hash and a tagged
  // value. The hash 134108999 is 0x07FE5747 and so appears as 47 57 FE 07.
  const Bytes expected = {0x07, 0, 0, 0, 0x02, 0, 0x47, 0x57, 0xFE, 0x07, 0x0A, 0, 0,    0x80, 0x3F,
                          0,    0, 0, 0, 0,    0, 0,    0,    0x05, 0,    0,    0, 0x01, 0x01};
  EXPECT_EQ(w.bytes(), expected);
  BinaryReader r(expected);
  const ParamChangeRecord back = ParamChangeRecord::Read(r);
  EXPECT_EQ(back.ObjectId, 7u);
  ASSERT_EQ(back.Entries.size(), 2u);
  EXPECT_EQ(back.Entries[1].Value, NetValue(true));
}

TEST(WireRecords, ParameterStateRecordCarriesUpdateTimes) {
  BinaryWriter w;
  ParamStateRecord::Write(w, {{42, 0.5, int32_t{9}}});
  // Unlike the change record, this one carries no object id: it starts with the two-byte count.
  // Each entry has its update time as a double between the hash and the tagged value.
  const Bytes expected = Cat({{0x01, 0x00, 42, 0, 0, 0}, kDouble0_5, {0x02, 0x09, 0, 0, 0}});
  EXPECT_EQ(w.bytes(), expected);
  BinaryReader r(expected);
  const auto entries = ParamStateRecord::Read(r);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Hash, 42);
  EXPECT_EQ(entries[0].UpdateTime, 0.5);
  EXPECT_EQ(entries[0].Value, NetValue(int32_t{9}));
  // A count larger than the entries present is a short record, not a partial one.
  Bytes cut = expected;
  // Byte 0 is the low byte of the count, so the record now claims two entries and holds one.
  cut[0] = 2;
  BinaryReader rc(cut);
  EXPECT_THROW(ParamStateRecord::Read(rc), EndOfStreamError);
}

TEST(WireRecords, RemoteCallRecordWithAndWithoutArguments) {
  RemoteCallRecord call;
  call.ObjectId = 7;
  call.MethodHash = 0x01020304;
  call.Mode = static_cast<uint8_t>(NetRPCMode::ToOwner);
  BinaryWriter w;
  call.Write(w);
  // Object id, method hash, one byte of mode and one byte of argument count. The hash 0x01020304
  // shows the byte order: 04 comes first. Arguments, when present, follow as tagged values.
  EXPECT_EQ(w.bytes(), (Bytes{0x07, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x01, 0x00}));

  call.Arguments = {int32_t{3}, std::string("hi")};
  BinaryWriter w2;
  call.Write(w2);
  EXPECT_EQ(w2.bytes(), (Bytes{0x07, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x01, 0x02, 0x02,
                               0x03, 0, 0, 0, 0x04, 0x02, 0,    0,    0,    0x68, 0x69}));
  BinaryReader r(w2.bytes());
  const RemoteCallRecord back = RemoteCallRecord::Read(r);
  EXPECT_EQ(back.Arguments, call.Arguments);

  // The count is a single byte and ends at 255. 256 would wrap to 0 and the arguments behind it
  // would be misread, so Write throws instead.
  call.Arguments.assign(256, NetValue(true));
  BinaryWriter w3;
  EXPECT_THROW(call.Write(w3), std::length_error);
}

TEST(WireBatch, ClientBatchAndActionBytes) {
  const Bytes ping = NetWire::MakeClientAction(ClientAction::Ping, 0.5, kFloat1_5);
  // Type byte, send time, four-byte payload length, payload: 1 + 8 + 4 + 4 = 17 bytes. That is the
  // 0x11 which stands before each action in the batch, after the two-byte action count.
  EXPECT_EQ(ping, Cat({{0x0C}, kDouble0_5, {0x04, 0, 0, 0}, kFloat1_5}));
  const Bytes batch = NetWire::MakeClientBatch({ping, ping});
  EXPECT_EQ(batch, Cat({{0x02, 0x00}, {0x11, 0, 0, 0}, ping, {0x11, 0, 0, 0}, ping}));

  const auto actions = NetWire::ReadClientBatch(batch);
  ASSERT_EQ(actions.size(), 2u);
  const ClientActionView view = NetWire::ReadClientAction(actions[1]);
  EXPECT_EQ(view.Type, ClientAction::Ping);
  EXPECT_EQ(view.SendTime, 0.5);
  EXPECT_EQ(Bytes(view.Payload.begin(), view.Payload.end()), kFloat1_5);
}

TEST(WireBatch, BrokenFramingKeepsTheActionsBeforeIt) {
  engine::LogCapture log;
  const Bytes ping = NetWire::MakeClientAction(ClientAction::Ping, 0.5, kFloat1_5);
  // Three announced, one whole, the second's length runs past the end.
  const Bytes batch = Cat({{0x03, 0x00}, {0x11, 0, 0, 0}, ping, {0x40, 0, 0, 0}, {0x0C, 0x00}});
  // 0x40 claims 64 bytes where two are left. Without a valid length the start of the third action
  // cannot be found, so reading stops there and keeps the first.
  EXPECT_EQ(NetWire::ReadClientBatch(batch).size(), 1u);
  EXPECT_TRUE(log.Contains("Dropped a client batch after 1 of 3 actions"));
  // An action whose payload length runs past its own bytes.
  Bytes shortAction = ping;
  // Index 9 is the low byte of the payload length, after one byte of type and eight of time. It
  // now claims 32 bytes where four are present. A single action has nothing to salvage, so this
  // throws.
  shortAction[9] = 0x20;
  EXPECT_THROW(NetWire::ReadClientAction(shortAction), EndOfStreamError);
}

TEST(WireFrame, ServerFrameBytes) {
  const Bytes frame = NetWire::MakeServerFrame(2.0, ServerAction::Pong, kFloat1_5);
  // Time as a double, a two-byte action count, then for each action its type, a four-byte payload
  // length and the payload. Server actions carry no send time, as the frame's time stands for
  // them.
  EXPECT_EQ(frame, Cat({kDouble2, {0x01, 0x00, 0x0D, 0x04, 0, 0, 0}, kFloat1_5}));
  const auto view = NetWire::ReadServerFrame(frame);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Time, 2.0);
  ASSERT_EQ(view->Actions.size(), 1u);
  EXPECT_EQ(view->Actions[0].Type, ServerAction::Pong);

  engine::LogCapture log;
  // Two bytes cannot hold the eight-byte time, so there is no frame at all.
  EXPECT_FALSE(NetWire::ReadServerFrame(Bytes{0x01, 0x02}));
  Bytes cut = frame;
  // The payload is now one byte short. The time is still readable, so the frame is returned
  // without the broken action.
  cut.pop_back();
  const auto partial = NetWire::ReadServerFrame(cut);
  ASSERT_TRUE(partial);
  EXPECT_TRUE(partial->Actions.empty());
  Bytes notATime = frame;
  notATime[6] = 0xF8;  // the double's exponent all ones: NaN
  notATime[7] = 0x7F;
  EXPECT_FALSE(NetWire::ReadServerFrame(notATime));
  // The short, the cut and the NaN frame each log one line, so the count includes the one that was
  // still returned with its time.
  EXPECT_EQ(log.Count("Dropped a server frame"), 3u);
}

TEST(WireSnapshot, SnapshotBytesWithAndWithoutParameters) {
  NetSnapshot s;
  s.Time = 2.0;
  s.SendRateMs = 100;
  s.LastObjectId = 3;
  s.Players = {{1, "ab", 0.5}};
  NetSnapshot::ObjectEntry bare;
  bare.Id = 2;
  bare.ResourceHash = 9;
  bare.CreateTime = 0.5;
  bare.Position = Vector3(1.0f, 0.0f, 0.0f);
  bare.UniqueId = 4;
  bare.AutoOwner = true;
  bare.TimeOut = 1.5f;
  bare.OwnerId = 1;
  s.Objects = {bare};

  const Bytes one = {1, 0, 0, 0};
  const Bytes zero = {0, 0, 0, 0};
  // After one leading byte come the time, send rate, last object id and player count. A player's
  // account id has the 7-bit length form. The object's 1.0 is the x of its position; the five
  // zeros after it are y, z and three Euler angles, so rotation does not travel as a quaternion
  // here.
  const Bytes expected = Cat({{0x00},
                              kDouble2,
                              {100, 0, 0, 0},
                              {3, 0, 0, 0},  // header
                              one,
                              one,
                              {0x02, 'a', 'b'},
                              kDouble0_5,  // players
                              one,
                              {2, 0, 0, 0},
                              {9, 0, 0, 0},
                              kDouble0_5,  // object
                              {0, 0, 0x80, 0x3F},
                              zero,
                              zero,
                              zero,
                              zero,
                              zero,  // position, Euler angles
                              {4, 0, 0, 0},
                              {0x01},
                              kFloat1_5,
                              one,
                              zero});  // parameter length 0
  EXPECT_EQ(s.Write(), expected);

  const NetSnapshot back = NetSnapshot::Read(expected);
  ASSERT_EQ(back.Players.size(), 1u);
  EXPECT_EQ(back.Players[0].AccountId, "ab");
  ASSERT_EQ(back.Objects.size(), 1u);
  EXPECT_TRUE(back.Objects[0].Params.empty());
  EXPECT_EQ(back.Objects[0].TimeOut, 1.5f);

  BinaryWriter params;
  ParamStateRecord::Write(params, {{42, 0.5, true}});
  // The parameters are stored as a ready-made state record behind their length, and they come back
  // from the snapshot byte for byte.
  s.Objects[0].Params = params.bytes();
  const NetSnapshot withParams = NetSnapshot::Read(s.Write());
  EXPECT_EQ(withParams.Objects[0].Params, params.bytes());
}

TEST(WireSnapshot, CountsPastTheDataAreRefusedBeforeAnyAllocation) {
  NetSnapshot s;
  Bytes bytes = s.Write();
  // The player count starts at index 17, after 1 + 8 + 4 + 4 bytes of header. 0x7FFFFFFF is
  // positive and passes a sign check, so it has to be held against the bytes that remain.
  bytes[17] = 0xFF;  // player count 0x7FFFFFFF (little-endian low byte first)
  bytes[18] = 0xFF;
  bytes[19] = 0xFF;
  bytes[20] = 0x7F;
  EXPECT_THROW(NetSnapshot::Read(bytes), EndOfStreamError);
  // With the top byte 0xFF as well, the count reads as -1, which is bad data and not a matter of
  // missing bytes.
  bytes[20] = 0xFF;  // negative
  EXPECT_THROW(NetSnapshot::Read(bytes), BadDataError);
}

// This list numbers its tags differently from the tagged values above: 0x01 is an int32 here but a
// bool there, and 0x0A is a JSON object instead of a 3-vector. The two readers cannot stand in for
// each other.
TEST(WireParams, ZeroTerminatedParameterList) {
  const Bytes sample = {0x01, 0x05, 0x00, 0x00, 0x00, 0x00};
  BinaryReader r(sample);
  const auto values = Velmo::Core::BinaryUtil::ReadParams(r);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(std::get<int32_t>(values[0]), 5);
  // The closing zero is consumed too, so a caller can go on reading right behind the list.
  EXPECT_TRUE(r.AtEnd());

  const std::string obj = R"({"k":1})", arr = "[1,2]";
  const Bytes all = Cat({{0x02},
                         kFloat1_5,
                         {0x03, 0x01},
                         {0x04, 0x02, 0, 0, 0, 'h', 'i'},
                         {0x0A, static_cast<uint8_t>(obj.size()), 0, 0, 0},
                         Bytes(obj.begin(), obj.end()),
                         {0x0B, static_cast<uint8_t>(arr.size()), 0, 0, 0},
                         Bytes(arr.begin(), arr.end()),
                         {0x0C},
                         kDouble2,
                         {0x0D, 0xFD, 0xFF},
                         {0x63},  // 0x63: unknown, no value
                         {0x08, 0x07},
                         {0x00}});
  BinaryReader ra(all);
  const auto list = Velmo::Core::BinaryUtil::ReadParams(ra);
  // Nine tags stand before the terminator but eight values result. The unknown 0x63 adds nothing
  // and takes just its own byte, so the byte value 7 after it is still read.
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(std::get<float>(list[0]), 1.5f);
  EXPECT_TRUE(std::get<bool>(list[1]));
  EXPECT_EQ(std::get<std::string>(list[2]), "hi");
  EXPECT_EQ(std::get<nlohmann::json>(list[3])["k"], 1);
  EXPECT_TRUE(std::get<nlohmann::json>(list[4]).is_array());
  EXPECT_EQ(std::get<double>(list[5]), 2.0);
  EXPECT_EQ(std::get<int16_t>(list[6]), -3);
  EXPECT_EQ(std::get<uint8_t>(list[7]), 7);

  // JSON of the wrong kind, and a list without its terminator.
  const Bytes notObject = Cat({{0x0A, static_cast<uint8_t>(arr.size()), 0, 0, 0}, Bytes(arr.begin(), arr.end()), {0}});
  // The text is valid JSON, but an array under the object tag is refused.
  BinaryReader rn(notObject);
  EXPECT_THROW(Velmo::Core::BinaryUtil::ReadParams(rn), BadDataError);
  const Bytes unterminated = {0x01, 0x05, 0x00, 0x00, 0x00};
  // The int32 itself is complete. The error comes when the reader looks for the next tag or the
  // closing zero and finds no more data.
  BinaryReader ru(unterminated);
  EXPECT_THROW(Velmo::Core::BinaryUtil::ReadParams(ru), EndOfStreamError);
}
