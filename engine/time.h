#pragma once
// Engine time. Game time advances by the frame time times the time scale;
// unscaled time by the frame time. Inside a physics step deltaTime() is the step length.
#include <cstdint>

namespace engine {

class Time {
 public:
  static float time() { return static_cast<float>(time_); }
  static double timeAsDouble() { return time_; }
  static float deltaTime() { return inPhysicsStep_ ? fixedDeltaTime_ : deltaTime_; }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static double unscaledTimeAsDouble() { return unscaledTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  // Unscaled seconds since the engine started (driven by the loop, not the wall clock).
  static float realtimeSinceStartup() { return static_cast<float>(unscaledTime_); }
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  static void set_fixedDeltaTime(float v) { fixedDeltaTime_ = v > 0.0f ? v : fixedDeltaTime_; }
  static float fixedTime() { return static_cast<float>(fixedTime_); }
  static float timeScale() { return timeScale_; }
  static void set_timeScale(float v) { timeScale_ = v >= 0.0f ? v : 0.0f; }
  // Longest game time one frame may account for (keeps physics steps per frame bounded).
  static float maximumDeltaTime() { return maximumDeltaTime_; }
  static void set_maximumDeltaTime(float v) { maximumDeltaTime_ = v > 0.0f ? v : maximumDeltaTime_; }
  static int64_t frameCount() { return frameCount_; }
  static int64_t physicsStepCount() { return physicsStepCount_; }
  static bool inPhysicsStep() { return inPhysicsStep_; }

  static void Reset();

 private:
  friend class Loop;
  static inline double time_ = 0.0;
  static inline double unscaledTime_ = 0.0;
  static inline double fixedTime_ = 0.0;
  static inline float deltaTime_ = 0.0f;
  static inline float unscaledDeltaTime_ = 0.0f;
  static inline float fixedDeltaTime_ = 0.02f;
  static inline float timeScale_ = 1.0f;
  static inline float maximumDeltaTime_ = 1.0f / 3.0f;
  static inline int64_t frameCount_ = 0;
  static inline int64_t physicsStepCount_ = 0;
  static inline bool inPhysicsStep_ = false;
};

}  // namespace engine
