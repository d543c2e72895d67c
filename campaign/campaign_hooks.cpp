/*
 * Forwards each request for a time board to the function set in the current run's hooks, and
 * answers false when none is set.
 */
#include "campaign/campaign_hooks.h"

#include "engine/log.h"
#include "engine/runtime.h"

namespace campaign {

CampaignHooks& CampaignHooks::Get() { return engine::State<CampaignHooks>(); }

bool CampaignHooks::ShowLevelLeaderboard(ui::Page* back, int chapter, int level) {
  // Calling an empty std::function throws std::bad_function_call, so the test must come first.
  if (!Get().showLevelLeaderboard) {
    engine::Log::Warning("Campaign: no level time board in this game");
    return false;
  }
  return Get().showLevelLeaderboard(back, chapter, level);
}

bool CampaignHooks::ShowSecondaryLeaderboard(ui::Page* back, int chapter, int index) {
  if (!Get().showSecondaryLeaderboard) {
    engine::Log::Warning("Campaign: no side-game time board in this game");
    return false;
  }
  return Get().showSecondaryLeaderboard(back, chapter, index);
}

}  // namespace campaign
