#pragma once
// Resource values are floats; the facade's records hold them as whole numbers.
#include <cmath>
#include <limits>

namespace Zandrel::detail {

// Toward zero, held inside the type's range (a stored value out of range or NaN must not wrap).
template <class I>
I Truncate(float value) {
  if (std::isnan(value)) return 0;
  const double v = std::trunc(static_cast<double>(value));
  if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(v);
}

}  // namespace Zandrel::detail
