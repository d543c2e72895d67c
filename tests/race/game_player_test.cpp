// One racer's time, samples, checkpoints and laps along a track.
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "race/game_player.h"
#include "test_support.h"
#include "vehicle/path_curve.h"

using namespace engine;
using race::GamePlayer;

namespace {

// A racer whose "car" is a bare object moved along a path; the racer is stepped each physics step.
class Stepper : public Component {
 public:
  GamePlayer* racer = nullptr;
  vehicle::PathCurve* path = nullptr;
  int samples = 0;
  void FixedUpdate() override {
    const float before = racer->progressMetres();
    const int lapBefore = racer->lap;
    racer->ProcessLap(*path);
    if (racer->progressMetres() != before || racer->lap != lapBefore) ++samples;
  }
};

class GamePlayerTest : public testing_support::EngineTest {
 protected:
  void Make(bool loop) {
    Object* root = Object::Create("path");
    const std::vector<Vector3> pts =
        loop ? std::vector<Vector3>{{0, 0, 0}, {0, 0, 300}, {200, 0, 300}, {200, 0, 0}, {0, 0, 0}}
             : std::vector<Vector3>{{0, 0, 0}, {0, 0, 500}, {0, 0, 1000}};
    for (size_t i = 0; i < pts.size(); ++i) {
      Object* n = Object::Create("n");
      n->transform().SetParent(&root->transform());
      n->transform().set_position(pts[i]);
      n->AddComponent<vehicle::PathNode>();
    }
    path = root->AddComponent<vehicle::PathCurve>();
    path->loop = loop;
    path->ForceRefresh();
    car = Object::Create("car");
    racer = GamePlayer(car);
    stepper = Object::Create("stepper")->AddComponent<Stepper>();
    stepper->racer = &racer;
    stepper->path = path;
  }
  void At(float fraction) { car->transform().set_position(path->ProgressToPos(fraction * path->lenght)); }
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) Loop::Frame(Time::fixedDeltaTime());
  }
  // Stands at each fraction long enough to be sampled there (a sample comes at least every 0.15 s).
  void Drive(std::initializer_list<float> fractions) {
    for (float f : fractions) {
      At(f);
      Steps(9);
    }
  }
  vehicle::PathCurve* path = nullptr;
  Object* car = nullptr;
  GamePlayer racer;
  Stepper* stepper = nullptr;
};

TEST_F(GamePlayerTest, ARacerOutsideItsTimerGainsNothing) {
  Make(true);
  At(0.5f);
  Steps(20);
  EXPECT_EQ(racer.time, 0.0f);
  EXPECT_EQ(racer.normalProgress, 0.0f);
  racer.StartTimer();
  Steps(20);
  EXPECT_NEAR(racer.time, 20 * Time::fixedDeltaTime(), 1e-4f);
  EXPECT_NEAR(racer.normalProgress, 0.5f, 0.01f);
  racer.StopTimer();
  const float t = racer.time;
  At(0.7f);
  Steps(20);
  EXPECT_EQ(racer.time, t);  // the accumulated time stays
  EXPECT_FALSE(racer.playing);
  EXPECT_TRUE(racer.ended);
  EXPECT_NEAR(racer.normalProgress, 0.5f, 0.01f);

  GamePlayer online(car);
  online.playing = true;
  online.SetEndTime(61.5f);
  EXPECT_TRUE(online.playing);  // untouched
  EXPECT_TRUE(online.ended);
  EXPECT_EQ(online.time, 61.5f);
}

TEST_F(GamePlayerTest, SamplesComeEveryFifteenHundredthsUntilTheLastStretch) {
  Make(false);
  racer.StartTimer();
  // Moving each step: before 85 % a sample at most every 0.15 s, from 85 % on every step.
  float f = 0.5f;
  for (int i = 0; i < 50; ++i, f += 0.0005f) {
    At(f);
    Steps(1);
  }
  EXPECT_LE(stepper->samples, 1 + 50 * 0.02 / 0.15 + 1);
  EXPECT_GE(stepper->samples, 50 * 0.02 / 0.15 - 1);
  stepper->samples = 0;
  Drive({0.86f});
  stepper->samples = 0;
  for (int i = 1; i <= 20; ++i) {
    At(0.86f + i * 0.0005f);
    Steps(1);
  }
  EXPECT_EQ(stepper->samples, 20);
}

