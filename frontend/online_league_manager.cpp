/*
 * Keeps the league table and runs the league page, where a player starts a ranked race and later
 * sees the trophies change. StartGame takes fuel, requests a match and remembers the trophy count
 * in a static that outlives the page. When the page opens after the race, Init sees the returning
 * flag and plays ReturnAnimation from the remembered count to the present one; otherwise it shows
 * the league at once. A failed match undoes the fuel and the flag through OnMatchResult.
 */
#include "frontend/online_league_manager.h"

#include <algorithm>

#include "backend/velmo_server_match.h"
#include "engine/animation.h"
#include "engine/runtime.h"
#include "frontend/first_menu.h"
#include "frontend/header_menu.h"
#include "frontend/match_online_menu.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "network/game_network.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/budget_count.h"
#include "ui/custom_text_mesh.h"
#include "ui/detail/scene_static.h"
#include "ui/main_menu_camera.h"
#include "ui/seek_bar.h"
#include "ui/shadow_text.h"
#include "ui/tutorial_manager.h"
#include "vehicle/car.h"

namespace frontend {

namespace {
// The trophy count from before the last race. StartGame overwrites it, so the initial value counts
// only if a return is animated without a start in this run.
struct LeagueStatics {
  int beforeTrophy = 350;
};
}  // namespace

// --- the league table ---

OnlineLeagueManager* OnlineLeagueManager::p() { return ui::detail::StaticRef<OnlineLeagueManager>().get(); }
void OnlineLeagueManager::Awake() { ui::detail::StaticRef<OnlineLeagueManager>() = this; }

// Finds the last league whose start isn't above the count, which requires ascending starts. With
// starts 0, 100, 300 and 600, a count of 350 passes 300, stops at 600 and gives index 2. Counts
// beyond the last end stay in the last league; an empty table or a count of 0 or less gives 0.
int OnlineLeagueManager::LeagueIndexOf(int trophies) const {
  if (leagues.empty() || trophies <= 0) return 0;
  int index = 0;
  for (size_t i = 0; i < leagues.size(); ++i) {
    if (leagues[i].startTrophy > trophies) break;
    index = static_cast<int>(i);
  }
  return index;
}

// Index 0 is also the answer for an empty table, so that case must be caught before indexing;
// none_ then stands in for a league.
const OnlineLeagueManager::OnlineLeague& OnlineLeagueManager::GetLeagueByTrohpy(int trophies) const {
  if (leagues.empty()) return none_;
  return leagues[static_cast<size_t>(LeagueIndexOf(trophies))];
}

int OnlineLeagueManager::GetMyLeagueIndex() const { return LeagueIndexOf(Zandrel::GameNetwork::GetTrophy()); }

// A league is recognised by its start alone, so a copy works as well as the table's own entry. An
// unknown start gives 0.
int OnlineLeagueManager::GetLeagueIndex(const OnlineLeague& league) const {
  for (size_t i = 0; i < leagues.size(); ++i)
    if (leagues[i].startTrophy == league.startTrophy) return static_cast<int>(i);
  return 0;
}

// --- the league page ---

int& OnlineLeagueMenu::beforeTrophy() { return engine::State<LeagueStatics>().beforeTrophy; }

void OnlineLeagueMenu::Init() {
  ui::TutorialManager::TutorialStep(40, kFunnel);
  ui::MainMenuCamera::SetActive(false);
  if (camera) ui::MainMenuCamera::SetCamera(camera.get(), 10.0f);
  // The flag is cleared before the routine starts, so one race is animated once and the next visit
  // shows the plain league.
  if (FirstMenu::returninFromGame()) {
    FirstMenu::returninFromGame() = false;
    StartRoutine(ReturnAnimation(), "ReturnAnimation");
  } else {
    ShowMyLeague();
    FirstVisitStep();
  }
  if (auto* badge = availabeUpgradeBidget.get()) {
    const int count = MenuHooks::AvailableUpgradeCount();
    // An empty text, not "0", is passed when nothing can be bought.
    badge->Set(count > 0 ? std::to_string(count) : std::string());
  }
  if (auto* t = totalTrophyTxt.get()) t->SetText(std::to_string(Zandrel::GameNetwork::GetTrophy()));
  if (auto* t = leagueTrophyTxt.get()) t->SetText(std::to_string(Zandrel::GameNetwork::GetLeagueTrophy()));
  if (auto* t = dailyFlagTxt.get()) t->SetText(std::to_string(Zandrel::GameNetwork::GetLeagueFlag()));
}

// Returns true if the first submission is still due, in which case the request follows after a
// short wait.
bool OnlineLeagueMenu::FirstVisitStep() {
  if (Zandrel::GameNetwork::GetBoolean("FirstSubmit", false)) return false;
  ui::TutorialManager::TutorialStep(41, kFunnel);
  // The routine takes the page as a parameter because a coroutine copies its parameters into its
  // frame, while captures would die with this temporary lambda. The Ref also lets it notice that
  // the page is gone.
  StartRoutine(
      [](engine::Ref<OnlineLeagueMenu> self) -> engine::Routine {
        co_await engine::WaitSeconds(1.3);
        // Not when the player has left the page or submitted meanwhile.
        OnlineLeagueMenu* page = self.get();
        if (!page || !page->rootView || !page->rootView->activeSelf() ||
            Zandrel::GameNetwork::GetBoolean("FirstSubmit", false))
          co_return;
        MenuHooks::RequestSubmit(page);
      }(engine::Ref<OnlineLeagueMenu>(this)),
      "FirstVisitStep");
  return true;
}

void OnlineLeagueMenu::ShowLeaderboard() {
  if (!Zandrel::GameNetwork::GetBoolean("FirstSubmit", false)) return;
  if (ui::TutorialManager* hints = ui::TutorialManager::p())
    if (auto* hint = hints->GetState("second2_OnlineLeagueMenu"); hint && !hint->shown) hint->SetShowed(true);
  ui::Page* board = leaderboardMenu.get();
  if (!board) return;
  board->SetBackPage(this);
  board->Show();
  Hide();
}

// Sets the texts and the bar's range but not the bar's value, so callers set the value afterwards,
// when it is measured against the right limits.
void OnlineLeagueMenu::SetLeagueData(const OnlineLeagueManager::OnlineLeague& league) {
  if (auto* t = startTrophy.get()) t->SetText(std::to_string(league.startTrophy));
  if (auto* t = endTrophy.get()) t->SetText(std::to_string(league.endTrohpy));
  if (auto* t = leagueName.get()) t->SetText(league.name);
  if (auto* bar = trophyProgress.get()) {
    bar->SetMin(static_cast<float>(league.startTrophy));
    bar->SetMax(static_cast<float>(league.endTrohpy));
  }
  const OnlineLeagueManager* m = OnlineLeagueManager::p();
  const int index = m ? m->GetLeagueIndex(league) : 0;
  if (auto* t = leaguePrize.get()) t->SetText("+" + std::to_string(OnlineLeagueManager::GetLeaguePrize(index)));
}

void OnlineLeagueMenu::ShowMyLeague() {
  const OnlineLeagueManager* m = OnlineLeagueManager::p();
  if (!m) return;
  const int trophies = Zandrel::GameNetwork::GetTrophy();
  const auto& league = m->GetLeagueByTrohpy(trophies);
  SetLeagueData(league);
  if (auto* bar = trophyProgress.get()) bar->SetWithoutHideZero(static_cast<float>(trophies));
  SetParticlesShown(false);
  if (auto* t = myTrophy.get()) t->SetText(std::to_string(trophies));
  if (engine::Object* viewer = myProfile.get()) MenuHooks::SetAvatar(*viewer, Zandrel::GameNetwork::GetAvatar());
  if (auto* t = leaguePrize.get())
    t->SetText("+" + std::to_string(OnlineLeagueManager::GetLeaguePrize(m->GetMyLeagueIndex())));
}

// Returns true only if a match was requested. The checks run before fuel is taken, so a refusal
// costs nothing; with less than 1 fuel the car service opens instead.
bool OnlineLeagueMenu::StartGame() {
  if (!Zandrel::GameNetwork::GetBoolean("FirstSubmit", false)) return false;
  MenuManager* menu = MenuManager::p();
  const nlohmann::json* record = menu ? menu->GetCurrentCarData() : nullptr;
  if (!record || !menu->currentCar) return false;
  if (MenuHooks::GetFuel() < 1) {
    HeaderMenu::SetProfileView(false, false, false);
    MenuHooks::ShowCarService(this);
    return false;
  }
  if (!race::RaceHooks::DecreaseFuel(1)) return false;
  // Set before the request, so a failure reported through the callback knows there is fuel to give
  // back.
  fuelTaken_ = true;
  race::GameProperty gp;
  gp.type = race::GameProperty::GameType::onlineLeague;
  race::UniversalGameMnager::_gameProperty() = gp;
  // The answer may come after the page is gone; the Ref then yields null and the result is
  // dropped.
  const engine::Ref<OnlineLeagueMenu> self(this);
  Zandrel::GameNetwork::Match(
      0, menu->currentCar->score, *record,
      [self](const backend::MatchResult& result) {
        if (OnlineLeagueMenu* page = self.get()) page->OnMatchResult(result);
      },
      Zandrel::MatchType::Leauge);
  FirstMenu::returninFromGame() = true;
  FirstMenu::returnPage() = "ShowOnline";
  // The count must be stored before the race can change it, as the return animation starts from
  // it.
  beforeTrophy() = Zandrel::GameNetwork::GetTrophy();
  if (ui::TutorialManager* hints = ui::TutorialManager::p())
    if (auto* hint = hints->GetState("first_OnlineLeagueMenu"); hint && !hint->shown) hint->SetShowed(true);
  ui::TutorialManager::TutorialStep(45, kFunnel);
  Hide();
  if (MatchOnlineMenu* match = matchMenu.get()) match->ShowMatchScreen(Zandrel::MatchType::Leauge, 0, this);
  return true;
}

void OnlineLeagueMenu::ShowUpgradeCar() {
  if (!Zandrel::GameNetwork::GetBoolean("FirstSubmit", false)) return;
  ui::Page* page = upgradeMenu.get();
  if (!page) return;
  page->Show(this);
  Hide();
}

void OnlineLeagueMenu::OnMatchResult(const backend::MatchResult& result) {
  if (result.Status != backend::VelmoServer::Status::Faild) return;
  // No race came of it: the fuel it took goes back.
  if (fuelTaken_) MenuHooks::IncreaseFuel(1);
  // Cleared so that a second failure report can't refund the same fuel again.
  fuelTaken_ = false;
  FirstMenu::returninFromGame() = false;
  if (MatchOnlineMenu* match = matchMenu.get()) match->Back();
  if (ui::Page* failed = pageOnlineMatchFailed.get()) failed->Show(this);
}

void OnlineLeagueMenu::ShowTrophies(int trophies, bool moveBar) {
  if (moveBar)
    if (auto* bar = trophyProgress.get()) bar->Set(static_cast<float>(trophies));
  if (auto* t = myTrophy.get()) t->SetText(std::to_string(trophies));
}

void OnlineLeagueMenu::PlayOn(engine::Object* o, const std::string& clip) {
  if (auto* anim = o ? o->GetComponent<engine::Animation>() : nullptr) anim->Play(clip);
}

// Switches the parent of the first particle system, and with it everything below that parent.
// Without particles nothing happens.
void OnlineLeagueMenu::SetParticlesShown(bool shown) {
  if (particles.empty() || !particles.front()) return;
  if (engine::Transform* parent = particles.front()->transform().parent()) parent->gameObject().SetActive(shown);
}

// Moves one trophy at a time, up or down, and ends on the target; equal ends mean no step. The
// step is a reference and grows by 1 ms per trophy, so the count slows down: from 5 ms, 20
// trophies take waits of 290 ms in all.
engine::Routine OnlineLeagueMenu::Count(int from, int to, float& step, bool moveBar) {
  const int dir = to >= from ? 1 : -1;
  for (int v = from; v != to;) {
    v += dir;
    ShowTrophies(v, moveBar);
    co_await engine::WaitSeconds(step);
    step += 0.001f;
  }
}

engine::Routine OnlineLeagueMenu::ReturnAnimation() {
  const OnlineLeagueManager* m = OnlineLeagueManager::p();
  if (!m) co_return;
  SetParticlesShown(false);
  const int before = beforeTrophy();
  const int n = Zandrel::GameNetwork::GetTrophy();
  const OnlineLeagueManager::OnlineLeague from = m->GetLeagueByTrohpy(before);
  SetLeagueData(from);
  ShowTrophies(before, true);
  if (engine::Object* viewer = myProfile.get()) MenuHooks::SetAvatar(*viewer, Zandrel::GameNetwork::GetAvatar());
  if (n == before) co_return;
  co_await engine::WaitSeconds(2.0);
  PlayOn(trohpyIndicator.get(), "GrowTrophyIndicator");
  co_await engine::WaitSeconds(0.3);
  float step = 0.005f;
  if (n > before) {
    // The first count stops at the league's end. Going from 80 to 130 with an end of 100, it runs
    // to 100, the page turns, and the second count runs from 100 to 130.
    co_await Count(before, std::min(from.endTrohpy, n), step);
    if (n > from.endTrohpy) {
      PlayOn(rootView.get(), "GotoNextLeague");
      co_await engine::WaitSeconds(0.5);
      const OnlineLeagueManager::OnlineLeague to = m->GetLeagueByTrohpy(n);
      SetLeagueData(to);
      co_await engine::WaitSeconds(2.0);
      for (const auto& p : particles)
        if (p) p->Stop();
      if (auto* bar = trophyProgress.get()) bar->Set(0.0f);
      ShowTrophies(from.endTrohpy, false);
      co_await engine::WaitSeconds(2.0);
      step = 0.005f;
      // Starts at the new league's own start, so a jump across several leagues skips those
      // between: from 80 to 350 the label goes from 100 to 300 and on to 350.
      co_await Count(to.startTrophy, n, step);
    }
  } else {
    // The way down mirrors this: from 110 to 90 with a start of 100, it counts to 100, turns back
    // a league and goes on to 90.
    co_await Count(before, std::max(from.startTrophy, n), step);
    if (n <= from.startTrophy) {
      if (n >= 1) {
        PlayOn(rootView.get(), "GotoPrevLeague");
        co_await engine::WaitSeconds(0.5);
        if (auto* bar = trophyProgress.get()) bar->Set(static_cast<float>(from.endTrohpy));
        ShowTrophies(from.startTrophy, false);
        const OnlineLeagueManager::OnlineLeague to = m->GetLeagueByTrohpy(n);
        SetLeagueData(to);
        co_await engine::WaitSeconds(0.7);
        step = 0.005f;
        co_await Count(to.endTrohpy, n, step);
      } else {
        step = 0.005f;
        if (auto* bar = trophyProgress.get()) bar->Set(0.0f);
        ShowTrophies(0, false);
        // At 0 there is nothing left to count; below 0 only the label moves and the bar stays
        // empty.
        co_await Count(0, n, step, false);
      }
    }
  }
  PlayOn(trohpyIndicator.get(), "SmallTrophyIndicator");
  co_await engine::WaitSeconds(0.2);
  // The daily mission is tried only if no level-up was shown, so the two don't open together.
  if (!MenuHooks::ShowLevelUpIfNeed()) MenuHooks::ShowDailyMissionIfNeed();
}

// Extends the page's own table. Buttons name these entries as strings, so a renamed entry is not
// caught by the compiler.
const engine::MethodTable& OnlineLeagueMenu::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Page::methods())
          .Add("StartGame", &OnlineLeagueMenu::StartGameHandler)
          .Add("ShowUpgradeCar", &OnlineLeagueMenu::ShowUpgradeCar)
          .Add("ShowLeaderboard", &OnlineLeagueMenu::ShowLeaderboard);
  return table;
}

}  // namespace frontend
