/*
 * Runs the duel page, from choosing a stake to searching for an opponent. Init fills the table
 * list and OnFrame follows the table on show. StartGame checks the player's level, cool-down and
 * coins, then Match spends fuel and sends the request. A failed search ends in OnMatchResult or
 * GiveUpLater; both go through EndSearch, and searching_ keeps them from undoing the same search
 * twice.
 */
#include "frontend/duel_online_menu.h"

#include <algorithm>

#include "backend/velmo_server_match.h"
#include "core/force_fix_util.h"
#include "core/util_old.h"
#include "engine/runtime.h"
#include "frontend/first_menu.h"
#include "frontend/header_menu.h"
#include "frontend/match_online_menu.h"
#include "frontend/match_table_view_item.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "network/shop_items.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/budget_count.h"
#include "ui/detail/scene_static.h"
#include "ui/main_menu_camera.h"
#include "ui/shadow_text.h"
#include "ui/step_list.h"
#include "ui/toast_manager.h"
#include "vehicle/car.h"

namespace frontend {

namespace {
// Held in the runtime state and not in the page, so Init can reopen the list at the table played
// last.
struct DuelStatics {
  int duelPrize = 0;
  int lastPlayngItemIndex = 0;
};
DuelStatics& Statics() { return engine::State<DuelStatics>(); }
}  // namespace

DuelOnlineMenu* DuelOnlineMenu::p() { return ui::detail::StaticRef<DuelOnlineMenu>().get(); }
int& DuelOnlineMenu::duelPrize() { return Statics().duelPrize; }
int& DuelOnlineMenu::lastPlayngItemIndex() { return Statics().lastPlayngItemIndex; }
void DuelOnlineMenu::Awake() { ui::detail::StaticRef<DuelOnlineMenu>() = this; }

// Pads to three digits and groups by thousands: 0 gives "000", 50 gives "050" and 1500 gives
// "1,500". Negative amounts count as 0.
std::string DuelOnlineMenu::StakeText(int coins) {
  std::string digits = std::to_string(std::max(0, coins));
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three; for 1234567 that
    // is before the 2 and before the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

Velmo::Core::DateTime DuelOnlineMenu::lastDuelDateTime() const {
  // A missing or unreadable time becomes MinValue, which makes the cool-down count as long over.
  return Velmo::Core::ForceFixUtil::TryDateTimeParse(Zandrel::GameNetwork::GetString(kLastDuelTime, ""))
      .value_or(Velmo::Core::DateTime::MinValue());
}

void DuelOnlineMenu::set_lastDuelDateTime(const Velmo::Core::DateTime& at) {
  Zandrel::GameNetwork::SetString(kLastDuelTime, Velmo::Core::ForceFixUtil::DateTimeToString(at));
}

// Zero or negative once the cool-down has passed. With a duel stored at 12:00 and a cool-down of
// 30 minutes, 12:10 gives 20 minutes. The stored time and the current one both come from
// GetServerDateTime(), so the device's clock plays no part.
Velmo::Core::TimeSpan DuelOnlineMenu::remainTime() const {
  return lastDuelDateTime().AddMinutes(coolDownTimeMin) - Zandrel::GameNetwork::GetServerDateTime();
}

void DuelOnlineMenu::Init() {
  // Must precede remainTime(), which adds this number of minutes.
  coolDownTimeMin = Zandrel::GameNetwork::GetInteger("DuelCoolDownMin", kDefaultCoolDownMin);
  ui::MainMenuCamera::SetActive(false);
  if (camera) ui::MainMenuCamera::SetCamera(camera.get(), 10.0f);
  items = Zandrel::GameNetwork::GetGambleItems();
  // The remembered index may exceed a list that has since become shorter. The empty case is split
  // off because std::clamp needs a lower bound no greater than the upper one.
  showingIndex = items.empty() ? 0 : std::clamp(lastPlayngItemIndex(), 0, static_cast<int>(items.size()) - 1);
  if (ui::StepList* tables = list.get()) {
    tables->Clear();
    for (size_t i = 0; i < items.size(); ++i) {
      engine::Object* o = itemTemplate ? itemTemplate.Instantiate() : nullptr;
      auto* table = o ? o->GetComponent<MatchTableViewItem>() : nullptr;
      if (!table) continue;
      table->SetItem(items[i], static_cast<int>(i));
      // Icons repeat when there are more tables than icons: with 3 icons, table 4 gets icon 1.
      if (!leagueIcons.empty()) table->SetBG(leagueIcons[i % leagueIcons.size()]);
      tables->AddItem(o);
    }
    tables->ShowIndex(showingIndex, true);
    tables->gameObject().SetActive(true);
  }
  // After a game the level-up view comes first, and the daily mission is tried only if there was
  // none to show. Clearing the flag next keeps this from repeating on a plain visit to the page.
  if (FirstMenu::returninFromGame() && !MenuHooks::ShowLevelUpIfNeed()) MenuHooks::ShowDailyMissionIfNeed();
  FirstMenu::returninFromGame() = false;
  if (auto* badge = availabeUpgradeBidget.get()) {
    const int count = MenuHooks::AvailableUpgradeCount();
    badge->Set(count > 0 ? std::to_string(count) : std::string());
  }
  const Velmo::Core::TimeSpan remain = remainTime();
  const bool coolingDown = remain.TotalMinutes() > 0.0;
  if (engine::Object* view = remainRoot.get()) view->SetActive(coolingDown);
  if (coolingDown)
    if (ui::ShadowText* t = remainTimeTxt.get()) t->SetText(Velmo::Core::Util_old::GetRemainTime(remain));
}

void DuelOnlineMenu::OnFrame() {
  if (const ui::StepList* tables = list.get(); tables && !items.empty())
    showingIndex = std::clamp(tables->GetShowingIndex(), 0, static_cast<int>(items.size()) - 1);
  // The emptiness test guards the indexing to its right. Below the table's level the start button
  // is hidden, and StartGame checks the level again for itself.
  const bool open = !items.empty() && Zandrel::GameNetwork::GetLevel() >= items[showingIndex]->level.GetValue();
  if (engine::Object* start = startBtn.get()) start->SetActive(open);
  Page::OnFrame();
}

// The first check that fails decides the message. True means a search is still running on return.
// Coins are only checked here, not taken.
bool DuelOnlineMenu::StartGame() {
  if (items.empty()) return false;
  const auto& item = *items[std::clamp(showingIndex, 0, static_cast<int>(items.size()) - 1)];
  const int stake = item.coins.GetValue();
  if (Zandrel::GameNetwork::GetLevel() < item.level.GetValue()) {
    ui::ToastManager::Show("این قسمت در سطح " + std::to_string(item.level.GetValue()) + " فعال خواهد شد");
    return false;
  }
  if (remainTime().TotalSeconds() > 0.0) {
    ui::ToastManager::Show("لطفا تا زمان دوئل بعدی صبر کنید");
    return false;
  }
  if (!Zandrel::GameNetwork::HasCoins(stake)) {
    ui::ToastManager::Show("تعداد سکه های شما کافی نیست");
    MenuHooks::ShowStoreMenu(this, "ShowCoins");
    return false;
  }
  // A stake of 500 sets a prize of 1000.
  duelPrize() = 2 * stake;
  lastPlayngItemIndex() = showingIndex;
  // Set before the request, which may fail at once and put the earlier value back.
  lastDuelTimeBefore_ = Zandrel::GameNetwork::GetString(kLastDuelTime, "");
  set_lastDuelDateTime(Zandrel::GameNetwork::GetServerDateTime());
  Match(stake);
  return searching_;
}

void DuelOnlineMenu::Match(int stake) {
  if (MenuHooks::GetFuel() <= 0) {
    HeaderMenu::SetProfileView(false, false, false);
    MenuHooks::ShowCarService(this);
    return;
  }
  MenuManager* menu = MenuManager::p();
  const nlohmann::json* record = menu ? menu->GetCurrentCarData() : nullptr;
  // DecreaseFuel stands last in the chain, so fuel is spent only once a car record and a car are
  // known to exist.
  if (!record || !menu->currentCar || !race::RaceHooks::DecreaseFuel(1)) return;
  race::GameProperty gp;
  gp.type = race::GameProperty::GameType::onlineDuel;
  gp.targetLaps = 1;
  race::UniversalGameMnager::_gameProperty() = gp;
  // These two record that the player is away in a game and that "ShowDuel" is the page to come
  // back to. EndSearch clears the flag if no race follows.
  FirstMenu::returninFromGame() = true;
  FirstMenu::returnPage() = "ShowDuel";
  Hide();
  if (MatchOnlineMenu* match = matchMenu.get()) match->ShowMatchScreen(Zandrel::MatchType::Duel, stake, this);
  // The request the duel needs to find anyone; a search without an answer ends after a minute.
  searching_ = true;
  // The answer may come after the page is gone, so the callback holds a Ref and checks it instead
  // of capturing this.
  const engine::Ref<DuelOnlineMenu> self(this);
  Zandrel::GameNetwork::Match(
      stake, menu->currentCar->score, *record,
      [self](const backend::MatchResult& result) {
        if (DuelOnlineMenu* page = self.get()) page->OnMatchResult(result);
      },
      Zandrel::MatchType::Duel);
  StartRoutine(GiveUpLater(), "GiveUpLater");
}

bool DuelOnlineMenu::MatchArrived() const {
  const MatchOnlineMenu* match = matchMenu.get();
  return match && match->sessionArrived;
}

// Undoes a search that found nobody: the earlier duel time returns, so no cool-down is charged,
// and the unit of fuel is given back. The match screen is left only if it is still visible.
void DuelOnlineMenu::EndSearch() {
  searching_ = false;
  Zandrel::GameNetwork::SetString(kLastDuelTime, lastDuelTimeBefore_);
  MenuHooks::IncreaseFuel(1);
  FirstMenu::returninFromGame() = false;
  if (MatchOnlineMenu* match = matchMenu.get(); match && match->visible) match->Back();
}

void DuelOnlineMenu::OnMatchResult(const backend::MatchResult& result) {
  // Only a failure is handled here. One that comes after the search has ended, or after a match
  // has arrived, must not refund anything.
  if (result.Status != backend::VelmoServer::Status::Faild || !searching_ || MatchArrived()) return;
  // Without this the old timer could run on and end a search started later.
  StopRoutine("GiveUpLater");
  EndSearch();
}

engine::Routine DuelOnlineMenu::GiveUpLater() {
  co_await engine::WaitSeconds(kGiveUpAfter);
  // A match that has arrived is raced, even while its versus view is still to come.
  if (!searching_ || MatchArrived()) co_return;
  searching_ = false;  // the cancel's own answer is not a second failure
  backend::VelmoServer::Match::Cancel({});
  EndSearch();
  ui::ToastManager::Show("حریفی پیدا نشد");
}

// Without an upgrade page this one stays visible, so the player is not left with nothing on
// screen.
void DuelOnlineMenu::ShowUpgradeCar() {
  ui::Page* page = upgradeMenu.get();
  if (!page) return;
  page->Show(this);
  Hide();
}

// Makes the two actions callable by name and chains to Page's table for the rest. "StartGame" is
// bound to StartGameHandler, not to the bool function, and renaming an entry breaks callers that
// use the string.
const engine::MethodTable& DuelOnlineMenu::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Page::methods())
          .Add("StartGame", &DuelOnlineMenu::StartGameHandler)
          .Add("ShowUpgradeCar", &DuelOnlineMenu::ShowUpgradeCar);
  return table;
}

}  // namespace frontend
