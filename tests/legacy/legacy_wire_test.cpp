/*
 * Covers the building blocks of the older protocol without a link or a socket. Frames hold their
 * values as texts, a group of frames becomes a compressed record behind a four-byte length, and
 * the splitter cuts such records out of a byte stream. The same pieces are then given broken,
 * oversized or oddly divided input, which must end in a record error. Two further tests check the
 * keyed curve and the byte layout of a car sample.
 */
#include <cstring>

#include "core/util.h"
#include "legacy/game_network_old.h"
#include "legacy/group_frame.h"
#include "legacy/line_value.h"
#include "test_support.h"

using namespace Zandrel;
using namespace Zandrel::classes;

TEST(DataFrameTest, PayloadValuesAreTextsWhateverTheirKind) {
  DataFrame f("LOGIN");
  f.SetValue("b", true);
  f.SetValue("i", 5);
  // Below the 32-bit minimum of -2147483648, so GetLong can read it back while GetInt must throw.
  f.SetValue("l", int64_t{-9000000000});
  f.SetValue("f", 1.5f);
  f.SetValue("v", engine::Vector3(1.5f, 2.0f, -3.0f));
  // The constructor takes w first but the text puts it last: (1, 0, 0.5, 0) is written as
  // "0,0.5,0,1".
  f.SetValue("q", engine::Quaternion(1.0f, 0.0f, 0.5f, 0.0f));  // w, x, y, z
  const auto j = f.ToJsonObject();
  EXPECT_EQ(j["type"], "LOGIN");
  EXPECT_FALSE(j.contains("id"));  // empty GUID: no id member
  EXPECT_EQ(j["payload"]["b"], "True");
  EXPECT_EQ(j["payload"]["i"], "5");
  EXPECT_EQ(j["payload"]["l"], "-9000000000");
  EXPECT_EQ(j["payload"]["f"], "1.5");
  EXPECT_EQ(j["payload"]["v"], "1.5,2,-3");
  EXPECT_EQ(j["payload"]["q"], "0,0.5,0,1");
  EXPECT_EQ(f.GetVector3("v"), engine::Vector3(1.5f, 2.0f, -3.0f));
  EXPECT_EQ(f.GetLong("l"), -9000000000);
  EXPECT_THROW(f.GetInt("l"), std::invalid_argument);  // beyond 32 bits
  // A missing key is an error for a number, while GetString answers with an empty optional.
  EXPECT_THROW(f.GetInt("missing"), std::invalid_argument);
  EXPECT_FALSE(f.GetString("missing").has_value());
}

TEST(DataFrameTest, ReceivedValuesReadTheSameAsTexts) {
  const auto f = DataFrame::FromJson(nlohmann::json::parse(
      R"({"type":"X","id":"0f8fad5b-d9cb-469f-a165-70867728950e","payload":{"n":5,"t":"true","T":"TRUE","b":true}})"));
  // A received value may be a real JSON number or boolean. It is read through its text, so 5
  // serves as a number and as "5", and booleans are accepted in any of the cases tried here.
  EXPECT_EQ(f.GetInt("n"), 5);
  EXPECT_EQ(f.GetString("n"), "5");
  EXPECT_TRUE(f.GetBoolean("t"));
  EXPECT_TRUE(f.GetBoolean("T"));
  EXPECT_TRUE(f.GetBoolean("b"));
  EXPECT_EQ(f.id().ToString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
  // The id may be absent and is then the empty GUID, but a frame without a type is refused.
  const auto noId = DataFrame::FromJson(nlohmann::json::parse(R"({"type":"X","payload":{}})"));
  EXPECT_TRUE(noId.id().IsEmpty());
  EXPECT_THROW(DataFrame::FromJson(nlohmann::json::parse(R"({"payload":{}})")), std::invalid_argument);
}

TEST(GroupFrameTest, RecordsRoundTripAndAnEmptyGroupStillMakesARecord) {
  GroupFrame empty;
  EXPECT_EQ(empty.ToJObject(), nlohmann::json::parse(R"({"frames":[],"id":0})"));
  const auto record = EncodeRecord(empty);
  ASSERT_GT(record.size(), 4u);
  uint32_t length;
  std::memcpy(&length, record.data(), 4);
  // The prefix counts the payload alone and not its own four bytes.
  EXPECT_EQ(length, record.size() - 4);

  GroupFrame g;
  g.id = 7;
  DataFrame a("A");
  // Text outside ASCII takes several bytes per character and must survive encoding, compression
  // and decoding.
  a.SetValue("k", "سلام");
  g.AddFrame(a);
  g.AddFrame(DataFrame("B"));
  const auto bytes = EncodeRecord(g);
  // The decoder expects the payload without its length, so the first four bytes are skipped.
  const GroupFrame back = DecodeRecordPayload(std::span<const uint8_t>(bytes).subspan(4));
  EXPECT_EQ(back.id, 7);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.frames[0].GetString("k"), "سلام");
  EXPECT_EQ(*back.frames[1].type(), "B");
}

