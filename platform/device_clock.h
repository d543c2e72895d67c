#pragma once
// The phone's clock as the platform services see it: a wall-clock reading taken once, then
// advanced by the engine's unscaled time, so that scheduled notifications and dated events
// follow the engine loop (and tests can set the date and drive it frame by frame).
#include <cstdint>

namespace platform {

class DeviceClock {
 public:
  // Milliseconds since 1970-01-01 00:00:00 UTC.
  static int64_t NowUnixMilliseconds();
  // From now on the clock reads this date, advancing with the engine loop.
  static void Set(int64_t unixMilliseconds);
  // Back to the wall clock reading (also done by every engine reset).
  static void Reset();
};

}  // namespace platform
