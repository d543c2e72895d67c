#include "platform/device_clock.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>

#include "engine/runtime.h"
#include "engine/time.h"

namespace platform {
namespace {

struct ClockState {
  std::mutex mutex;
  std::optional<int64_t> anchor;  // the reading at unscaled engine time 0
};

ClockState& state() { return engine::State<ClockState>(); }

int64_t EngineMilliseconds() { return std::llround(engine::Time::unscaledTimeAsDouble() * 1000.0); }

}  // namespace

int64_t DeviceClock::NowUnixMilliseconds() {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.anchor) {
    const auto wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    s.anchor = wall - EngineMilliseconds();
  }
  return *s.anchor + EngineMilliseconds();
}

void DeviceClock::Set(int64_t unixMilliseconds) {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  s.anchor = unixMilliseconds - EngineMilliseconds();
}

void DeviceClock::Reset() {
  ClockState& s = state();
  std::lock_guard lock(s.mutex);
  s.anchor.reset();
}

}  // namespace platform