TEST(GroupFrameTest, BadPayloadsAreRecordErrors) {
  const std::string notGzip = "plain text";
  EXPECT_THROW(
      DecodeRecordPayload(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(notGzip.data()), notGzip.size())),
      LegacyRecordError);
  // Each text is valid JSON and properly compressed, so the shape alone is at fault: a list
  // instead of an object, no frames, frames that are not a list, and a frame without a type.
  for (const char* text : {"[1,2]", R"({"id":1})", R"({"frames":{},"id":1})", R"({"frames":[{"payload":{}}]})"}) {
    const std::string s(text);
    const auto gz =
        Velmo::Core::Util::Compress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
    EXPECT_THROW(DecodeRecordPayload(gz), LegacyRecordError) << text;
  }
  // A small record that inflates beyond the cap is refused, not allocated.
  const std::vector<uint8_t> zeros(64u << 20, 0);
  // 64 MiB of zeros shrink to a small record, but inflating it would pass the 1 MiB limit given
  // here 64 times over.
  const auto bomb = Velmo::Core::Util::Compress(zeros);
  EXPECT_THROW(DecodeRecordPayload(bomb, LegacyRecordLimits{1u << 20, 1u << 20}), LegacyRecordError);
}

// The group id is read through its text, as the frames' values are: a server that writes it as a
// JSON text is understood; a text that is no 32-bit integer is still an error.
TEST(GroupFrameTest, AGroupIdGivenAsTextReadsLikeTheNumber) {
  const auto decode = [](const std::string& s) {
    return DecodeRecordPayload(
        Velmo::Core::Util::Compress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size())));
  };
  EXPECT_EQ(decode(R"({"frames":[],"id":"7"})").id, 7);
  EXPECT_EQ(decode(R"({"frames":[],"id":"-3"})").id, -3);
  EXPECT_EQ(decode(R"({"frames":[],"id":12})").id, 12);
  // The largest 32-bit integer is 2147483647, so 2147483648 is one too many. The others are a
  // word, an empty text and a fraction, none of which is a whole number.
  for (const char* bad : {R"({"frames":[],"id":"seven"})", R"({"frames":[],"id":"2147483648"})",
                          R"({"frames":[],"id":""})", R"({"frames":[],"id":1.5})"})
    EXPECT_THROW(decode(bad), LegacyRecordError) << bad;
}

TEST(RecordSplitterTest, SplitsRecordsAtEveryByteBoundary) {
  GroupFrame g;
  g.AddFrame(DataFrame("X"));
  const auto record = EncodeRecord(g);
  // A keep-alive is a length of zero with no payload. It yields no record, so two are expected
  // from this stream and not three.
  std::vector<uint8_t> stream = {0, 0, 0, 0};  // a keep-alive first
  stream.insert(stream.end(), record.begin(), record.end());
  stream.insert(stream.end(), record.begin(), record.end());
  // The cuts run from 0 to the full size, so they fall inside the length prefix, inside a payload
  // and between records, and at both ends one of the two feeds is empty. Each cut gets a new
  // splitter, since a splitter carries unfinished bytes over to its next feed.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    RecordSplitter splitter;
    std::vector<std::vector<uint8_t>> out;
    splitter.Feed(std::span<const uint8_t>(stream).first(cut), out);
    splitter.Feed(std::span<const uint8_t>(stream).subspan(cut), out);
    ASSERT_EQ(out.size(), 2u) << "cut at " << cut;
    EXPECT_EQ(DecodeRecordPayload(out[0]).frames.size(), 1u);
    EXPECT_FALSE(splitter.midRecord());
  }
  // 3 bytes, then 10, then the rest.
  RecordSplitter splitter;
  std::vector<std::vector<uint8_t>> out;
  const std::span<const uint8_t> r(record);
  // Three bytes are not even a whole length. Thirteen are still too few, as a gzip stream needs at
  // least 18 bytes for its header and trailer on top of the four-byte prefix.
  splitter.Feed(r.first(3), out);
  splitter.Feed(r.subspan(3, 10), out);
  EXPECT_TRUE(out.empty());
  splitter.Feed(r.subspan(13), out);
  EXPECT_EQ(out.size(), 1u);
}

