#include "frontend/result_hooks.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "network/game_network.h"
#include "network/game_session.h"

namespace frontend {

ResultHooks& ResultHooks::Get() { return engine::State<ResultHooks>(); }

void ResultHooks::AddXP(int xp) {
  if (Get().addXP) return Get().addXP(xp);
  Zandrel::GameNetwork::SetExperience(Zandrel::GameNetwork::GetExperience() + xp);
}

RaceStats ResultHooks::Stats() { return Get().raceStats ? Get().raceStats() : RaceStats{}; }

bool ResultHooks::PerfectStart() { return Get().perfectStart && Get().perfectStart(); }

bool ResultHooks::PlayDialogue(const std::string& clip, std::function<void()> done) {
  if (clip.empty() || !Get().playDialogue) return false;
  return Get().playDialogue(clip, std::move(done));
}

void ResultHooks::ShowHeader() {
  if (Get().showHeader) Get().showHeader();
}

int ResultHooks::LeagueIndex() { return Get().leagueIndex ? Get().leagueIndex() : -1; }

int ResultHooks::LeaguePrize() { return 1000 + 25 * LeagueIndex(); }

int ResultHooks::DuelPrize() { return Get().duelPrize ? Get().duelPrize() : 0; }

void ResultHooks::LeaveSession() {
  if (Get().leaveSession) return Get().leaveSession();
  if (auto session = Zandrel::GameNetwork::GetSession()) session->Leave();
}

void ResultHooks::AddAsset(const std::string& type, int amount) {
  if (Get().addAsset) Get().addAsset(type, amount);
}

}  // namespace frontend
