/*
 * Turns server times and their uneven arrival into a smooth clock for the session steps. OnTick
 * stores the latest time and a jitter estimate, SmoothLatency eases that estimate, and
 * MoveInterpolated uses it to set how far behind the server to run. StepDue then compares the
 * result with the time already simulated.
 */
#include "network/session_clock.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
// The clamp stops a long frame overshooting: 0.1 s x 12 = 1.2 counts as 1.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

void SessionClock::SmoothLatency(float frameDeltaTime) {
  latency_s2 = Lerp(latency_s2, latency_s1, frameDeltaTime * 12.0f);
  NetworkLatency = Lerp(NetworkLatency, latency_s2, frameDeltaTime * 12.0f);
}

void SessionClock::OnTick(uint8_t flag, float serverTime, float now) {
  if (flag == 1) {
    const float gap = std::fabs(now - recieved_timePakcet_time);
    const float sample = std::min(std::fabs(prevTime_ServerTimeInterval2 - gap) * 2.0f, 1.0f);
    prevTime_ServerTimeInterval2 = gap;
    sampleLatency.push_back(sample);
    if (sampleLatency.size() > kJitterSamples) sampleLatency.pop_front();
    const float maximum = *std::max_element(sampleLatency.begin(), sampleLatency.end());
    const float average =
        std::accumulate(sampleLatency.begin(), sampleLatency.end(), 0.0f) / static_cast<float>(sampleLatency.size());
    // Leans toward the worst sample: maximum 0.2 and average 0.1 give 0.17.
    latency_s1 = Lerp(maximum, average, 0.3f);
    recieved_timePakcet_time = now;
  }
  RowServerTime = serverTime;
}

void SessionClock::OnClose(float finalServerTime) {
  Close = true;
  RowServerTime = finalServerTime;
}

float SessionClock::TargetSpeed() const {
  // On target gives 1. Server 10, clock 9.7 and offset 0.2 leave 0.1 to catch up: 1.3, capped at
  // 1.2.
  return std::clamp((RowServerTime - IntepolateGameTime - offsetTime) * 3.0f + 1.0f, kMinSpeed, kMaxSpeed);
}

void SessionClock::MoveInterpolated(bool sandbox, bool online) {
  if (sandbox) {
    RowServerTime += updateInterval;
    IntepolateGameTime = RowServerTime;
    return;
  }
  offsetTime = Close ? 0.0f : std::max(ResponseLatency, NetworkLatency);
  if (!online) return;
  speedMul = Lerp(speedMul, TargetSpeed(), updateInterval * 4.0f);
  IntepolateGameTime = std::min(IntepolateGameTime + speedMul * updateInterval, RowServerTime);
  if (IntepolateGameTime < RowServerTime - kJumpBehind)
    IntepolateGameTime = std::max(IntepolateGameTime, RowServerTime - offsetTime);
}

bool SessionClock::StepDue() const {
  // One interval is held back while open; after closing, steps may run right up to the final time.
  const float gate = Close ? 0.0f : updateInterval;
  return simulateTime < IntepolateGameTime - gate;
}

void SessionClock::Restart() {
  IntepolateGameTime = 0.0f;
  simulateTime = 0.0f;
}
