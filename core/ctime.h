#pragma once
// A duration in days, hours, minutes and seconds, as the game states and shows its waits.
#include <cstdint>
#include <string>

namespace Velmo::Core {

struct CTime {
  int32_t d = 0;
  int32_t h = 0;
  int32_t m = 0;
  int32_t s = 0;

  CTime() = default;
  explicit CTime(int32_t days, int32_t hours = 0, int32_t minutes = 0, int32_t seconds = 0)
      : d(days), h(hours), m(minutes), s(seconds) {}
  // From a total of seconds: each part cut toward zero, keeping the total's sign (a total out
  // of the 32-bit range saturates).
  static CTime FromSeconds(double totalSeconds);

  // d·86400 + h·3600 + m·60 + s in 32-bit arithmetic (wrapping), as a 64-bit count.
  int64_t TotalSecondes() const;
  // "1d:0h:5m:3s", "5m:3s", "42s": the larger parts from the first one above zero.
  std::string ToString() const;

  bool operator==(const CTime&) const = default;
};

}  // namespace Velmo::Core
