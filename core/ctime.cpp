/*
 * Converts between a count of seconds and its day, hour, minute and second parts, and prints those
 * parts as text.
 */
#include "core/ctime.h"

#include <cmath>

namespace Velmo::Core {
namespace {

// The range checks come before the cast because converting a NaN or an out-of-range double to
// int32_t is undefined.
int32_t Truncate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

CTime CTime::FromSeconds(double total) {
  CTime t;
  t.s = Truncate(std::fmod(total, 60.0));
  t.m = Truncate(std::fmod(total / 60.0, 60.0));
  t.d = Truncate(total / 86400.0);
  t.h = Truncate(std::fmod(total, 86400.0)) / 3600;
  return t;
}

int64_t CTime::TotalSecondes() const {
  // Unsigned sums wrap by definition, where signed overflow would be undefined.
  const uint32_t sum = static_cast<uint32_t>(d) * 86400u + static_cast<uint32_t>(h) * 3600u +
                       static_cast<uint32_t>(m) * 60u + static_cast<uint32_t>(s);
  return static_cast<int32_t>(sum);
}

std::string CTime::ToString() const {
  std::string out;
  if (d > 0) out += std::to_string(d) + "d:";
  if (h > 0 || d > 0) out += std::to_string(h) + "h:";
  if (m > 0 || h > 0 || d > 0) out += std::to_string(m) + "m:";
  out += std::to_string(s) + "s";
  return out;
}

}  // namespace Velmo::Core
