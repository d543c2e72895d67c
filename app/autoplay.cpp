/*
 * Plays the game by script: each step is a coroutine that acts on the menus and races, then
 * suspends until the game state it wants has come about. Tick, called once a frame, starts a step,
 * polls the shared AutoplayRun for its report and moves on, or ends the run at the step's
 * time-out. Install fills that same AutoplayRun from two hooks, race results and scene loads,
 * while a component that outlives scene changes hosts the coroutines and presses on after results.
 * Steps must be registered before names are chosen and an Autoplay is built, and Install must come
 * before the first Tick. A step that cannot go on stores the reason in waitingFor and waits
 * forever, so the time-out reports it.
 */
#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/login_flow.h"
#include "backend/velmo_server.h"
#include "campaign/daily_reward_page.h"
#include "campaign/dialogue_menu.h"
#include "campaign/level_detail_menu.h"
#include "campaign/mission_manager.h"
#include "campaign/story_menu.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "frontend/first_menu.h"
#include "frontend/match_online_menu.h"
#include "frontend/menu_manager.h"
#include "frontend/online_league_manager.h"
#include "frontend/result_page.h"
#include "frontend/result_pages.h"
#include "garage/car_shop_menu.h"
#include "garage/car_upgrade.h"
#include "garage/service_car_page.h"
#include "garage/upgrade_menu.h"
#include "network/game_network.h"
#include "network/online_timer.h"
#include "race/offline_game_manager.h"
#include "race/online_game_manager.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/loading_manager.h"
#include "ui/page.h"
#include "ui/tutorial_window.h"

namespace korvask::app {

namespace {

using Zandrel::GameNetwork;
using Type = race::GameProperty::GameType;

// Seconds a shown result stays before the autoplay presses on, as a player reading it would.
constexpr double kReadResult = 3.0;

// The list is built on first use, so a registration works however early it runs. Autoplay keeps
// pointers to its elements, and a later push_back may move them.
std::vector<AutoplayStep>& Registry() {
  static std::vector<AutoplayStep> steps;
  return steps;
}

// The endl flushes each line at once, so a reader of the piped output sees a step's report even if
// the program dies in the next step.
void Line(const std::string& step, const std::string& text) {
  std::cout << "korvask: autoplay: " << step << ": " << text << std::endl;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

std::string Seconds2(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", s);
  return text;
}

std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name; }

// A missing loading manager counts as not loading.
bool Loading() {
  const ui::LoadingManager* l = ui::LoadingManager::instance();
  return l && l->loading;
}

// A true result also means MenuManager::p() is not null, and many wait conditions below
// dereference it right after this call, so InMenu() has to stand first in them.
bool InMenu() {
  return ActiveScene() == "Menu" && frontend::MenuManager::p() && frontend::MenuManager::dataLoaded() && !Loading();
}

std::string Place(const race::RaceResult& r) { return "place " + std::to_string(r.place); }

// The player's hands while the autoplay runs: the AI drives every race, and a shown result is
// followed, after a while, where its page's button leads.
// A player without a car is in the car shop: the car on show first (the cheapest) is bought
// with coins when they pay for it, else with gems; once the shop shows again, on to "Menu".
void ShopForFirstCar(AutoplayRun& run) {
  garage::CarShopMenu* shop = garage::CarShopMenu::p();
  if (ActiveScene() != "AutoShow" || Loading() || !shop || !shop->visible || !shop->currentCar) return;
  // With a car already owned the shop is only left again; this is also the way out after the
  // purchase below, on a later frame.
  if (!shop->myCarsData.empty()) return shop->Back();
  // The index comes from the shop's own state, so it is checked against the list before use; out
  // of range means another try next frame.
  if (shop->shopCarIndex < 0 || shop->shopCarIndex >= static_cast<int>(shop->availabeCarItems.size())) return;
  const auto& car = shop->availabeCarItems[static_cast<size_t>(shop->shopCarIndex)];
  const bool coins = car.CanBuyCoin();
  // Noted for FirstSceneStep's report, and read before the purchase because car is a reference
  // into the shop's own list.
  run.firstCar = car.codeName + " for " +
                 (coins ? std::to_string(car.cost.coin) + " coins" : std::to_string(car.cost.gold) + " gems");
  coins ? shop->BuyCoin() : shop->BuyGold();
}

// Sits on an object kept across scene loads, so it serves two ends: the step routines are started
// on it and survive the change from menu to race, and its Update does the work that no single step
// owns.
class AutoplayPlayer : public engine::Component {
 public:
  AutoplayRun* run = nullptr;
  // How many entries of run->results have been handled; a larger list means a new result.
  size_t resultsSeen = 0;
  // Time the pending result was noticed; negative means none is pending.
  double resultAt = -1.0;
  Type resultMode = Type::offlineRace;
  std::string resultScene;

