#include "platform/attribution.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/detail/data_files.h"
#include "platform/device_clock.h"

namespace platform {

void Attribution::NewRevenue(const std::string& eventId, double amount, int currency) {
  if (eventId.empty() || !std::isfinite(amount)) {
    engine::Log::Error("Attribution revenue event refused: it needs an event id and a finite amount");
    return;
  }
  detail::AppendJsonLine(kFile, {{"kind", "revenue"},
                                 {"event", eventId},
                                 {"amount", amount},
                                 {"currency", currency},
                                 {"time", DeviceClock::NowUnixMilliseconds()}});
}

}  // namespace platform
