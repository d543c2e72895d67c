/*
 * Reads and adjusts the one Clock kept in the runtime state. The setters filter their input, so a
 * bad value never reaches the clock through them; nothing here advances time.
 */
#include "engine/time.h"

#include "engine/detail/clock.h"
#include "engine/runtime.h"

namespace engine {

namespace detail {
Clock& clock() { return State<Clock>(); }
}  // namespace detail

using detail::clock;

// A float's steps are about 0.008 s wide at 100000 seconds. timeAsDouble() skips this narrowing
// and suits long runs.
float Time::time() { return static_cast<float>(clock().time); }
double Time::timeAsDouble() { return clock().time; }
float Time::deltaTime() {
  const auto& c = clock();
  return c.inPhysicsStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::unscaledTime() { return static_cast<float>(clock().unscaledTime); }
double Time::unscaledTimeAsDouble() { return clock().unscaledTime; }
float Time::unscaledDeltaTime() { return clock().unscaledDeltaTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(clock().unscaledTime); }
float Time::fixedDeltaTime() { return clock().fixedDeltaTime; }
// Zero, negative and NaN values fail the comparison, and the earlier step length stays in force.
void Time::set_fixedDeltaTime(float v) {
  if (v > 0.0f) clock().fixedDeltaTime = v;
}
float Time::fixedTime() { return static_cast<float>(clock().fixedTime); }
float Time::timeScale() { return clock().timeScale; }
// Zero is allowed and holds game time still. Negative and NaN values become 0 instead of being
// ignored, so -1 stops game time.
void Time::set_timeScale(float v) { clock().timeScale = v >= 0.0f ? v : 0.0f; }
float Time::maximumDeltaTime() { return clock().maximumDeltaTime; }
void Time::set_maximumDeltaTime(float v) {
  if (v > 0.0f) clock().maximumDeltaTime = v;
}
int64_t Time::frameCount() { return clock().frameCount; }
int64_t Time::physicsStepCount() { return clock().physicsStepCount; }
bool Time::inPhysicsStep() { return clock().inPhysicsStep; }

}  // namespace engine
