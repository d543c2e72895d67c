/*
 * Routes what the result pages ask for to callbacks held in the run's state, and falls back to the
 * game's own managers or to a neutral answer where a callback is unset. A fallback that needs a
 * manager looks it up at the call and allows for null, so the pages work without a menu scene or a
 * running race.
 */
#include "frontend/result_hooks.h"

#include "engine/log.h"
#include "frontend/duel_online_menu.h"
#include "frontend/header_menu.h"
#include "frontend/online_league_manager.h"
#include "engine/runtime.h"
#include "network/game_network.h"
#include "network/game_session.h"
#include "race/online_game_manager.h"

namespace frontend {

ResultHooks& ResultHooks::Get() { return engine::State<ResultHooks>(); }

void ResultHooks::AddXP(int xp) {
  // Returning here keeps the experience from being added a second time below.
  if (Get().addXP) return Get().addXP(xp);
  Zandrel::GameNetwork::SetExperience(Zandrel::GameNetwork::GetExperience() + xp);
}

RaceStats ResultHooks::Stats() { return Get().raceStats ? Get().raceStats() : RaceStats{}; }

bool ResultHooks::PerfectStart() {
  if (Get().perfectStart) return Get().perfectStart();
  const race::OnlineGameManager* online = race::OnlineGameManager::p();
  return online && online->perfectStart;
}

bool ResultHooks::PlayDialogue(const std::string& clip, std::function<void()> done) {
  if (clip.empty() || !Get().playDialogue) return false;
  return Get().playDialogue(clip, std::move(done));
}

void ResultHooks::ShowHeader() {
  if (Get().showHeader) return Get().showHeader();
  if (HeaderMenu* header = HeaderMenu::instance()) header->ShowHeader();
}

int ResultHooks::LeagueIndex() {
  if (Get().leagueIndex) return Get().leagueIndex();
  const OnlineLeagueManager* leagues = OnlineLeagueManager::p();
  return leagues ? leagues->GetMyLeagueIndex() : -1;
}

// Goes through LeagueIndex, so a leagueIndex hook changes the prize too: index 2 gives 1050, and
// -1 gives 975.
int ResultHooks::LeaguePrize() { return OnlineLeagueManager::GetLeaguePrize(LeagueIndex()); }

int ResultHooks::DuelPrize() { return Get().duelPrize ? Get().duelPrize() : DuelOnlineMenu::duelPrize(); }

void ResultHooks::LeaveSession() {
  if (Get().leaveSession) return Get().leaveSession();
  // The race manager comes first; the session is left directly only when no manager exists.
  if (race::OnlineGameManager* online = race::OnlineGameManager::p())
    online->Leave();
  else if (auto session = Zandrel::GameNetwork::GetSession())
    session->Leave();
}

void ResultHooks::AddAsset(const std::string& type, int amount) {
  if (Get().addAsset) Get().addAsset(type, amount);
}

}  // namespace frontend
