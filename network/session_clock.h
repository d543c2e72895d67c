#pragma once
// The race session's clock: an interpolated server time that chases the latest server time at
// 0.7 to 1.2 times real speed, aiming max(the response latency, the measured jitter) behind it
// and jumping when more than 2 s behind; and the fixed steps that follow it. A plain object fed
// with server times and the engine's times.
#include <cstdint>
#include <cstddef>
#include <deque>

class SessionClock {
 public:
  static constexpr float kMinSpeed = 0.7f;
  static constexpr float kMaxSpeed = 1.2f;
  static constexpr float kJumpBehind = 2.0f;
  static constexpr size_t kJitterSamples = 20;

  float updateInterval = 0.02f;
  float ResponseLatency = 0.0f;

  float NetworkLatency = 0.0f;
  float IntepolateGameTime = 0.0f;
  float simulateTime = 0.0f;
  float offsetTime = 0.0f;
  float RowServerTime = 0.0f;
  float speedMul = 1.0f;
  bool Close = false;
  std::deque<float> sampleLatency;
  float prevTime_ServerTimeInterval2 = 0.0f;
  float recieved_timePakcet_time = 0.0f;
  float latency_s1 = 0.0f;
  float latency_s2 = 0.0f;

  // Per frame while online: two cascaded smoothing stages with factor 12 x the frame time.
  void SmoothLatency(float frameDeltaTime);
  // A time tick from the server; a flag of 1 adds a jitter sample (`now`: engine unscaled time).
  void OnTick(uint8_t flag, float serverTime, float now);
  void OnServerTime(float serverTime) { RowServerTime = serverTime; }
  void OnClose(float finalServerTime);
  // The speed the clock aims for, from how far it is from where it should be.
  float TargetSpeed() const;
  // Moves the interpolated time by one step call (local sessions advance by exactly one step).
  void MoveInterpolated(bool sandbox, bool online);
  // Whether one more session step is due in this step call.
  bool StepDue() const;
  void AdvanceStep() { simulateTime += updateInterval; }
  // Starts afresh at time 0 (a local start).
  void Restart();
};
