// The session clock: speed chase, never past the server time, the jump, the step gate, jitter.
#include <gtest/gtest.h>

#include "network/session_clock.h"

namespace {

TEST(SessionClock, TargetSpeedIsClampedToPointSevenAndOnePointTwo) {
  const std::pair<float, float> table[] = {{0.0f, 1.0f}, {0.1f, 1.2f}, {-0.2f, 0.7f}, {0.05f, 1.15f}, {-0.1f, 0.7f}};
  for (const auto& [ahead, speed] : table) {
    SessionClock c;
    c.RowServerTime = 10.0f + ahead;
    c.IntepolateGameTime = 10.0f;
    EXPECT_NEAR(c.TargetSpeed(), speed, 1e-5f) << ahead;
  }
}

TEST(SessionClock, ChasesTheServerTimeWithoutPassingIt) {
  SessionClock c;
  c.ResponseLatency = 0.2f;
  c.RowServerTime = 1.0f;
  c.IntepolateGameTime = 0.7f;
  float previous = c.IntepolateGameTime;
  for (int i = 0; i < 500; ++i) {
    c.MoveInterpolated(false, true);
    EXPECT_LE(c.IntepolateGameTime, c.RowServerTime);
    EXPECT_GE(c.speedMul, SessionClock::kMinSpeed);
    EXPECT_LE(c.speedMul, SessionClock::kMaxSpeed);
    EXPECT_GE(c.IntepolateGameTime, previous);
    previous = c.IntepolateGameTime;
    if (i % 5 == 0) c.RowServerTime += 0.1f;  // the server runs at real speed
  }
  // It settles at about the offset behind the server.
  EXPECT_NEAR(c.RowServerTime - c.IntepolateGameTime, 0.2f, 0.06f);
}

TEST(SessionClock, JumpsWhenMoreThanTwoSecondsBehindAndClosesWithoutOffset) {
  SessionClock c;
  c.ResponseLatency = 0.2f;
  c.RowServerTime = 10.0f;
  c.MoveInterpolated(false, true);
  EXPECT_FLOAT_EQ(c.IntepolateGameTime, 9.8f);
  int steps = 0;
  while (c.StepDue()) c.AdvanceStep(), ++steps;
  // Steps stop one step short of the interpolated time while the session is open.
  EXPECT_GE(c.simulateTime, c.IntepolateGameTime - c.updateInterval);
  EXPECT_LT(c.simulateTime, c.IntepolateGameTime);
  EXPECT_NEAR(steps, 489, 1);
  c.OnClose(10.0f);
  for (int i = 0; i < 200; ++i) {
    c.MoveInterpolated(false, true);
    while (c.StepDue()) c.AdvanceStep();
  }
  EXPECT_FLOAT_EQ(c.offsetTime, 0.0f);
  EXPECT_FLOAT_EQ(c.IntepolateGameTime, 10.0f);
  EXPECT_GE(c.simulateTime, 10.0f - 1e-3f);
}

TEST(SessionClock, OfflineTheClockStaysAndLocallyItStepsExactly) {
  SessionClock c;
  c.RowServerTime = 5.0f;
  c.MoveInterpolated(false, false);
  EXPECT_EQ(c.IntepolateGameTime, 0.0f);
  SessionClock local;
  local.MoveInterpolated(true, false);
  local.MoveInterpolated(true, false);
  EXPECT_FLOAT_EQ(local.IntepolateGameTime, 0.04f);
}

TEST(SessionClock, JitterKeepsTheLastTwentySamples) {
  SessionClock c;
  float now = 0;
  for (int i = 0; i < 21; ++i) {
    now += (i == 0) ? 5.0f : 0.1f;  // the first gap is an outlier
    c.OnTick(1, now, now);
  }
  EXPECT_EQ(c.sampleLatency.size(), 20u);
  // The outlier gave two samples of 1 s (its own gap and the change back); the first has gone:
  // max 1, average 1/20, lerp(1, 0.05, 0.3).
  EXPECT_NEAR(c.latency_s1, 0.715f, 1e-4f);
  SessionClock flagless;
  flagless.OnTick(0, 3.0f, 1.0f);
  EXPECT_TRUE(flagless.sampleLatency.empty());
  EXPECT_EQ(flagless.RowServerTime, 3.0f);
  // The estimate reaches NetworkLatency through the per-frame smoothing.
  c.latency_s1 = 0.5f;
  for (int i = 0; i < 120; ++i) c.SmoothLatency(1.0f / 60.0f);
  EXPECT_NEAR(c.NetworkLatency, 0.5f, 1e-3f);
}

}  // namespace
