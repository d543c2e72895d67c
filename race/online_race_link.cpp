/*
 * Forwards both calls to callbacks kept in per-run engine state, testing each first because an
 * empty std::function throws.
 */
#include "race/online_race_link.h"

#include "engine/runtime.h"

namespace race {

OnlineRaceLink& OnlineRaceLink::Get() { return engine::State<OnlineRaceLink>(); }

float OnlineRaceLink::StartTime() {
  const auto& f = Get().startTime;
  return f ? f() : 0.0f;
}

void OnlineRaceLink::LeaveAndLose() {
  if (const auto& f = Get().leaveAndLose) f();
}

}  // namespace race
