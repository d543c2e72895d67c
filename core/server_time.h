#pragma once
// The server's current date as the helpers below the facade see it: the facade installs its
// server clock; until then (and after a reset of the source) the device's local clock.
#include <functional>

#include "core/date_time.h"

namespace Velmo::Core {

class ServerTime {
 public:
  using Source = std::function<DateTime()>;
  // Main thread only.
  static DateTime Now();
  // An empty source goes back to the device clock.
  static void SetSource(Source source);
};

}  // namespace Velmo::Core
