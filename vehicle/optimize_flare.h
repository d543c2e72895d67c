#pragma once
// A light flare of a car or an exhaust: it keeps the brightness it is asked for.
#include <cstdint>

#include "engine/object.h"

namespace vehicle {

class OptimizeFlare : public engine::Component {
 public:
  enum class State : int32_t { Off = 0, Low = 1, High = 2 };

  float targetBrightness = 0.0f;
  State state = State::Off;
  int stateChanges = 0;

  // Off 0, Low 0.3, High 1; other values are ignored.
  void SetState(State s) {
    switch (s) {
      case State::Off: targetBrightness = 0.0f; break;
      case State::Low: targetBrightness = 0.3f; break;
      case State::High: targetBrightness = 1.0f; break;
      default: return;
    }
    state = s;
    ++stateChanges;
  }
};

}  // namespace vehicle
