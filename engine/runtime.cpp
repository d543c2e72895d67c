#include "engine/runtime.h"

#include <stdexcept>

#include "engine/loop.h"

namespace engine {

namespace {
// The engine made by Current() when none was current. Never destroyed at exit: static
// destruction order would tear it down after the state it reads.
Engine* onDemand = nullptr;
}  // namespace

Engine::Engine() {
  if (current_ && current_ == onDemand) {
    onDemand = nullptr;
    delete current_;
  }
  if (current_) throw std::logic_error("an engine is already running");
  current_ = this;
}

Engine::~Engine() {
  Runtime::Reset();  // objects first (their destroy calls may still read library states), then the states
  if (current_ == this) current_ = nullptr;
}

Engine& Engine::MakeCurrent() {
  onDemand = new Engine();
  return *current_;
}

size_t Engine::NextTypeId() {
  static std::atomic<size_t> next{0};
  return next++;
}

void Engine::DropStates() {
  // A state's destructor may make another; it is dropped in its turn.
  while (!order_.empty()) {
    const size_t id = order_.back();
    order_.pop_back();
    auto holder = std::move(states_[id].holder);
    holder.reset();
  }
  states_.clear();
}

}  // namespace engine