TEST(RecordSplitterTest, LengthBeyondTheLimitEndsTheStream) {
  RecordSplitter splitter(LegacyRecordLimits{1024, 4096});
  std::vector<std::vector<uint8_t>> out;
  // Read with the lowest byte first, the length is 0x7FFFFFFF, far above the limit of 1024. It is
  // refused from the prefix, without waiting for the rest of the payload.
  const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
  EXPECT_THROW(splitter.Feed(huge, out), LegacyRecordError);
  EXPECT_TRUE(out.empty());
}

TEST(LineValueTest, EvaluatesBetweenAndBeyondItsKeys) {
  LineValue curve;
  curve.AddValue(0, 10);
  curve.AddValue(10, 20);
  struct Case {
    float at, expected;
  };
  // Between the keys the value is linear, so 5 gives 15. Outside them the nearest key's value
  // holds: -3 gives 10 and 12 gives 20.
  for (const Case c : {Case{5, 15}, Case{-3, 10}, Case{12, 20}, Case{0, 10}, Case{10, 20}})
    EXPECT_FLOAT_EQ(curve.Evalulate(c.at), c.expected) << c.at;
  // A second value at the same time replaces the first, so there are still two keys and the middle
  // becomes (10 + 30) / 2 = 20.
  curve.AddValue(10, 30);
  EXPECT_EQ(curve.count(), 2);
  EXPECT_FLOAT_EQ(curve.Evalulate(5), 20);
  LineValue single;
  single.AddValue(4, 7);
  EXPECT_FLOAT_EQ(single.Evalulate(-100), 7);
  EXPECT_FLOAT_EQ(single.Evalulate(100), 7);
  // With no keys the curve answers the default given to its constructor.
  LineValue empty(2.5f);
  EXPECT_FLOAT_EQ(empty.Evalulate(1), 2.5f);
  curve.Clear();
  EXPECT_FLOAT_EQ(curve.Evalulate(1), 0.0f);
  // Equal ends would mean dividing by zero, so the result is defined as 0.
  EXPECT_FLOAT_EQ(LineValue::InverseLerp(3, 3, 9), 0.0f);
}

TEST(CarSampleTest, SentSampleLayoutAndDriftRounding) {
  NetworkPlayerStreamData s;
  s.time = 1.25f;
  s.isReady = true;
  s.position = {1, 2, 3};
  s.drift = 0.257f;
  // The fields are packed without padding: the header at 0, a kind byte of 3 at 4, the session at
  // 5, the ready flag at 13 and the drift in the last two of 52 bytes. The session starts at an
  // odd offset, hence the memcpy.
  auto bytes = EncodeCarSample(9, 77, s);
  ASSERT_EQ(bytes.size(), 52u);
  int32_t header, session;
  std::memcpy(&header, bytes.data(), 4);
  std::memcpy(&session, bytes.data() + 5, 4);
  EXPECT_EQ(header, 9);
  EXPECT_EQ(bytes[4], 3);
  EXPECT_EQ(session, 77);
  EXPECT_EQ(bytes[13], 1);
  int16_t drift;
  std::memcpy(&drift, bytes.data() + 50, 2);
  // Drift is sent in hundredths and cut towards zero: 0.257 * 100 = 25.7 becomes 25, and -25.7
  // becomes -25, where rounding down would give -26.
  EXPECT_EQ(drift, 25);
  s.drift = -0.257f;
  bytes = EncodeCarSample(9, 77, s);
  std::memcpy(&drift, bytes.data() + 50, 2);
  EXPECT_EQ(drift, -25);
}