TEST_F(GamePlayerTest, ACheckpointNeedsEveryOneBeforeIt) {
  Make(true);
  struct Case {
    std::vector<float> route;
    int flag;
    bool set;
  };
  const Case cases[] = {
      {{0.05f, 0.15f, 0.25f}, 2, true},  // tenths 0, 1 then 2
      {{0.25f}, 2, false},               // straight into the third tenth
      {{0.05f, 0.25f}, 2, false},        // the second tenth missed
      {{0.05f}, 0, true},                // the first tenth needs nothing
      {{0.05f, 0.15f, 0.25f, 0.35f, 0.55f}, 5, false},
  };
  for (const Case& c : cases) {
    racer = GamePlayer(car);
    racer.StartTimer();
    for (float f : c.route) Drive({f});
    EXPECT_EQ(racer.checkPoints[c.flag], c.set) << "route ending " << c.route.back();
  }
}

TEST_F(GamePlayerTest, AClosedLapCountsOnlyThroughAllTenTenthsInOrder) {
  Make(true);
  std::vector<float> laps;
  racer.onLapFinished += [&](float t) { laps.push_back(t); };
  racer.StartTimer();
  Drive({0.02f, 0.12f, 0.22f, 0.32f, 0.42f, 0.52f, 0.62f, 0.72f, 0.82f, 0.92f, 0.97f});
  EXPECT_TRUE(racer.IsLapOk());
  const float lapTime = racer.time + 9 * Time::fixedDeltaTime();
  Drive({0.04f});
  ASSERT_EQ(racer.lap, 1);
  EXPECT_FALSE(racer.IsLapOk());  // cleared for the next lap
  ASSERT_EQ(laps.size(), 1u);
  EXPECT_NEAR(laps[0], lapTime, 0.2f);
  // Crossing the line forwards reads as one backward sample, never as driving the wrong way.
  EXPECT_FALSE(racer.IsInverse());

  // Cutting back across the line: the last tenths were never reached in order.
  Drive({0.12f, 0.22f, 0.02f, 0.97f, 0.90f, 0.98f, 0.03f});
  EXPECT_EQ(racer.lap, 1);
  EXPECT_EQ(laps.size(), 1u);
}

TEST_F(GamePlayerTest, AnOpenTrackFinishesOnce) {
  Make(false);
  racer.StartTimer();
  Drive({0.05f, 0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f, 0.85f});
  At(0.96f);
  Steps(1);
  EXPECT_TRUE(racer.IsLapOk());
  EXPECT_EQ(racer.lap, 0);
  Steps(1);  // the step after the first sample at 95 % or more
  EXPECT_EQ(racer.lap, 1);
  Drive({0.98f, 0.99f, 0.999f});
  EXPECT_EQ(racer.lap, 1);
}

TEST_F(GamePlayerTest, DrivingBackwardsCountsAfterOneSecond) {
  Make(true);
  racer.StartTimer();
  float f = 0.5f;
  int steps = 0;
  while (!racer.IsInverse() && steps < 200) {
    f -= 0.0004f;
    At(f);
    Steps(1);
    ++steps;
  }
  // Reversing is first seen at a sample; more than a second of it is needed after that.
  EXPECT_GT(steps * Time::fixedDeltaTime(), 1.0f);
  EXPECT_LT(steps * Time::fixedDeltaTime(), 1.0f + 2 * GamePlayer::kSampleInterval + 0.05f);
  racer.ResetInverse();
  EXPECT_FALSE(racer.IsInverse());
}

TEST_F(GamePlayerTest, ATrackWithoutLengthLeavesTheRacerWhereItIs) {
  Object* root = Object::Create("empty");
  path = root->AddComponent<vehicle::PathCurve>();
  path->ForceRefresh();
  ASSERT_EQ(path->lenght, 0.0f);
  car = Object::Create("car");
  racer = GamePlayer(car);
  racer.StartTimer();
  for (int i = 0; i < 30; ++i) {
    Loop::Frame(Time::fixedDeltaTime());
    racer.ProcessLap(*path);
  }
  EXPECT_TRUE(std::isfinite(racer.normalProgress));
  EXPECT_EQ(racer.lap, 0);
}

}  // namespace
