#pragma once
// Engine time. Game time advances by the frame time times the time scale;
// unscaled time by the frame time. Inside a physics step deltaTime() is the step length.
#include <cstdint>

namespace engine {

class Time {
 public:
  static float time();
  static double timeAsDouble();
  static float deltaTime();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  static float unscaledDeltaTime();
  // Unscaled seconds since the engine started (driven by the loop, not the wall clock).
  static float realtimeSinceStartup();
  static float fixedDeltaTime();
  static void set_fixedDeltaTime(float v);
  static float fixedTime();
  static float timeScale();
  static void set_timeScale(float v);
  // Longest game time one frame may account for (keeps physics steps per frame bounded).
  static float maximumDeltaTime();
  static void set_maximumDeltaTime(float v);
  static int64_t frameCount();
  static int64_t physicsStepCount();
  static bool inPhysicsStep();
};

}  // namespace engine
