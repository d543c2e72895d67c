/*
 * Keeps one InputManager pointer in engine state; a destroyed instance clears it only while it is
 * still the current one.
 */
#include "vehicle/input_manager.h"

#include "engine/runtime.h"

namespace vehicle {

namespace {

struct LiveInput {
  InputManager* instance = nullptr;
};

}  // namespace

InputManager*& InputManager::p() { return engine::State<LiveInput>().instance; }

void InputManager::OnDestroy() {
  if (p() == this) p() = nullptr;
}

}  // namespace vehicle
