#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "core/ctime.h"
#include "core/server_time.h"
#include "core/util_old.h"
#include "engine/engine.h"
#include "engine/mesh.h"
#include "engine/physics.h"
#include "engine/text_mesh.h"
#include "test_support.h"

using namespace Velmo::Core;
using engine::Vector2;
using engine::Vector3;
using testing_support::EngineTest;

namespace {

constexpr float kPi = engine::Mathf::PI;

// A car record as the garage keeps it: members by key, with the order of the writes.
class CarRecord : public ICarRecord {
 public:
  // The transparent comparator allows lookup by string_view or literal without building a string
  // first.
  std::map<std::string, std::string, std::less<>> strings;
  std::map<std::string, int32_t, std::less<>> integers;
  // Both setters append their key here, so the order between text and integer writes can be
  // checked, which the two maps alone would lose.
  std::vector<std::string> writes;
  void SetString(std::string_view key, std::string_view value) override {
    strings[std::string(key)] = std::string(value);
    writes.emplace_back(key);
  }
  void SetInteger(std::string_view key, int32_t value) override {
    integers[std::string(key)] = value;
    writes.emplace_back(key);
  }
};

struct Sample {
  // This name goes in front of the data, and Deserialize refuses bytes that carry another one.
  static constexpr std::string_view kSerialName = "Sample";
  int32_t id = 0;
  std::string name;
  std::vector<Vector3> points;
  // Fields are written without tags, so Deserialize must read them in exactly this order.
  void Serialize(ByteWriter& w) const {
    w.WriteInt32(id);
    w.WriteText(name);
    w.Write7BitInt(points.size());
    for (const auto& p : points) Util_old::WriteVector3(w, p);
  }
  static Sample Deserialize(ByteReader& r) {
    Sample s;
    s.id = r.ReadInt32();
    s.name = r.ReadText();
    const uint64_t n = r.Read7BitInt64();
    // A point takes 12 bytes, so a count larger than the remaining bytes allow is refused before
    // the loop. Dividing what remains, instead of multiplying n, keeps a huge count from
    // overflowing.
    if (n > r.Remaining() / 12) throw std::runtime_error("too many points");
    for (uint64_t i = 0; i < n; ++i) s.points.push_back(Util_old::ReadVector3(r));
    return s;
  }
};

// Differs from Sample by name and has no data of its own, so reading it as a Sample can fail on
// the name check alone.
struct Other {
  static constexpr std::string_view kSerialName = "Other";
  void Serialize(ByteWriter&) const {}
  static Other Deserialize(ByteReader&) { return {}; }
};

// Fixes the server clock for one scope. The lambda holds its own copy of the time, and the
// destructor installs an empty source so that the next test starts without a server clock.
class ServerNow {
 public:
  explicit ServerNow(DateTime now) {
    ServerTime::SetSource([now] { return now; });
  }
  ~ServerNow() { ServerTime::SetSource({}); }
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

// --- the component ---

TEST_F(EngineTest, UtilOldKeepsOneInstanceAndRecordsTheStepLengths) {
  EXPECT_EQ(Util_old::fixedDeltaTime(), 0.0f);
  float buffer = 0.0f;
  // With a step length of 0 the value cannot move, so it stays at 1 instead of heading for 5.
  EXPECT_EQ(Util_old::Spring(1.0f, 5.0f, buffer, 4.0f, 10.0f), 1.0f);  // springs stand still until it runs

  engine::SceneManager::Register("Other", [] {});
  auto* first = engine::Object::Create("util")->AddComponent<Util_old>();
  // The first component stays the instance. The object of the second is gone after the next frame,
  // so its pointer must not be used from there on.
  auto* second = engine::Object::Create("util copy")->AddComponent<Util_old>();
  EXPECT_EQ(Util_old::p().get(), first);
  engine::Loop::Frame(0.05f);
  EXPECT_TRUE(!engine::Object::Find("util copy"));
  (void)second;
  EXPECT_FLOAT_EQ(Util_old::deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(Util_old::fixedDeltaTime(), engine::Time::fixedDeltaTime());

  engine::SceneManager::LoadScene("Other");
  // The frame after the load request lets the scene change take place; the instance and its
  // recorded step lengths must outlive it.
  engine::Loop::Frame(1.0f / 60.0f);
  EXPECT_EQ(Util_old::p().get(), first);  // kept across scene loads
  EXPECT_FLOAT_EQ(Util_old::deltaTime(), 1.0f / 60.0f);
}

// --- springs and geometry ---

TEST(UtilOld, SpringsSettleOnTheTargetAndTurnTheShortWay) {
  // No component runs here, so the step length is set by hand. At 0.02 the 3000 rounds stand for
  // 60 seconds, ample time to settle.
  Util_old::fixedDeltaTime() = 0.02f;
  float value = 0.0f, buffer = 0.0f;
  bool overshot = false;
  for (int i = 0; i < 3000; ++i) {
    value = Util_old::Spring(value, 10.0f, buffer, 4.0f, 10.0f);
    overshot = overshot || value > 10.0f;
  }
  EXPECT_NEAR(value, 10.0f, 1e-3f);
  EXPECT_TRUE(overshot);  // an underdamped spring

  Vector3 pos(0.0f), posBuffer(0.0f);
  for (int i = 0; i < 3000; ++i) pos = Util_old::SpringPosition(pos, Vector3(1, -2, 3), posBuffer, 8.0f, 15.0f);
  ExpectNear(pos, Vector3(1, -2, 3), 1e-3f);
  Vector3 clampBuffer(0.0f);
  // A rate of 1000 over a step of 0.02 would blend by 20. Held at 1, the buffer lands exactly on
  // the offset of 2 instead of shooting past it.
  Util_old::SpringPosition(Vector3(0.0f), Vector3(2.0f), clampBuffer, 1000.0f, 1.0f);
  ExpectNear(clampBuffer, Vector3(2.0f));  // the blend factor stops at 1

  // From yaw 350 to yaw 10: through 0, never the long way round.
  const auto to = engine::Quat::Euler(0, 10, 0);
  auto rot = engine::Quat::Euler(0, 350, 0);
  Vector3 rotBuffer(0.0f);
  for (int i = 0; i < 3000; ++i) {
    rot = Util_old::SpringRotation(rot, to, rotBuffer, 4.0f, 20.0f);
    // The start is 20 degrees away, so the limit of 30 leaves room for a little overshoot, while
    // the long way round would pass 180 and stop the test at once.
    ASSERT_LT(engine::Quat::Angle(rot, to), 30.0f) << i;
  }
  EXPECT_LT(engine::Quat::Angle(rot, to), 0.1f);

  // Components take the short way and are not wrapped afterwards: 350 to 10 is +20, so half of it
  // gives 360, and 10 to 350 is -20, giving 0.
  ExpectNear(Util_old::LerpVertor3Angle(Vector3(350, 0, 10), Vector3(10, 90, 350), 0.5f), Vector3(360, 45, 0));
  // The factor is held at 1, so 3.0 ends at 350 + 20 = 370 and not at 410.
  ExpectNear(Util_old::LerpVertor3Angle(Vector3(350, 0, 0), Vector3(10, 0, 0), 3.0f), Vector3(370, 0, 0));
  // Restores the zero step that the component test expects to find at its start.
  Util_old::fixedDeltaTime() = 0.0f;
}

TEST(UtilOld, DirectionsToAngles) {
  // Angles run counter-clockwise from straight up: left is a quarter turn, down a half, right
  // three quarters. Straight up itself gives a full turn, not 0.
  const std::pair<Vector2, float> cases[] = {{{1, 0}, 1.5f * kPi},    {{-1, 0}, 0.5f * kPi}, {{0, 1}, 2.0f * kPi},
                                             {{0, -1}, kPi},          {{1, 1}, 1.75f * kPi}, {{-1, 1}, 0.25f * kPi},
                                             {{-1, -1}, 0.75f * kPi}, {{1, -1}, 1.25f * kPi}};
  for (const auto& [dir, angle] : cases) EXPECT_NEAR(Util_old::DirToAngle(dir), angle, 1e-5f) << dir.x << "," << dir.y;
}

TEST(UtilOld, LineIntersectionOfInfiniteLines) {
  const auto cross = Util_old::LineIntersectionPoint({0, 0}, {2, 2}, {0, 2}, {2, 0});
  ASSERT_TRUE(cross);
  EXPECT_FLOAT_EQ(cross->x, 1.0f);
  EXPECT_FLOAT_EQ(cross->y, 1.0f);
  // The first line is given by points from x = 0 to 1, yet the crossing at x = 5 counts, because
  // the points define lines without ends. Callers that need segments must check the range
  // themselves.
  const auto beyond = Util_old::LineIntersectionPoint({0, 0}, {1, 0}, {5, -1}, {5, 1});
  ASSERT_TRUE(beyond);
  EXPECT_FLOAT_EQ(beyond->x, 5.0f);
  EXPECT_FLOAT_EQ(beyond->y, 0.0f);
  EXPECT_FALSE(Util_old::LineIntersectionPoint({0, 0}, {1, 1}, {0, 1}, {1, 2}));  // parallel
  EXPECT_FALSE(Util_old::LineIntersectionPoint({0, 0}, {1, 1}, {2, 2}, {3, 3}));  // the same line
}

TEST(UtilOld, QuaternionFromFourGroundPointsFollowsTheirPlane) {
  // Front-left, front-right, back-left, back-right on flat ground: the normal is up.
  const Vector3 right(1, 0, 0);
  auto q = Util_old::MakeQuaternionFrom4Point({-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}, right);
  // The rotation carries the plane's normal on its forward axis and the given direction on its up
  // axis, which is not the usual way round.
  ExpectNear(q * engine::Vec3::forward, Vector3(0, 1, 0));
  ExpectNear(q * engine::Vec3::up, right);
  // Front raised by 2 over a length of 2: the normal leans back by 45 degrees.
  q = Util_old::MakeQuaternionFrom4Point({-1, 2, 1}, {1, 2, 1}, {-1, 0, -1}, {1, 0, -1}, right);
  // The front is 2 higher over a length of 2 along z, so the normal has equal parts up and
  // backwards, scaled to length 1.
  ExpectNear(q * engine::Vec3::forward, engine::Vec3::Normalized(Vector3(0, 1, -1)));
}

TEST_F(EngineTest, ScreenRectsBoundsAndTheStatusText) {
  // The corners come in mixed order, so the rectangle must be built from the smallest and largest
  // coordinates. Without a camera they are taken as pixels: x from 10 to 110 gives a width of 100.
  const std::array<Vector3, 4> overlay = {Vector3(10, 70, 0), Vector3(110, 20, 0), Vector3(10, 20, 0),
                                          Vector3(110, 70, 0)};
  EXPECT_EQ(Util_old::GetScreenRect(overlay, nullptr), (ScreenRect{10, 20, 100, 50}));
  engine::Screen::SetResolution(1280, 720);
  auto* camera = engine::Object::Create("cam")->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 5.0f;  // 10 units over 720 pixels
  const std::array<Vector3, 4> world = {Vector3(-1, -1, 5), Vector3(1, -1, 5), Vector3(1, 1, 5), Vector3(-1, 1, 5)};
  const ScreenRect r = Util_old::GetScreenRect(world, camera);
  // One unit is 72 pixels, and the square reaches one unit to either side of the screen centre at
  // (640, 360).
  EXPECT_NEAR(r.x, 640 - 72, 1e-3f);
  EXPECT_NEAR(r.y, 360 - 72, 1e-3f);
  EXPECT_NEAR(r.width, 144, 1e-3f);
  EXPECT_NEAR(r.height, 144, 1e-3f);

  auto* root = engine::Object::Create("root");
  root->transform().set_position(Vector3(1, 1, 1));
  auto* body = engine::Object::Create("body");
  body->transform().SetParent(&root->transform());
  // Set after the parent, this is a world position: the root's offset of (1, 1, 1) is not added,
  // as the expected maximum x of 5 confirms.
  body->transform().set_position(Vector3(5, 0, 0));
  body->AddComponent<engine::MeshRenderer>();
  auto* hitbox = engine::Object::Create("hitbox");
  hitbox->transform().SetParent(&root->transform());
  hitbox->transform().set_position(Vector3(0, 0, -3));
  hitbox->AddComponent<engine::BoxCollider>()->size = Vector3(2, 2, 2);
  // The box starts at the root's own position and grows. The collider spans (-1, -1, -4) to (1, 1,
  // -2), the renderer without a mesh adds the point (5, 0, 0), and the root supplies the upper z
  // of 1.
  auto both = Util_old::CalcBound(*root, true, true);
  ExpectNear(both.min(), Vector3(-1, -1, -4));
  ExpectNear(both.max(), Vector3(5, 1, 1));
  auto renderers = Util_old::CalcBound(*root, true, false);
  ExpectNear(renderers.min(), Vector3(1, 0, 0));
  ExpectNear(renderers.max(), Vector3(5, 1, 1));
  // With both kinds switched off, an empty box at the root's position remains, not one at the
  // world origin.
  auto none = Util_old::CalcBound(*root, false, false);
  ExpectNear(none.center, Vector3(1, 1, 1));
  ExpectNear(none.size(), Vector3(0));

  Util_old::StatusLog("nobody listens");  // no such object: nothing happens
  auto* status = engine::Object::Create("status");
  // StatusLog finds its target by this tag. Until the object also has a TextMesh, the call does
  // nothing.
  status->set_tag("Status");
  Util_old::StatusLog("no text yet");
  auto* text = status->AddComponent<engine::TextMesh>();
  Util_old::StatusLog("connected");
  EXPECT_EQ(text->text, "connected");
}

// --- serialisation ---

TEST(UtilOld, SerialisedObjectsReadBackAndBadBytesAreErrors) {
  const Sample sample{7, "ضبط", {Vector3(1, 2, 3), Vector3(-4, 5.5f, 0)}};
  const auto bytes = Util_old::SerializeToByteArray(&sample);
  ASSERT_TRUE(bytes);
  const auto back = Util_old::Deserialize<Sample>(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, 7);
  EXPECT_EQ(back->name, "ضبط");
  EXPECT_EQ(back->points, sample.points);

  // A null object and empty bytes mean "no value" and give an empty optional, unlike damaged
  // bytes, which throw.
  EXPECT_FALSE(Util_old::SerializeToByteArray<Sample>(nullptr));
  EXPECT_FALSE(Util_old::Deserialize<Sample>({}));
  const Other other;
  // A wrong type name gives invalid_argument, which is not a runtime_error, so callers can tell
  // another type from damaged data.
  EXPECT_THROW(Util_old::Deserialize<Sample>(*Util_old::SerializeToByteArray(&other)), std::invalid_argument);
  // Starts at 1 because zero bytes mean "no value". Every shorter prefix must fail, including cuts
  // inside the type name.
  for (size_t n = 1; n < bytes->size(); ++n)
    EXPECT_THROW(Util_old::Deserialize<Sample>(std::span(bytes->data(), n)), std::runtime_error) << n;
  auto longer = *bytes;
  // Bytes left over after the object are an error too, so the data has to be consumed exactly.
  longer.push_back(0);
  EXPECT_THROW(Util_old::Deserialize<Sample>(longer), std::runtime_error);
  // A text length far beyond the data is refused before anything is allocated.
  const std::vector<uint8_t> hugeName = {6, 'S', 'a', 'm', 'p', 'l', 'e', 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  EXPECT_THROW(Util_old::Deserialize<Sample>(hugeName), std::runtime_error);
}

// --- numbers and texts ---

TEST(UtilOld, SmallNumberHelpers) {
  // Factors outside 0 to 1 are not clamped: 10 + 10 * 1.5 = 25. The inverse below follows the same
  // rule.
  EXPECT_DOUBLE_EQ(Util_old::DoubleLerp(10, 20, 1.5), 25.0);
  EXPECT_DOUBLE_EQ(Util_old::DoubleLerp(10, 20, -0.5), 5.0);
  EXPECT_DOUBLE_EQ(Util_old::DoubleAbs(-3.5), 3.5);
  EXPECT_DOUBLE_EQ(Util_old::DoubleAbs(2.0), 2.0);
  EXPECT_FLOAT_EQ(Util_old::InverseLerpUnclamped(10, 20, 25), 1.5f);
  EXPECT_FLOAT_EQ(Util_old::InverseLerpUnclamped(10, 20, 5), -0.5f);

  const struct {
    int32_t cost, accuracy, result;
  } costs[] = {{1234, 100, 1200},        {-1234, 100, -1200}, {1299, 100, 1200},       {99, 100, 0},
               {500, 100, 500},          {1234, 0, 0},        {16777217, 1, 16777216}, {1234, -100, 1200},
               {INT32_MAX, 1, INT32_MAX}};
  for (const auto& c : costs)
    EXPECT_EQ(Util_old::ReoundCost(c.cost, c.accuracy), c.result) << c.cost << "/" << c.accuracy;
}

TEST(UtilOld, FixMultiLineStringBreaksBeforeTheWordThatOverflows) {
  // Words keep a space behind them, and that space counts: "ab " uses 3 of 5, so "cd" moves down.
  // The word that moves is not charged to its new line, which is why "cd ef" stays together. A
  // first word that is too wide gets a line break in front of it.
  const struct {
    int width;
    const char* text;
    const char* wrapped;
  } cases[] = {
      {5, "ab cd ef", "ab \ncd ef \n"},
      {5, "ab\ncd", "ab \ncd \n"},
      {5, "", " \n"},
      {10, "a  b", "a  b \n"},
      {0, "a b", "\na \nb \n"},
      {5, "سلام ما", "سلام \nما \n"},                          // lengths in characters, not bytes
      {3, "a\xF0\x9F\x9A\x97 b", "\na\xF0\x9F\x9A\x97 b \n"},  // a surrogate pair counts twice
      {10, "aaa bbb ccc", "aaa bbb \nccc \n"},
      {10, "x\ny", "x \ny \n"},
      {0, "ab", "\nab \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Util_old::FixMultiLineString(c.width, c.text), c.wrapped) << c.text;
}

// --- durations and time texts ---

TEST(CTime, PartsTotalsAndText) {
  const CTime neg = CTime::FromSeconds(-30.5);
  // Fractions are cut towards zero, so -30.5 becomes -30 and not -31.
  EXPECT_EQ(neg, CTime(0, 0, 0, -30));
  EXPECT_EQ(neg.ToString(), "-30s");
  const CTime hours(0, 25, 0, 0);
  // Parts stay as given: 25 hours are not turned into a day and an hour, though the total of 90000
  // seconds is right either way.
  EXPECT_EQ(hours.ToString(), "25h:0m:0s");
  EXPECT_EQ(hours.TotalSecondes(), 90000);
  EXPECT_EQ(CTime::FromSeconds(90061.7), CTime(1, 1, 1, 1));
  // For a negative duration each part carries the sign: 90061 seconds are one day, hour, minute
  // and second, here all -1.
  EXPECT_EQ(CTime::FromSeconds(-90061.7), CTime(-1, -1, -1, -1));
  // The text starts at the largest part that is not zero and keeps the zeros below it, here "0h".
  EXPECT_EQ(CTime(1, 0, 5, 3).ToString(), "1d:0h:5m:3s");
  EXPECT_EQ(CTime(0, 0, 5, 3).ToString(), "5m:3s");
  EXPECT_EQ(CTime(0, 0, 0, 42).ToString(), "42s");
  // 1e15 seconds are over eleven billion days, more than the field can hold, so the day count
  // stops at its maximum. NaN gives a zero duration.
  EXPECT_EQ(CTime::FromSeconds(1e15).d, INT32_MAX);
  EXPECT_EQ(CTime::FromSeconds(std::nan("")), CTime());
}

TEST(UtilOld, CountdownTexts) {
  // Days and hours are left out when zero, along with their colon, so two days and ten minutes
  // read "2:10':00\"". Minutes and seconds are shown even when zero.
  const std::pair<CTime, const char*> remain[] = {{CTime(1, 2, 3, 4), "1:2:03':04\""},
                                                  {CTime(0, 0, 3, 4), "03':04\""},
                                                  {CTime(0, 5, 0, 9), "5:00':09\""},
                                                  {CTime(2, 0, 10, 0), "2:10':00\""}};
  for (const auto& [t, text] : remain) EXPECT_EQ(Util_old::RemainTimeToText(t), text) << t.ToString();

  // The short form folds days into hours, so one day and two hours become 26 and three days 72.
  // Below one hour it switches to minutes and seconds.
  const std::pair<CTime, const char*> shortTexts[] = {
      {CTime(1, 2, 3), "26:03'"}, {CTime(0, 0, 3, 4), "03':04\""}, {CTime(0, 30, 5), "30:05'"}, {CTime(3), "72:00'"}};
  for (const auto& [t, text] : shortTexts) EXPECT_EQ(Util_old::RemainTimeToTextShort(t), text) << t.ToString();

  // The unit pair depends on the length: seconds alone, minutes with seconds, or hours with
  // minutes, and days go in front. Fractions are cut, so 59.9 still shows 59.
  const std::pair<TimeSpan, const char*> spans[] = {
      {TimeSpan::FromSeconds(59), "59\""},   {TimeSpan::FromSeconds(61), "01':01\""},
      {TimeSpan::FromSeconds(59.9), "59\""}, {TimeSpan(3, 5, 7), "03:05'"},
      {TimeSpan(2, 5, 7, 0), "2d 05:07'"},   {TimeSpan(), "00\""},
      {TimeSpan(0, 59, 59), "59':59\""},     {TimeSpan(1, 0, 0, 0), "1d 00:00'"}};
  for (const auto& [span, text] : spans) EXPECT_EQ(Util_old::GetRemainTime(span), text) << span.TotalSeconds();
}

TEST(UtilOld, DurationsInPersianWords) {
  // Parts that are zero are skipped, and the joining word stands between the remaining ones. A
  // zero duration therefore gives an empty text, while other results end in a space.
  EXPECT_EQ(Util_old::TimeToText(CTime(0, 2, 0, 5)), "2ساعت و 5ثانیه ");
  EXPECT_EQ(Util_old::TimeToText(CTime()), "");
  EXPECT_EQ(Util_old::TimeToText(CTime(1)), "1روز ");
  EXPECT_EQ(Util_old::TimeToText(CTime(0, 0, 12)), "12دقیقه ");
  EXPECT_EQ(Util_old::TimeToText(CTime(1, 1, 1, 1)), "1روز و 1ساعت و 1دقیقه و 1ثانیه ");
}

TEST(UtilOld, ChatTimesAgainstTheServerDate) {
  const ServerNow server(DateTime(2024, 3, 20, 18, 0, 0));
  EXPECT_EQ(Util_old::DateTimeToString(DateTime(2024, 3, 20, 9, 5, 0)), "9:5");
  EXPECT_EQ(Util_old::DateTimeToString(DateTime(2024, 3, 20, 0, 0, 0)), "0:0");
  // Calendar days are compared, not hours: 23:59 is about 18 hours back and still counts as
  // yesterday, while 0:0 on the server's date counts as today. Hours and minutes have no leading
  // zeros.
  EXPECT_EQ(Util_old::DateTimeToString(DateTime(2024, 3, 19, 23, 59, 0)), "دیروز23:59 - ");
  // Other days are written in the Iranian solar calendar, where 20 March 2024 begins the year
  // 1403, so two days earlier is 28 in month 12 of 1402.
  EXPECT_EQ(Util_old::DateTimeToString(DateTime(2024, 3, 18, 23, 59, 0)), "1402/12/28 - 23:59");
  EXPECT_EQ(Util_old::DateTimeToString(DateTime(2023, 12, 25, 15, 4, 0)), "1402/10/4 - 15:4");
  EXPECT_EQ(Util_old::DateTimeToString(DateTime(2024, 3, 21, 8, 30, 0)), "1403/1/2 - 8:30");  // ahead of the server
}

TEST(UtilOld, ChatTimesWithoutAServerClockUseTheDevice) {
  const DateTime now = DateTime::Now();
  const std::string clock = std::to_string(now.Hour()) + ":" + std::to_string(now.Minute());
  const std::string text = Util_old::DateTimeToString(now);
  // The time was read before the call, so if midnight falls between the two, the same moment
  // correctly reads as yesterday.
  EXPECT_TRUE(text == clock || text == "دیروز" + clock + " - ") << text;  // the latter only across midnight
}

// --- random plates ---

TEST_F(EngineTest, RandomPlatesAreReproducibleAndLeaveTheGeneratorAsItWas) {
  static const std::set<std::string> letters = [] {
    std::set<std::string> out;
    const std::string all = "آبپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی";
    // These letters take two bytes each in UTF-8, so stepping by 2 cuts the text into whole
    // letters; the count of 32 checks that.
    for (size_t i = 0; i < all.size(); i += 2) out.insert(all.substr(i, 2));
    return out;
  }();
  ASSERT_EQ(letters.size(), 32u);

  engine::Random::InitState(77);
  const float firstDraw = engine::Random::value();
  CarRecord car;
  Util_old::SetRandomPelak(car, 1234);
  // An equal seed does not prove that the position in the sequence was kept, so the second draw is
  // compared with a rerun that made no plate in between.
  EXPECT_EQ(engine::Random::seed(), 77);
  const float secondDraw = engine::Random::value();
  engine::Random::InitState(77);
  EXPECT_EQ(engine::Random::value(), firstDraw);
  EXPECT_EQ(engine::Random::value(), secondDraw);  // the sequence went on as if nothing happened

  // The plate text is written before the city number, and nothing else in the record is touched.
  EXPECT_EQ(car.writes, (std::vector<std::string>{"pelak", "pelak.cityNo"}));
  CarRecord again;
  Util_old::SetRandomPelak(again, 1234);
  EXPECT_EQ(again.strings, car.strings);
  EXPECT_EQ(again.integers, car.integers);

  std::set<std::string> plates;
  for (int32_t seed = 0; seed < 300; ++seed) {
    CarRecord r;
    Util_old::SetRandomPelak(r, seed);
    const std::string& plate = r.strings.at("pelak");
    // An ASSERT, because the cuts below rely on 7 bytes; on a shorter text substr or stoi could
    // throw.
    ASSERT_EQ(plate.size(), 7u) << plate;  // three digits, one two-byte letter, two digits
    const int first = std::stoi(plate.substr(0, 3)), second = std::stoi(plate.substr(5));
    EXPECT_GE(first, 100);
    EXPECT_LE(first, 998);
    EXPECT_TRUE(letters.count(plate.substr(3, 2))) << plate;
    EXPECT_GE(second, 10);
    EXPECT_LE(second, 98);
    const int city = r.integers.at("pelak.cityNo");
    EXPECT_GE(city, 10);
    EXPECT_LE(city, 98);
    plates.insert(plate);
  }
  // Different seeds should give mostly different plates; the margin of 50 leaves room for chance
  // repeats among the 300.
  EXPECT_GT(plates.size(), 250u);
}
