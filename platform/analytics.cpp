/*
 * Builds a JSON object for an analytics event and appends it as a line to the data file. The event
 * methods refuse an empty leading id, fill in their fields and pass the object to Write, which
 * adds the time. The initialized flag lives in the engine's run state and is not consulted by the
 * events, so they are written before Initialize too.
 */
#include "platform/analytics.h"

#include <atomic>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/detail/data_files.h"
#include "platform/device_clock.h"

namespace platform {
namespace {

struct AnalyticsState {
  std::atomic<bool> initialized{false};
};
std::atomic<bool>& initializedFlag() { return engine::State<AnalyticsState>().initialized; }

void Write(nlohmann::json event) {
  event["time"] = DeviceClock::NowUnixMilliseconds();
  detail::AppendJsonLine(Analytics::kFile, event);
}

// True tells the caller to stop, after the error has been logged.
bool Refuse(const char* kind, const std::string& what) {
  if (!what.empty()) return false;
  engine::Log::Error(std::string("Analytics ") + kind + " event without an id; not sent");
  return true;
}

}  // namespace

void Analytics::Initialize() {
  // exchange gives the old flag, so the message is logged once even when threads race.
  if (!initializedFlag().exchange(true)) engine::Log::Info("Analytics initialized");
}

bool Analytics::initialized() { return initializedFlag(); }

void Analytics::DesignEvent(const std::string& eventId, std::optional<double> value) {
  if (Refuse("design", eventId)) return;
  nlohmann::json e = {{"kind", "design"}, {"id", eventId}};
  // Left out when not given, so a value of 0 stays distinct from none.
  if (value) e["value"] = *value;
  Write(std::move(e));
}

void Analytics::ResourceEvent(FlowType flow, const std::string& currency, double amount, const std::string& itemType,
                              const std::string& itemId) {
  if (Refuse("resource", currency)) return;
  // nlohmann::json reads a list of pairs that start with strings as an object.
  Write({{"kind", "resource"},
         {"flow", flow == FlowType::Source ? "source" : "sink"},
         {"currency", currency},
         {"amount", amount},
         {"itemType", itemType},
         {"itemId", itemId}});
}

void Analytics::ProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                 const std::string& progression02, std::optional<int> score) {
  if (Refuse("progression", progression01)) return;
  // Indexed by the enumeration, which starts at 1: Complete is 2 and gives "complete"; the blank
  // fills place 0.
  static constexpr const char* kStatus[] = {"", "start", "complete", "fail"};
  nlohmann::json e = {{"kind", "progression"},
                      {"status", kStatus[static_cast<int>(status)]},
                      {"progression01", progression01},
                      {"progression02", progression02}};
  if (score) e["score"] = *score;
  Write(std::move(e));
}

void Analytics::BusinessEvent(const std::string& currency, int amount, const std::string& itemType,
                              const std::string& itemId, const std::string& cartType) {
  if (Refuse("business", itemId)) return;
  Write({{"kind", "business"},
         {"currency", currency},
         {"amount", amount},
         {"itemType", itemType},
         {"itemId", itemId},
         {"cartType", cartType}});
}

}  // namespace platform
