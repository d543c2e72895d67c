#pragma once
// The race's input holder as the car reads it: gas or reverse, steering, brake and the nitro
// button, filled by whoever owns the controls (tilt, touch or keys). The run's live instance is `p`.
#include <cstdint>

#include "engine/object.h"

namespace vehicle {

class InputManager : public engine::Component {
 public:
  enum class InputType : int32_t { tilt = 0, touch = 1 };

  static InputManager*& p();

  float inputMove = 0.0f;
  float inputSteer = 0.0f;
  float inputBrake = 0.0f;
  bool inputNitro = false;

  void Awake() override { p() = this; }
  void OnDestroy() override;
};

}  // namespace vehicle
