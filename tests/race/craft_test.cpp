// Recorded drives: heading unwrap, recording and playing a real car, the position-to-time
// query against the plain scan, and stored drives refused at load.
#include <cmath>
#include <fstream>
#include <random>

#include "core/util_old.h"
#include "race/craft_data.h"
#include "race_fixture.h"

using engine::Vector3;
using race::Craft;
using race::CraftData;

namespace {

class CraftTest : public race_test::RaceWorld {};

// A drive of n keys a tenth of a second apart along a wavy line.
CraftData Wavy(int n) {
  CraftData d;
  for (int i = 0; i < n; ++i) {
    const float t = 0.1f * static_cast<float>(i);
    d.SetPosition({3.0f * t, 10.0f + std::sin(t), 40.0f * std::sin(0.05f * t)}, t);
  }
  return d;
}

TEST(CraftDataTest, HeadingsUnwrapAcrossThreeHundredSixtyDegrees) {
  struct Case {
    std::vector<float> in, stored;
  };
  const Case cases[] = {
      {{350, 10}, {-10, 10}},
      {{10, 350}, {10, -10}},
      {{0, 30}, {0, 30}},
      {{0, 50}, {0, -310}},  // a step of more than 40 degrees reads as a wrap
      {{50}, {-310}},        // compared with the starting 0
      {{340, 350, 0, 10, 20, 350}, {-20, -10, 0, 10, 20, -10}},
  };
  for (const auto& c : cases) {
    CraftData d;
    for (size_t i = 0; i < c.in.size(); ++i) d.SetRotation(c.in[i], static_cast<float>(i));
    ASSERT_EQ(d.rotate.length(), static_cast<int>(c.stored.size()));
    for (size_t i = 0; i < c.stored.size(); ++i)
      EXPECT_FLOAT_EQ(d.rotate.keys()[i].value, c.stored[i]) << "case starting " << c.in[0] << " key " << i;
  }
  // Clear drops the offset but keeps the last heading.
  CraftData d;
  d.SetRotation(350, 0);
  d.SetRotation(10, 1);
  d.Clear();
  EXPECT_EQ(d.rotate.length(), 0);
  EXPECT_FLOAT_EQ(d.offsetRot, 0.0f);
  EXPECT_FLOAT_EQ(d.lastYRot, 10.0f);
}

TEST(CraftDataTest, PosToTimeMatchesTheScanAndLooksAtFewKeys) {
  EXPECT_FLOAT_EQ(CraftData().PosToTime({1, 2, 3}), -1.0f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> along(0.0f, 1.0f), off(-30.0f, 30.0f);
  for (int n : {1, 10, 3999, 4000, 8000, 12001}) {
    const CraftData d = Wavy(n);
    int most = 0;
    for (int q = 0; q < 200; ++q) {
      const float t = along(rng) * 0.1f * static_cast<float>(n - 1);
      const Vector3 v = d.GetPosition(t) + Vector3(off(rng), off(rng) * 0.1f, off(rng));
      ASSERT_EQ(d.PosToTime(v), d.PosToTimeScan(v)) << n << " keys, query " << q;
      most = std::max(most, d.lastExamined());
    }
    if (n >= 4000) {
      EXPECT_LT(most, 400) << n << " keys";
    }
    // On 8000 keys every third key counts: the key between two counted ones answers with one of them.
    if (n == 8000) {
      const float t = d.PosToTime(d.GetPosition(0.1f * 301));
      EXPECT_TRUE(t == d.posX.keys()[300].time || t == d.posX.keys()[303].time) << t;
    }
  }
  // Equally near keys: the earliest wins. Nothing nearer than 10 km: -1.
  CraftData loop;
  for (int i = 0; i < 6; ++i) loop.SetPosition(i % 2 ? Vector3(5, 0, 0) : Vector3(0, 0, 0), static_cast<float>(i));
  EXPECT_FLOAT_EQ(loop.PosToTime({5, 0, 0}), 1.0f);
  EXPECT_FLOAT_EQ(loop.PosToTime({20000, 0, 0}), -1.0f);
  // A query after more keys were added sees them.
  loop.SetPosition({100, 0, 0}, 10.0f);
  EXPECT_FLOAT_EQ(loop.PosToTime({99, 0, 0}), 10.0f);
}

TEST(CraftDataTest, StoredDrivesRoundTripAndBadOnesAreRefused) {
  CraftData d = Wavy(50);
  for (int i = 0; i < 50; ++i) {
    d.SetRotation(static_cast<float>(i * 15 % 360), 0.1f * i);
    d.SetNitro(i % 7 == 0 ? 1.0f : 0.0f, 0.1f * i);
  }
  std::string why;
  const auto back = CraftData::FromJson(nlohmann::json::parse(d.ToJson().dump()), &why);
  ASSERT_TRUE(back) << why;
  for (float t = -1.0f; t < 6.0f; t += 0.037f) {
    EXPECT_EQ(back->GetPosition(t), d.GetPosition(t)) << t;
    EXPECT_EQ(back->GetRotation(t), d.GetRotation(t)) << t;
    EXPECT_EQ(back->GetNitro(t), d.GetNitro(t)) << t;
  }

  const std::pair<const char*, const char*> bad[] = {
      {"[]", "a JSON object"},
      {R"({"curves": 3})", "no \"curves\""},
      {R"({"curves": {"posX": [[0, 1], [0, 2]]}})", "do not rise"},
      {R"({"curves": {"posX": [[1, 1], [0.5, 2]]}})", "do not rise"},
      {R"({"curves": {"rotate": [[0, 1e30]]}})", "finite"},  // JSON holds no NaN; out of range reads alike
      {R"({"curves": {"steer": [[0, 1, 2]]}})", "[time, value]"},
      {R"({"curves": {"move": [[0, "1"]]}})", "[time, value]"},
      {R"({"recordFrameRate": 0, "curves": {}})", "recordFrameRate"},
  };
  for (const auto& [text, reason] : bad) {
    why.clear();
    EXPECT_FALSE(CraftData::FromJson(nlohmann::json::parse(text), &why)) << text;
    EXPECT_NE(why.find(reason), std::string::npos) << text << ": " << why;
  }
}

TEST(CraftDataTest, SerialisedValuesComeInCurveOrderWithoutTimes) {
  CraftData d;
  d.SetPosition({1, 2, 3}, 0.0f);
  d.SetPosition({4, 5, 6}, 0.1f);
  d.SetSteer(-0.5f, 0.0f);
  const auto bytes = d.Serialize(0.1f);
  const auto list = Velmo::Core::Util_old::Deserialize<race::FloatChannelList>(bytes);
  ASSERT_TRUE(list);
  EXPECT_FLOAT_EQ(list->dt, 0.1f);
  ASSERT_EQ(list->channels.size(), 10u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(list->channels[i].name, CraftData::kCurveNames[i]);
  EXPECT_EQ(list->channels[0].data, (std::vector<float>{1, 4}));
  EXPECT_EQ(list->channels[2].data, (std::vector<float>{3, 6}));
  EXPECT_EQ(list->channels[6].data, (std::vector<float>{-0.5f}));
  EXPECT_TRUE(list->channels[9].data.empty());
}

TEST_F(CraftTest, ARecordedDriveGivesBackThePosesAtTheSameTimes) {
  Director(TestRace());
  vehicle::Car* car = GridCar(0, true);
  car->canMove = true;
  auto* craft = car->gameObject().AddComponent<Craft>();
  craft->Record();
  ASSERT_TRUE(craft->holder);
  // Round and round: the heading passes 360 degrees several times.
  input->inputMove = 1.0f;
  input->inputSteer = 0.3f;  // gently: a turn of more than 40 degrees between samples reads as a wrap
  struct Sample {
    float time;
    Vector3 position;
    float heading;
  };
  std::vector<Sample> seen;
  int lastKeys = 0;
  for (int i = 0; i < 1500; ++i) {
    Step();
    const CraftData& d = craft->holder->data;
    if (d.posX.length() != lastKeys) {
      lastKeys = d.posX.length();
      seen.push_back({d.posX.keys().back().time, car->GetPosition(), car->GetRotation()});
    }
  }
  const CraftData& d = craft->holder->data;
  ASSERT_GT(d.posX.length(), 200);
  // The first step records at once, then once more than a tenth of a second has passed: at
  // 50 steps a second that is every sixth step.
  EXPECT_FLOAT_EQ(d.posX.keys()[0].time, engine::Time::fixedDeltaTime());
  for (int k = 1; k < d.posX.length(); ++k)
    EXPECT_NEAR(d.posX.keys()[k].time - d.posX.keys()[k - 1].time, 0.12f, 1e-4f) << k;
  float turned = 0.0f;
  for (size_t k = 0; k < seen.size(); ++k) {
    const Sample& s = seen[k];
    EXPECT_NEAR(engine::Vec3::Distance(d.GetPosition(s.time), s.position), 0.0f, 1e-3f) << s.time;
    const float stored = d.GetRotation(s.time);
    EXPECT_NEAR(std::remainder(stored - s.heading, 360.0f), 0.0f, 1e-2f) << s.time;
    turned = std::max(turned, std::fabs(stored));
    // A small turn between two samples stays small in the stored headings, across 0 and 360 too.
    if (k > 0 && std::fabs(std::remainder(s.heading - seen[k - 1].heading, 360.0f)) < 39.0f) {
      EXPECT_LT(std::fabs(stored - d.GetRotation(seen[k - 1].time)), 39.0f) << s.time;
    }
  }
  EXPECT_GT(turned, 360.0f);  // unwrapped, not folded back into 0..360

  // Played on a second car: it blends in from where it stands and then follows the drive.
  craft->Stop();
  input->inputMove = input->inputSteer = 0.0f;
  race::CraftDataHolder* holder = craft->holder.get();
  engine::Object::Destroy(&car->gameObject());  // out of the way: no bump adds to the pose
  Step();
  const race::Placement at = director->startPoses.at(1);
  vehicle::Car* other = vehicle::CarFactory::Create(vehicle::CarFactory::Load("pejvak").Item, at.position, at.heading);
  other->canMove = true;
  other->ctrlType = vehicle::Car::CarCtrlType::craft;
  auto* player = other->gameObject().AddComponent<Craft>();
  EXPECT_EQ(player->firstPos, at.position);
  player->Play(holder);
  EXPECT_EQ(player->mode, Craft::CraftMode::Play);
  EXPECT_FLOAT_EQ(player->time, d.PosToTime(at.position));
  Step(50);
  EXPECT_GT(player->startW, 0.0f);
  EXPECT_LT(player->startW, 0.5f);
  ASSERT_TRUE(StepUntil([&] { return player->startW > 0.999f; }, 60.0f));
  // The weight the step placed the car with, before the step eased it further toward 1.
  const float w =
      (player->startW - 0.4f * engine::Time::fixedDeltaTime()) / (1.0f - 0.4f * engine::Time::fixedDeltaTime());
  // The car adds its own sideways bounce (from the walls) on top of the pose it is given.
  const Vector3 want =
      player->firstPos + w * (d.GetPosition(player->time) - player->firstPos) + other->SecondaryPosEffect;
  EXPECT_NEAR(other->GetPosition().x, want.x, 0.05f);
  EXPECT_NEAR(other->GetPosition().z, want.z, 0.05f);
  EXPECT_NEAR(std::remainder(other->GetRotation() - d.GetRotation(player->time), 360.0f), 0.0f, 0.01f);
  // A stop and a new play blend in from the start again.
  player->Stop();
  Step();
  EXPECT_FLOAT_EQ(player->startW, 0.0f);
  player->Play();
  Step();
  EXPECT_LT(player->startW, 0.01f);
}

TEST_F(CraftTest, TheShippedStoryDriveLoadsAndFollowsALap) {
  auto* holder = engine::Object::Create("Drive")->AddComponent<race::CraftDataHolder>();
  ASSERT_TRUE(holder->Load("drives/story_kavir"));
  const CraftData& d = holder->data;
  ASSERT_GT(d.posX.length(), 100);
  EXPECT_EQ(d.posX.length(), d.rotate.length());
  EXPECT_GT(d.posX.keys().back().time, 10.0f);
  // A recorded drive starts and ends near the same place: one lap.
  const Vector3 first = d.GetPosition(d.posX.keys().front().time);
  const Vector3 last = d.GetPosition(d.posX.keys().back().time);
  EXPECT_LT(engine::Vec3::Distance(first, last), 80.0f);
  EXPECT_FALSE(holder->Load("drives/nosuch"));
  EXPECT_TRUE(log->Contains("not in the content"));
}

}  // namespace
