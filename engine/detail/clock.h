#pragma once
// The engine clock of a run: Time reads it, the loop advances it.
#include <cstdint>

namespace engine::detail {

struct Clock {
  double time = 0.0;
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1.0f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int64_t frameCount = 0;
  int64_t physicsStepCount = 0;
  bool inPhysicsStep = false;
};

Clock& clock();

}  // namespace engine::detail
