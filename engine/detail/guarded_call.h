#pragma once
// Runs one of a component's messages so that what it throws is logged and goes no further;
// internal to the engine library.
#include <exception>
#include <string>

#include "engine/log.h"
#include "engine/object.h"

namespace engine::detail {

template <class F>
void Guarded(const Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " of " + c.name() + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " of " + c.name() + " failed");
  }
}

}  // namespace engine::detail