  void Update() override {
    auto& gp = race::UniversalGameMnager::_gameProperty();
    // Repeated every frame because each race start can replace the whole game property and with it
    // this flag.
    if (gp && !gp->aiDrivesPlayer) gp->aiDrivesPlayer = true;
    if (!run) return;
    ShopForFirstCar(*run);
    // Only the newest result matters: a second one arriving within the reading time replaces the
    // first and starts the wait afresh.
    if (run->results.size() > resultsSeen) {
      resultsSeen = run->results.size();
      // Unscaled time keeps the wait running when the game's time scale is slowed or stopped.
      resultAt = engine::Time::unscaledTimeAsDouble();
      resultMode = run->results.back().mode;
      resultScene = ActiveScene();
    }
    // A result noticed at 100.0 is acted on in the first frame at or after 103.0.
    if (resultAt < 0 || engine::Time::unscaledTimeAsDouble() - resultAt < kReadResult) return;
    // Cleared before the scene check, so one result leads to at most one scene load, even when the
    // check below gives up.
    resultAt = -1.0;
    if (ActiveScene() != resultScene || Loading()) return;  // the page went on by itself
    // In "AutoShow" ShopForFirstCar takes over and buys the first car or leaves the shop.
    ui::LoadingManager::LoadScene(resultMode == Type::tutorial ? "AutoShow" : "Menu");
  }
};

// --- the steps ---

engine::Routine LoginStep(AutoplayRun& run) {
  run.waitingFor = "a login";
  AutoplayRun* r = &run;
  // Having logged in once is not enough: the connection must also be up now, since the account
  // figures are read right after the wait.
  const auto loggedIn = [r] {
    return r->login->LoggedInOnce() && GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Connected;
  };
  co_await engine::WaitUntil(loggedIn);
  std::ostringstream saw;
  // The wording follows whether a token existed before the first connect, not anything the login
  // itself reported.
  saw << (run.hadLoginToken ? "logged in with the stored token as account " : "registered the new account ")
      << GameNetwork::GetAccountId() << "; coins " << GameNetwork::GetCoins() << ", gems " << GameNetwork::GetGems()
      << ", level " << GameNetwork::GetLevel();
  run.saw = saw.str();
}

// Tells the start-up path from the recorded scene loads, then waits along it: "2" means the
// tutorial race and then the car shop, "AutoShow" the car shop alone, "Menu" neither. The racing
// and shopping are done by AutoplayPlayer meanwhile; this step only watches.
engine::Routine FirstSceneStep(AutoplayRun& run) {
  run.waitingFor = "the first scene after \"Login\"";
  AutoplayRun* r = &run;
  // Looks through the recorded scenes rather than at the active one, so a scene that was loaded
  // before this step began, or has been left since, still counts.
  const auto chosen = [r] {
    for (const auto& s : r->scenes)
      if (s == "Menu" || s == "2" || s == "AutoShow") return true;
    return false;
  };
  co_await engine::WaitUntil(chosen);
  std::string first;
  // The earliest match decides: with "Login", "2", "AutoShow" recorded, first is "2".
  for (const auto& s : run.scenes)
    if (s == "Menu" || s == "2" || s == "AutoShow") {
      first = s;
      break;
    }
  std::string saw = "first scene \"" + first + "\"";
  if (first == "2") {
    run.waitingFor = "the end of the tutorial race";
    // Filters by mode, and a tutorial result that is already in the list ends the wait at once.
    const auto ended = [r] {
      for (const auto& res : r->results)
        if (res.mode == Type::tutorial) return true;
      return false;
    };
    co_await engine::WaitUntil(ended);
    for (const auto& res : run.results)
      if (res.mode == Type::tutorial) {
        saw += " (the tutorial race, driven by the AI: " + std::string(res.win ? "won" : "lost") + " in " +
               Seconds(res.playerTime) + ", graphics \"" + res.graphicLvl + "\")";
        break;
      }
  }
  // Both "2" and "AutoShow" lead through the car shop, so they share this wait for the menu.
  if (first != "Menu") {
    run.waitingFor = "the first car from the car shop of \"AutoShow\", then \"Menu\"";
    const auto menu = [] { return InMenu(); };
    co_await engine::WaitUntil(menu);
    // firstCar stays empty when the shop was left without a purchase, as with a player who already
    // owned a car.
    saw += ", then the car shop of \"AutoShow\" sold the first car " +
           (run.firstCar.empty() ? std::string("(none)") : run.firstCar) + ", then \"Menu\"";
  } else {
    saw += " (tutorial and first car done before)";
  }
  run.saw = saw;
}

engine::Routine MenuStep(AutoplayRun& run) {
  run.waitingFor = "the menu with the player's cars";
  // The menu can be up before a car is on show, and the report names that car, so both are
  // awaited.
  const auto shown = [] { return InMenu() && frontend::MenuManager::p()->currentCar; };
  co_await engine::WaitUntil(shown);
  const frontend::MenuManager* m = frontend::MenuManager::p();
  std::ostringstream saw;
  saw << m->myCarsData.size() << (m->myCarsData.size() == 1 ? " car" : " cars") << " (";
  for (size_t i = 0; i < m->myCarsData.size(); ++i)
    saw << (i ? ", " : "") << frontend::MenuManager::CodeName(m->myCarsData[i]);
  saw << "), showing " << frontend::MenuManager::currentCarCodeName() << "; coins " << GameNetwork::GetCoins()
      << ", fuel " << garage::ServiceCarPage::GetFuel();
  run.saw = saw.str();
}

// Today's daily reward, claimed on the calendar page the hub's start-up popups open (or the hub
// itself when another popup came first); done once the page has gone back to the hub.
engine::Routine DailyRewardStep(AutoplayRun& run) {
  run.waitingFor = "the hub's start-up popups";
  // The popups must have run their course first; one opening later would cover the page this step
  // works on.
  const auto chained = [] {
    const frontend::FirstMenu* h = frontend::FirstMenu::p();
    return InMenu() && h && h->popupChainDone;
  };
  co_await engine::WaitUntil(chained);
  frontend::FirstMenu* hub = frontend::FirstMenu::p();
  campaign::DailyRewardPage* page = campaign::DailyRewardPage::p();
  if (!page) {
    run.waitingFor = "the daily reward page (the menu has none)";
    // This condition never holds: it parks the routine so that Tick's time-out ends the step and
    // prints the waitingFor set above. The later steps refuse in the same way, and no code after
    // such a wait is reached.
    const auto never = [] { return false; };
    co_await engine::WaitUntil(never);
  }
  // An earlier claim on the same day counts as a pass, so the autoplay can be run again without
  // failing here.
  if (page->HasClaimedToday()) {
    run.saw = "already claimed today (day " + std::to_string(page->GetTodayRewardItem().dayNumber) + ")";
    co_return;
  }
  const bool byPopup = hub->lastPopup == frontend::FirstMenu::Popup::DailyReward;
  // The calendar is already open when the popup chain brought it up; otherwise the hub is hidden
  // and passed to Show as the page to come from.
  if (!page->visible) {
    hub->Hide();
    page->Show(hub);
  }
  page->LoadData();
  // Stays -1 when no day is marked as today; ClaimDay then gets -1, and its refusal is what fails
  // the step below.
  int index = -1;
  for (size_t i = 0; i < page->dailyRewards.size(); ++i)
    if (page->dailyRewards[i].isToday) index = static_cast<int>(i);
  // Both balances are taken before the claim, so the report can show what it changed.
  const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();
  const int day = index >= 0 ? page->dailyRewards[static_cast<size_t>(index)].dayNumber : 0;
  if (!page->ClaimDay(index)) {
    run.waitingFor = "a claimable day on the daily reward page";
    const auto never = [] { return false; };
    co_await engine::WaitUntil(never);
  }
  run.waitingFor = "the hub after the daily reward";
  // The claim is finished only when the page has handed control back to the hub, and the next
  // steps start from there.
  const auto back = [hub] { return ui::Page::currentPage() == hub; };
  co_await engine::WaitUntil(back);
  std::ostringstream saw;
  saw << "day " << day << " of " << page->dailyRewards.size() << " claimed from "
      << (byPopup ? "the hub's start-up popup" : "the hub") << "; coins " << coins << " -> " << GameNetwork::GetCoins()
      << ", gems " << gems << " -> " << GameNetwork::GetGems();
  run.saw = saw.str();
}

// A story race started from the menu as a campaign level page starts it, raced by the AI; ends
// back in the menu. Its result is the last of run.results.
engine::Routine StoryRace(AutoplayRun& run) {
  run.waitingFor = "the menu";
  // The car data is part of the condition because it is dereferenced below to fill myCarData.
  const auto menu = [] { return InMenu() && frontend::MenuManager::p()->GetCurrentCarData(); };
  co_await engine::WaitUntil(menu);
  // The fuel is paid before anything is set up, so a refusal leaves the shared race state
  // untouched.
  if (!race::RaceHooks::DecreaseFuel(1)) {
    run.waitingFor = "fuel for a story race (the tank is empty)";
    const auto never = [] { return false; };
    co_await engine::WaitUntil(never);
  }
  // Built from defaults and then assigned whole, so nothing from an earlier race is left in the
  // shared property.
  race::GameProperty gp;
  gp.type = Type::offlineRace;
  gp.chapter = 0;
  gp.level = 0;
  gp.levelIndex = 0;
  gp.targetLaps = 1;
  gp.others = std::vector<race::OtherPlayer>{{"tondar", R"({"name":"tondar"})"}};
  gp.aiDrivesPlayer = true;
  // From here to the scene load the shared state of the race and of the return to the menu is
  // filled in; it has to be complete before LoadScene.
  race::UniversalGameMnager::_gameProperty() = gp;
  // Cleared explicitly, so a tutorial raced earlier in the run cannot make this race count as one.
  race::UniversalGameMnager::_isTutorial() = false;
  race::OfflineGameManager::myCarData() = *frontend::MenuManager::p()->GetCurrentCarData();
  frontend::FirstMenu::returninFromGame() = true;
  frontend::FirstMenu::returnPage() = "ShowStory";
  // Taken before the load, so the wait below ends on this race's result and not on an older one.
  const size_t before = run.results.size();
  ui::LoadingManager::LoadScene("City-logic");
  run.waitingFor = "the story race's result";
  AutoplayRun* r = &run;
  const auto ended = [r, before] { return r->results.size() > before; };
  co_await engine::WaitUntil(ended);
  run.waitingFor = "the menu after the story race";
  // The way back comes from AutoplayPlayer, which loads "Menu" after the reading time unless the
  // result page has left by itself.
  const auto back = [] { return InMenu(); };
  co_await engine::WaitUntil(back);
}

engine::Routine StoryStep(AutoplayRun& run) {
  // Read before StoryRace, which takes one fuel; read after it, the change would not show.
  const int fuelBefore = garage::ServiceCarPage::GetFuel();
  // If StoryRace parks on a missing condition this step never resumes, and the time-out names what
  // StoryRace was waiting for.
  co_await StoryRace(run);
  const race::RaceResult result = run.results.back();
  std::ostringstream saw;
  saw << "\"City-logic\" against one AI car, the player's car driven by the AI: " << Place(result) << " ("
      << (result.win ? "won" : "lost") << ") in " << Seconds(result.playerTime) << "; fuel " << fuelBefore << " -> "
      << garage::ServiceCarPage::GetFuel() << "; back in \"Menu\"";
  run.saw = saw.str();
}

// The result page of a story race (the last one of this run, else one raced now).
engine::Routine ResultStep(AutoplayRun& run) {
  // The loop does not stop at a match, so the last story race wins: for the modes tutorial,
  // offlineRace, offlineRace the index is 2. It stays empty when none was raced, for example when
  // "result" is chosen without "story".
  std::optional<size_t> index;
  for (size_t i = 0; i < run.results.size(); ++i)
    if (run.results[i].mode == Type::offlineRace) index = i;
  if (!index) {
    co_await StoryRace(run);
    index = run.results.size() - 1;
  }
  // The same index fits both lists because the showResult hook appends one entry to each for every
  // result.
  const AutoplayRun::Granted g = run.granted[*index];
  if (!g.page) {
    run.waitingFor = "a result page after the story race (none opened)";
    const auto never = [] { return false; };
    co_await engine::WaitUntil(never);
  }
  std::ostringstream saw;
  saw << "the story race's result page granted " << g.coins << " coins and " << g.xp << " XP (coins "
      << g.coinsBefore << " -> " << g.coinsAfter << ")";
  run.saw = saw.str();
}

// The campaign's road: the hub's story page, the first open level started from its page for
// one fuel (its opening dialogue skipped), raced by the AI, and the stars stored after it.
engine::Routine CampaignStep(AutoplayRun& run) {
  run.waitingFor = "the hub with the story page";
  // Each pointer used after the wait is tested here: the hub, its story page and the car for the
  // race.
  const auto hub = [] {
    const frontend::FirstMenu* h = frontend::FirstMenu::p();
    return InMenu() && h && h->storyMenu && h->popupChainDone && frontend::MenuManager::p()->GetCurrentCarData();
  };
  co_await engine::WaitUntil(hub);
  // The page is opened by message name, so renaming the hub's handler would break this without a
  // compile error.
  frontend::FirstMenu::p()->gameObject().SendMessage("ShowStory");
  campaign::StoryMenu* story = campaign::StoryMenu::p();
  run.waitingFor = "an open level on the story map";
  // story is tested inside the condition too, so a missing page ends in the time-out rather than
  // in a null access.
  const auto laidOut = [story] { return story && story->visible && story->canOpenGame && !story->mapItems.empty(); };
  co_await engine::WaitUntil(laidOut);
  std::string level;
  for (const auto& node : story->mapItems)
    if (node && node->isUnlock && level.empty()) level = node->codeName;
  const int fuelBefore = garage::ServiceCarPage::GetFuel();
  story->ShowLevel(level);
  campaign::LevelDetailMenu* page = story->levelDetail.get();
  if (!page || !page->gl) {
    run.waitingFor = "the page of level " + level + " (it did not open)";
    const auto never = [] { return false; };
    co_await engine::WaitUntil(never);
  }
  const int chapter = page->chapter;  // the page goes with the menu scene
  // The key is built while the page still exists and used twice, to read the stored stars before
  // and after the race.
  const std::string key = campaign::MissionManager::MissionSet::Key(chapter, page->level);
  const std::string before = GameNetwork::GetString(key, "");
  const size_t results = run.results.size();
  page->StartGame();
  run.waitingFor = "the race of level " + level;
  // This condition also acts: each poll skips a dialogue that is playing and not yet being
  // skipped, since the race would otherwise wait behind it. Leaving "Menu" counts as the start of
  // the race.
  const auto racing = [] {
    if (campaign::DialogueMenu* d = campaign::DialogueMenu::p(); d && d->playing && !d->skipFlag) d->Skip();
    return ActiveScene() != "Menu";
  };
  co_await engine::WaitUntil(racing);
  AutoplayRun* r = &run;
  // The count was taken before StartGame, so any later result ends the wait.
  const auto ended = [r, results] { return r->results.size() > results; };
  co_await engine::WaitUntil(ended);
  run.waitingFor = "the menu after the level's race";
  const auto back = [] { return InMenu(); };
  co_await engine::WaitUntil(back);
  const race::RaceResult result = run.results.back();
  std::ostringstream saw;
  saw << "level " << level << " of chapter " << chapter << " from the story page: " << Place(result)
      << "; fuel " << fuelBefore << " -> " << garage::ServiceCarPage::GetFuel() << "; stars \"" << before << "\" -> \""
      << GameNetwork::GetString(key, "") << "\"";
  run.saw = saw.str();
}

// A garage upgrade from the hub: the upgrade page on the shown car, the first engine level the
// player can pay for in coins that comes by delivery (else the first one paid for, installed at
// once), its delivery skipped with gems, installed, and the XP it grants.
engine::Routine UpgradeStep(AutoplayRun& run) {
  run.waitingFor = "the hub with the upgrade page";
  const auto menu = [] {
    const frontend::FirstMenu* h = frontend::FirstMenu::p();
    return InMenu() && h && h->popupChainDone && frontend::MenuManager::p()->GetCurrentCarData();
  };
  co_await engine::WaitUntil(menu);
  frontend::FirstMenu* hub = frontend::FirstMenu::p();
  garage::UpgradeMenu* page = garage::UpgradeMenu::p();
  const std::string shown = frontend::MenuManager::currentCarCodeName();
  // Loaded by code name from storage; the page works on this record, and without it the step
  // cannot go on.
  const auto record = garage::CarData::LoadPlayerCar(shown);
  if (!page || !hub->upgradeMenu || !record) {
    run.waitingFor = "the upgrade page of \"" + shown + "\" (" + (record ? "the hub has none" : "no car record") + ")";
    const auto never = [] { return false; };
    co_await engine::WaitUntil(never);
  }
  // A hint window over the hub is read and closed first, as a player would.
  for (ui::TutorialWindowBase* w : engine::Object::FindObjectsOfType<ui::TutorialWindowBase>())
    if (w->isActive) w->Hide(false);
  // The record is handed over before the page is shown, and the wait below checks that the page
  // has its car.
  page->SetCarRecord(record);
  // With the hub in front its own method opens the page; otherwise whatever page is in front is
  // hidden and the hub's part is done by hand.
  if (hub->isActive && hub->visible) {
    hub->ShowUpgrade();
  } else {  // a page the return from the league left in front
    if (ui::Page* front = ui::Page::currentPage(); front && front != hub && front != page) front->Hide();
    hub->isActive = false;
    hub->Hide();
    page->Show(hub);
  }
  // The reference is tested on each poll, so the wait conditions cope with a page that has gone.
  engine::Ref<garage::UpgradeMenu> ref(page);
  run.waitingFor = "the upgrade page with its car";
  const auto ready = [ref] { return ref && ref->visible && ref->car; };
  co_await engine::WaitUntil(ready);
  const int g = garage::UpgradeMenu::GroupOf("engine");
  garage::UpgradeItemGroup& group = page->car->Group(static_cast<garage::UpgradeGroupId>(g));
  const int installedBefore = group.selectedIndex;
  const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();
  int chosen = -1, firstAffordable = -1;
  // Looks above the installed level for the first affordable one with a delivery time and
  // remembers the first affordable one of any kind. With level 1 installed and 500 coins, level 2
  // at 300 without delivery and level 3 at 400 with one give firstAffordable 2 and chosen 3.
  for (int i = installedBefore + 1; i < group.count() && chosen < 0; ++i) {
    const garage::UpgradeItem& item = group.items[static_cast<size_t>(i)];
    // A level that is too dear is passed over and does not end the search, since a later one may
    // cost less.
    if (item.cost.GetCoin() > coins) continue;
    if (firstAffordable < 0) firstAffordable = i;
    if (item.cost.deliverTime.TotalSecondes() > 0) chosen = i;
  }
  const bool delivered = chosen >= 0;
  if (!delivered) chosen = firstAffordable;
  if (chosen < 0) {
    run.waitingFor = "an engine level above " + std::to_string(installedBefore) + " for " + std::to_string(coins) +
                     " coins (none is that cheap)";
    const auto never = [] { return false; };
    co_await engine::WaitUntil(never);
  }
  const std::string level = std::to_string(chosen);
  const std::string car = page->CurrentCodeName();
  // XP and player level are noted before the purchase, because their change is the sign that the
  // installation was rewarded.
  const int xp = GameNetwork::GetExperience(), playerLevel = GameNetwork::GetLevel();
  page->BuyWithCoin(g, level);
  // The price is measured as the drop in the balance, not taken from the item, so it shows what
  // was really paid.
  const int64_t coinsPaid = coins - GameNetwork::GetCoins();
  const bool onItsWay = delivered && GameNetwork::HasTimer(page->GetTimerName("engine", chosen));
  // A purchase counts as refused only if no coins went and its effect is missing too: no delivery
  // timer, or the level not selected. A level costing 0 coins thus still passes when its effect is
  // there.
  if (coinsPaid <= 0 && !(delivered ? onItsWay : group.selectedIndex == chosen)) {
    const auto running = garage::UpgradeMenu::GetRunningUpgradeTimer();
    run.waitingFor = "a coin purchase of engine level " + level + " (refused with " + std::to_string(coins) +
                     " coins" + (running ? "; another delivery under way: " + running->key : std::string()) + ")";
    const auto never = [] { return false; };
    co_await engine::WaitUntil(never);
  }
  // Only a level with a delivery has waiting time to buy off; the other kind is installed by the
  // purchase itself.
  if (delivered) page->BuyTimeWithGold(g, level);
  const int64_t gemsPaid = gems - GameNetwork::GetGems();
  run.waitingFor = "engine level " + level + " installed and its XP";
  // Shared, because the wait condition is a copyable lambda: its copies and the report below must
  // write to and read the same text.
  auto closed = std::make_shared<std::string>();
  const auto installed = [r = &run, ref, g, chosen, xp, playerLevel, level, closed] {
    // A window that opened over the menus (a delivery's news, a hint) is read and closed.
    if (!ui::Page::backWork())
      for (ui::TutorialWindowBase* w : engine::Object::FindObjectsOfType<ui::TutorialWindowBase>())
        if (w->isActive) {
          *closed += (closed->empty() ? "" : ", ") + ("\"" + w->gameObject().name() + "\"");
          w->Hide(false);
        }
    if (!ref || !ref->car) return false;
    const int now = ref->car->Group(static_cast<garage::UpgradeGroupId>(g)).selectedIndex;
    // Rewritten on every poll, so a time-out shows how far the installation got and whether a
    // window was holding the menus.
    r->waitingFor = "engine level " + level + " installed and its XP (installed " + std::to_string(now) + ", XP " +
                    std::to_string(GameNetwork::GetExperience()) +
                    (ui::Page::backWork() ? "" : ", a window holds the menus") + ")";
    // The player level is compared as well, since a level-up could leave the XP figure where it
    // was.
    return now == chosen && (GameNetwork::GetExperience() != xp || GameNetwork::GetLevel() != playerLevel);
  };
  co_await engine::WaitUntil(installed);
  const int xpAfter = GameNetwork::GetExperience();
  // Loads the car again by name instead of trusting the page's copy, to report what was really
  // stored; -1 stands for no record or no engine entry.
  const int stored = [&car] {
    const auto saved = garage::CarData::LoadPlayerCar(car);
    return saved ? saved->GetInteger("engine", -1) : -1;
  }();
  ref->Back();
  run.waitingFor = "the hub after the upgrade page";
  const auto back = [] { return InMenu() && frontend::FirstMenu::p() && frontend::FirstMenu::p()->visible; };
  co_await engine::WaitUntil(back);
  std::ostringstream saw;
  // The later balance is worked out as coins - coinsPaid, so changes after the purchase do not
  // distort it: 500 with 300 paid prints 500 -> 200.
  saw << "the upgrade page of " << car << ": engine level " << level << " bought for " << coinsPaid << " coins (coins "
      << coins << " -> " << coins - coinsPaid << "), ";
  if (delivered)
    saw << "its delivery skipped for " << gemsPaid << " gems (gems " << gems << " -> " << gems - gemsPaid << ")";
  else
    saw << "installed at once (no level the coins paid for had a delivery)";
  saw << " and installed, stored as " << stored << "; XP " << xp << " -> " << xpAfter
      << (closed->empty() ? std::string() : "; closed the window " + *closed) << "; back in the hub";
  run.saw = saw.str();
}

// A league race from the hub: the league page (as the game-mode page opens it), the match
// request for one fuel, the matched screen and its track draw, the race against the matched
// player (or the server's bot when none came), its result and the way back to the menu.
engine::Routine LeagueStep(AutoplayRun& run) {
  run.waitingFor = "the menu";
  const auto menu = [] {
    return InMenu() && frontend::MenuManager::p()->GetCurrentCarData() && frontend::FirstMenu::p() &&
           frontend::FirstMenu::p()->popupChainDone;
  };
  co_await engine::WaitUntil(menu);
  auto* league = engine::Object::FindObjectOfType<frontend::OnlineLeagueMenu>();
  frontend::MatchOnlineMenu* match = frontend::MatchOnlineMenu::p();
  if (!league || !match) {
    run.waitingFor = "a league page in the menu (none is there)";
    const auto never = [] { return false; };
    co_await engine::WaitUntil(never);
  }
  // The player's first profile, which the league page asks for before the first race.
  const bool submitted = GameNetwork::GetBoolean("FirstSubmit", false);
  if (!submitted) GameNetwork::SetBoolean("FirstSubmit", true);
  // From whatever page the hub's return from a race left in front.
  frontend::FirstMenu* hub = frontend::FirstMenu::p();
  // Marked inactive and hidden, so that the league page is the one in front whichever page was
  // open before.
  hub->isActive = false;
  if (ui::Page* front = ui::Page::currentPage(); front && front != hub) front->Hide();
  hub->Hide();
  league->Show(hub);
  // An empty tank: one fuel for gems, at the fuel page's price.
  std::string bought;
  if (garage::ServiceCarPage::GetFuel() < 1) {
    const float price = GameNetwork::RemoteKeyValueInt("OneFuelGem");
    // The price is a remote float: not finite becomes 0, which means no purchase, and the clamp
    // keeps the cast within int. 2.9 becomes 2, a negative price 0.
    const int gems = std::isfinite(price) ? static_cast<int>(std::clamp(price, 0.0f, 1e6f)) : 0;
    // Fuel is added only after UseGems has confirmed the payment.
    if (gems > 0 && GameNetwork::HasGems(gems) && GameNetwork::UseGems(gems)) {
      garage::ServiceCarPage::IncreaseFuel(1);
      bought = ", one bought for " + std::to_string(gems) + " gems first";
    }
  }
  // Read after a possible purchase, so the report shows the cost of the race alone; the bought
  // fuel is mentioned separately.
  const int fuelBefore = garage::ServiceCarPage::GetFuel();
  const int trophiesBefore = GameNetwork::GetTrophy();
  const size_t before = run.results.size();
  // The clock starts before the request is sent, so the reported waiting time includes sending it.
  const auto asked = std::chrono::steady_clock::now();
  if (!league->StartGame()) {
    run.waitingFor = "the league page to send a match request (refused: no fuel or no car)";
    const auto never = [] { return false; };
    co_await engine::WaitUntil(never);
  }
  run.waitingFor = "a match (the request was sent)";
  engine::Ref<frontend::MatchOnlineMenu> screen(match);
  // Ends on either outcome, a match or the failure page, so a failed request is reported at once
  // by the branch below rather than as a match still awaited.
  const auto matched = [screen, league] {
    const frontend::MatchOnlineMenu* m = screen.get();
    return (m && m->matched) || (league->pageOnlineMatchFailed && league->pageOnlineMatchFailed->visible);
  };
  co_await engine::WaitUntil(matched);
  if (!screen || !screen->matched) {
    run.waitingFor = "a match (the request failed; fuel " + std::to_string(garage::ServiceCarPage::GetFuel()) + ")";
    const auto never = [] { return false; };
    co_await engine::WaitUntil(never);
  }
  const double waitedForMatch = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  // What the report needs from the match screen is copied now, because the race's scene load comes
  // next and the screen belongs to the menu.
  const bool bot = screen->opponentIsBot;
  const std::string me = GameNetwork::GetNickname();
  const std::string opponent = screen->opponentName ? screen->opponentName->text : std::string();
  const frontend::OnlineTrack track = screen->track;
  run.waitingFor = "the league race's result (on \"" + track.scene + "\")";
  AutoplayRun* r = &run;
  float start = -1.0f;  // the agreed start on the session clock
  // Lets the condition below, which captures by value, write to the local; the local lives in the
  // coroutine's frame and so outlasts the wait.
  float* startAt = &start;
  const auto ended = [r, before, startAt] {
    // Copied on each poll while the race runs, as the manager may be gone once the result is
    // there. If no poll sees a running race, start stays -1 and the report says "never started".
    if (const race::OnlineGameManager* m = race::OnlineGameManager::p(); m && m->isGameRunning)
      *startAt = m->fixedStartTime;
    for (size_t i = before; i < r->results.size(); ++i)
      if (r->results[i].mode == Type::onlineLeague) return true;
    return false;
  };
  co_await engine::WaitUntil(ended);
  // The search needs no bound: the wait above ended only because such a result exists at or after
  // before.
  size_t index = before;
  while (run.results[index].mode != Type::onlineLeague) ++index;
  const race::RaceResult result = run.results[index];
  // Two racers: the other takes the place the player did not.
  const bool first = result.place == 1;
  const std::string places = "1 \"" + (first ? me : opponent) + "\", 2 \"" + (first ? opponent : me) + "\"";
  run.waitingFor = "the menu after the league race";
  const auto back = [] { return InMenu(); };
  co_await engine::WaitUntil(back);
  std::ostringstream saw;
  saw << "matched with " << (bot ? "the bot \"" : "the player \"") << opponent << "\" after "
      << Seconds(waitedForMatch) << "; track \"" << track.scene << "\" layout " << track.levelIndex << ", "
      << track.targetLaps << (track.targetLaps == 1 ? " lap" : " laps") << "; "
      << (start < 0 ? std::string("never started") : "started at session time " + Seconds2(start)) << "; "
      << Place(result) << " ("
      << (result.win ? "won" : "lost") << ") in " << Seconds(result.playerTime) << "; places: " << places
      << "; trophies " << trophiesBefore << " -> " << GameNetwork::GetTrophy() << ", fuel " << fuelBefore << " -> "
      << garage::ServiceCarPage::GetFuel() << bought << (submitted ? "" : ", first profile submitted")
      << "; back in \"Menu\"";
  run.saw = saw.str();
}

}  // namespace

void RegisterAutoplayStep(AutoplayStep step) { Registry().push_back(std::move(step)); }
const std::vector<AutoplayStep>& AutoplaySteps() { return Registry(); }

// The order here is the order of a run without a list. "result" follows "story" so that it can use
// that race instead of starting its own. A registry that already holds a step makes the call do
// nothing, so calling it twice adds no duplicates.
void RegisterAutoplaySteps() {
  if (!Registry().empty()) return;
  RegisterAutoplayStep({"login", "start-up (logo, the one-time copy) and the login", 120, LoginStep});
  RegisterAutoplayStep(
      {"first-scene", "the first scene: on a new account the tutorial race, then the first car", 300, FirstSceneStep});
  RegisterAutoplayStep({"menu", "the menu with the player's car list", 120, MenuStep});
  RegisterAutoplayStep({"daily-reward", "today's daily reward claimed from the hub, and the balance it changed", 120,
                        DailyRewardStep});
  RegisterAutoplayStep({"story", "a story race for one fuel, the player's car driven by the AI", 300, StoryStep});
  RegisterAutoplayStep({"result", "the story race's result page and the coins it granted", 300, ResultStep});
  RegisterAutoplayStep({"campaign", "the first open level of the story map for one fuel, and its stars", 300, CampaignStep});
  RegisterAutoplayStep(
      {"league", "a league race for one fuel against another player on the backend, else its bot", 480, LeagueStep});
  RegisterAutoplayStep(
      {"upgrade", "a garage upgrade bought with coins, its delivery skipped with gems, installed", 120, UpgradeStep});
}

// Puts "login" first in any case and drops it elsewhere: "menu,login,story" gives login, menu,
// story. Other repeats are kept and run again. Names are compared exactly, so "menu, story" fails
// on " story" because of the blank.
std::optional<std::vector<std::string>> ChooseAutoplaySteps(const std::string& list, std::string* unknown) {
  std::vector<std::string> chosen{"login"};
  if (list.empty()) {
    for (const auto& s : AutoplaySteps())
      if (s.name != "login") chosen.push_back(s.name);
    return chosen;
  }
  std::stringstream in(list);
  std::string name;
  while (std::getline(in, name, ',')) {
    bool known = false;
    for (const auto& s : AutoplaySteps()) known = known || s.name == name;
    if (!known) {
      // The caller may pass null when it does not need the name; the search stops at the first
      // unknown one.
      if (unknown) *unknown = name;
      return std::nullopt;
    }
    if (name != "login") chosen.push_back(name);
  }
  return chosen;
}

// Turns names into pointers to the registered steps, so no step may be registered while this
// object lives. A name without a match is left out here, which is why ChooseAutoplaySteps checks
// the names first.
Autoplay::Autoplay(std::vector<std::string> steps, LoginFlow& login, bool hadLoginToken)
    : run_(std::make_unique<AutoplayRun>()) {
  for (const auto& name : steps)
    for (const auto& s : AutoplaySteps())
      if (s.name == name) steps_.push_back(&s);
  run_->login = &login;
  run_->hadLoginToken = hadLoginToken;
}

// The scene handler holds a plain pointer to the run, so it is removed before run_ is destroyed.
// An id of 0 means Install never subscribed.
Autoplay::~Autoplay() {
  if (sceneSubscription_) engine::SceneManager::sceneLoaded().Unsubscribe(sceneSubscription_);
}

void Autoplay::Install() {
  AutoplayRun* run = run_.get();
  auto& hooks = race::RaceHooks::Get();
  // The hook already in place is wrapped, not replaced, and it must be there by now: one assigned
  // later would displace this wrapper and no result would be recorded.
  auto previous = hooks.showResult;
  hooks.showResult = [run, previous](const race::RaceResult& result) {
    AutoplayRun::Granted granted;
    granted.coinsBefore = GameNetwork::GetCoins();
    // Called between the two balance reads, so the coins it grants show up as the difference, and
    // before the page lookup, so that a page it opens can be found.
    if (previous) previous(result);
    if (const frontend::ResultPage* page = frontend::ResultPages::Current(); page && page->granted()) {
      granted.page = true;
      granted.coins = page->earnedCoin;
      granted.xp = page->earnedXp;
    }
    granted.coinsAfter = GameNetwork::GetCoins();
    // Both lists grow together on every result, page or not; ResultStep relies on equal indices.
    run->granted.push_back(granted);
    run->results.push_back(result);
  };
  sceneSubscription_ = engine::SceneManager::sceneLoaded().Subscribe(
      [run](engine::Scene scene, engine::LoadSceneMode) { run->scenes.push_back(scene.name); });
  engine::Object* o = engine::Object::Create("Autoplay");
  // Without this the object would go with the first scene change, and the running step's routine
  // with it.
  engine::Object::DontDestroyOnLoad(o);
  auto* player = o->AddComponent<AutoplayPlayer>();
  player->run = run;
  player_ = player;
}

// Clears the old report before the routine starts; text left in saw would make Tick pass the new
// step at once. The time-out is counted from here for each step.
void Autoplay::Begin(size_t index) {
  current_ = index;
  run_->saw.reset();
  run_->waitingFor.clear();
  stepStart_ = std::chrono::steady_clock::now();
  if (engine::Component* player = player_.get()) player->StartRoutine(steps_[index]->run(*run_), steps_[index]->name);
}

// Does nothing once the run has ended, so stopping after the last step does not turn a pass into a
// failure. With no steps at all it names "login", as there is no current entry to read.
void Autoplay::Stop(const std::string& why) {
  if (done_) return;
  const std::string step = steps_.empty() ? std::string("login") : steps_[current_]->name;
  Line(step, "failed: " + why + " while waiting for " +
                 (run_->waitingFor.empty() ? std::string("its start") : run_->waitingFor));
  failed_ = true;
  done_ = true;
}

// Advances by at most one step per call. The first call only starts step 0 and then falls through
// to the checks; an empty step list ends the run without a failure.
void Autoplay::Tick() {
  if (done_) return;
  if (!begun_) {
    begun_ = true;
    if (steps_.empty()) {
      done_ = true;
      return;
    }
    Begin(0);
  }
  const AutoplayStep& step = *steps_[current_];
  // Checked before the time-out, so a step that reports in the very frame its time runs out still
  // passes.
  if (run_->saw) {
    Line(step.name, *run_->saw);
    if (current_ + 1 == steps_.size()) {
      done_ = true;
      Line("done", "every step passed");
      return;
    }
    Begin(current_ + 1);
    return;
  }
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart_).count();
  // Steady real time, so the game's time scale has no influence. A vanished player object ends the
  // run at once, since the step's routine was started on it and could not finish.
  if (waited > step.timeout || !player_) {
    const std::string what = run_->waitingFor.empty() ? std::string("its end") : run_->waitingFor;
    Line(step.name, "failed: still waiting for " + what + " after " + Seconds(step.timeout) + " (scene \"" +
                        ActiveScene() + "\")");
    failed_ = true;
    done_ = true;
  }
}

}  // namespace korvask::app
