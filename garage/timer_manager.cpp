/*
 * Follows upgrade deliveries through their timer keys, which carry a car, a group and a level;
 * UpgradeTimerName::Parse turns a key back into those three for both the watcher and the busy
 * window. An arrival reaches Ot_onFinished from the timer's own callback or from
 * ManageFinishedTimers, and leads to the arrival message or to Settle. The window changes no timer
 * itself: Finish puts the upgrade page on the delivery's car and sends it a handler by name.
 * Callbacks and routines hold an engine::Ref and test it first, because the scene object may be
 * gone when they run.
 */
#include "garage/timer_manager.h"

#include <algorithm>

#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "garage/car_catalog.h"
#include "garage/car_data.h"
#include "garage/car_property.h"
#include "garage/car_upgrade.h"
#include "garage/design_manager.h"
#include "garage/garage_hooks.h"
#include "garage/upgrade_menu.h"
#include "garage/upgrade_timer.h"
#include "garage/upgrade_widgets.h"
#include "network/game_network.h"
#include "network/online_timer.h"
#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/detail/scene_static.h"
#include "ui/local_notification_manager.h"
#include "ui/page.h"
#include "ui/shadow_text.h"
#include "ui/tutorial_window.h"
#include "ui/video_ad.h"

namespace garage {

using Zandrel::GameNetwork;
using Zandrel::OnlineTimer;

namespace {

struct ShowedTimers {
  std::vector<std::string> keys;
};

const engine::Color kGrey{0.5f, 0.5f, 0.5f, 0.5f};
const engine::Color kYellow{1, 0.92f, 0.016f, 1};

// The null test matters: with no upgrade page and no current page the two pointers would compare
// equal.
bool UpgradePageIsCurrent() {
  UpgradeMenu* page = UpgradeMenu::p();
  return page && ui::Page::currentPage() == page;
}

// The reference set in the scene wins; without one the registered page is used, which may be null
// too, so callers test the result.
UpgradeMenu* PageOf(const engine::Ref<UpgradeMenu>& given) { return given ? given.get() : UpgradeMenu::p(); }

// The coins paid for that level of that car: its price as the upgrade page shows it.
int PaidCoins(const UpgradeTimerName& name) {
  // An unknown group, or a level outside the ladder, is worth 0 coins, and Settle then pays
  // nothing.
  const int g = UpgradeMenu::GroupOf(name.group);
  if (g < 0) return 0;
  const ShopCarDetail detail = CarCatalog::Get().DetailOrDefault(name.codeName);
  const UpgradeLadder& ladder = detail.groups[static_cast<size_t>(g)];
  if (name.index < 0 || static_cast<size_t>(name.index) >= ladder.items.size()) return 0;
  // The price is worked out by a group, not stored in the ladder, so a temporary group is filled
  // from the catalogue; no car object is needed.
  UpgradeItemGroup group;
  group.codeName = name.group;
  group.items = ladder.items;
  group.indexUpgrade = ladder.indexUpgrade;
  group.MaxCostCoin = detail.maxCostCoin;
  return std::max(0, group.CalculateUpgradeByIndex(name.index).cost.GetCoin());
}

}  // namespace

// --- watcher -----------------------------------------------------------------------------------

TimerManager* TimerManager::p() { return ui::detail::StaticRef<TimerManager>().get(); }

std::vector<std::string>& TimerManager::showedTimers() { return engine::State<ShowedTimers>().keys; }

void TimerManager::Awake() { ui::detail::StaticRef<TimerManager>() = this; }

// Clears the registration only if it is still this object's, so a watcher that registered later is
// not dropped.
void TimerManager::OnDestroy() {
  if (p() == this) ui::detail::StaticRef<TimerManager>() = nullptr;
}

void TimerManager::LoadTimers() { timers = GameNetwork::GetAllTimers(); }

// The reminder is set even with no watcher in the scene; only the list entry and the finish
// handler need one. A null timer is ignored.
void TimerManager::AddTimer(const std::shared_ptr<OnlineTimer>& timer) {
  if (!timer) return;
  if (TimerManager* watcher = p()) {
    watcher->timers.push_back(timer);
    engine::Ref<TimerManager> self(watcher);
    timer->SetOnFinished([self](OnlineTimer& t) {
      if (self) self->Ot_onFinished(t);
    });
  }
  // The reminder under the timer's key, its text naming the car as the player knows it.
  const std::string message = GetUpgradeMessage(timer->key);
  // The message is empty for a key that is not an upgrade key; such a timer gets the manager's
  // standard reminder.
  if (message.empty())
    ui::LocalNotificationManager::AddTimer(*timer);
  else
    ui::LocalNotificationManager::AddLocalNotif(timer->RemainTime().TotalSecondes(), "دریافت ارتقا", message,
                                                timer->key);
}

void TimerManager::RemoveTimer(const std::shared_ptr<OnlineTimer>& timer) {
  if (!timer) return;
  // Only the watcher's list and the reminder are dropped here. The stored timer stays until
  // GameNetwork::RemoveTimer is called for its key, as Settle does.
  if (TimerManager* watcher = p()) std::erase(watcher->timers, timer);
  ui::LocalNotificationManager::RemoveTimer(*timer);
}

// Reloads the list first, so deliveries that arrived before this scene are seen as well. Announces
// at most one per call; a later call goes on to the next, because the key is remembered.
bool TimerManager::ManageFinishedTimers() {
  LoadTimers();
  auto& showed = showedTimers();
  for (const auto& t : timers) {
    if (!t || !UpgradeTimerName::IsUpgradeKey(t->key)) continue;
    // Either sign of arrival is enough: the finished flag, or no time left.
    if (!t->finished && t->RemainTime().TotalSecondes() > 0) continue;
    if (std::find(showed.begin(), showed.end(), t->key) != showed.end()) continue;
    showed.push_back(t->key);
    Ot_onFinished(*t);
    // Leaving the loop right here is required: Ot_onFinished may call Settle, which erases from
    // the timers being iterated.
    return true;
  }
  return false;
}

// Closes a delivery without the upgrade page, by one of two ways: the level goes into the record,
// or its coins are returned. Both then remove the timer, so the same delivery cannot be settled
// twice. A key that does not parse changes nothing.
void TimerManager::Settle(const std::string& key) {
  const auto name = UpgradeTimerName::Parse(key);
  if (!name) return;
  const auto timer = GameNetwork::GetTimer(key);
  if (auto record = CarData::LoadPlayerCar(name->codeName)) {
    // The level is only ever raised. A record at 1 with a delivery of 3 becomes 3; a record at 3
    // with a delivery of 2 stays at 3 and is not saved. A missing entry counts as 0.
    if (record->GetInteger(name->group, 0) < name->index) {
      record->SetInteger(name->group, name->index);
      CarProperty::Save(record->CodeName(), *record);
    }
    engine::Log::Warning("Upgrade delivery " + key + " installed into its car record");
  } else {
    const int coins = PaidCoins(*name);
    if (coins > 0) GameNetwork::EarnCoins(coins);
    engine::Log::Warning("Upgrade delivery " + key + " for a car not owned: " + std::to_string(coins) +
                         " coins returned");
  }
  // The local shared pointer keeps the timer alive through both removals; the reminder is removed
  // through the timer object, the stored entry by its key.
  RemoveTimer(timer);
  GameNetwork::RemoveTimer(key);
}

// Does nothing while the upgrade page is current. Otherwise it settles a delivery that cannot be
// installed there, or announces it and redraws the page if the garage shows the same car.
void TimerManager::Ot_onFinished(OnlineTimer& timer) {
  if (UpgradePageIsCurrent()) return;
  // A copy, not a reference: Settle removes the timer this string belongs to.
  const std::string key = timer.key;
  const auto name = UpgradeTimerName::Parse(key);
  if (!name) return;
  // A delivery the upgrade page can no longer install: put into the record, or paid back.
  if (name->codeName == "911GT" || !CarCatalog::Get().Find(name->codeName) ||
      !CarData::LoadPlayerCar(name->codeName)) {
    Settle(key);
    return;
  }
  auto& showed = showedTimers();
  // Remembered here as well, since the timer's callback does not pass through
  // ManageFinishedTimers, which would otherwise announce the key again.
  if (std::find(showed.begin(), showed.end(), key) == showed.end()) showed.push_back(key);
  if (messageUpgradeArrived && !messageUpgradeArrived->isActive) {
    // Set only together with the message text, so the message's button opens the delivery that the
    // text names.
    finishedUpgradeOTname = key;
    auto& texts = messageUpgradeArrived->texts;
    if (texts.empty()) texts.emplace_back();
    texts[0] = GetUpgradeMessage(key);
    messageUpgradeArrived->Show();
    ++announced;
  }
  const auto current = GarageHooks::CurrentCar();
  if (current && current->CodeName() == name->codeName)
    if (UpgradeMenu* page = PageOf(upgradeMenu)) page->RefreshShowingPage();
}

// Empty for a key that does not parse, which AddTimer relies on. Levels count from 0 in the key
// and from 1 for the player: index 2 reads as level 3.
std::string TimerManager::GetUpgradeMessage(const std::string& key) {
  const auto name = UpgradeTimerName::Parse(key);
  if (!name) return {};
  std::string word;
  if (name->group == "engine") word = " موتور ";
  if (name->group == "gearbox") word = " جعبه دنده ";
  if (name->group == "wheels") word = " لاستیک ";
  if (name->group == "nitros") word = " نیترو ";
  if (name->group == "body") word = " بدنه ";
  return "ارتقای سطح " + std::to_string(name->index + 1) + " برای " + word + " ماشین " + name->codeName + "  رسید ";
}

void TimerManager::ShowUpgrade() {
  if (UpgradePageIsCurrent()) return;
  const auto name = UpgradeTimerName::Parse(finishedUpgradeOTname);
  if (!name) return;
  const auto record = CarData::LoadPlayerCar(name->codeName);
  UpgradeMenu* page = PageOf(upgradeMenu);
  // Tested before anything is hidden, so a missing record or page leaves the current page up.
  if (!record || !page) return;
  ui::Page* hidden = ui::Page::currentPage();
  if (hidden) hidden->Hide();
  const auto current = GarageHooks::CurrentCar();
  if (!current || current->CodeName() != record->CodeName()) GarageHooks::ShowMyCar(record->CodeName());
  // Must come before Show: it pins the car, and the page's Init keeps a pinned car instead of
  // taking the garage's current one.
  page->SetCarRecord(record);
  page->Show(hidden);
  const int g = UpgradeMenu::GroupOf(name->group);
  if (g > 0) page->ShowGroup(g);
}

const engine::MethodTable& TimerManager::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&engine::Component::methods()).Add("ShowUpgrade", &TimerManager::ShowUpgrade);
  return table;
}

// --- busy window -------------------------------------------------------------------------------

void TobrinBusyWindow::ShowWindow(const std::shared_ptr<OnlineTimer>& t, engine::Object* /*back*/) {
  timer = t;
  showing = true;
  if (rootView) {
    rootView->SetActive(true);
    if (auto* anim = rootView->GetComponent<engine::Animation>()) anim->Play();
  }
  const auto name = t ? UpgradeTimerName::Parse(t->key) : std::nullopt;
  carCodeName = name ? name->codeName : std::string();
  index = name ? name->index : 0;
  itemName.clear();
  UpgradeMenu* page = PageOf(upgradeMenu);
  static const char* const kNames[] = {"موتور", "جعبه دنده", "لاستیک", "نیترو", "بدنه"};
  const int g = name ? UpgradeMenu::GroupOf(name->group) : -1;
  if (g >= 0) {
    itemName = kNames[g];
    func = UpgradeMenu::Groups()[static_cast<size_t>(g)].word;
    if (itemBgSp1 && page) itemBgSp1->sprite = page->buttonTextures[static_cast<size_t>(g)];
  }
  if (itemBgSp2 && itemBgSp1) itemBgSp2->sprite = itemBgSp1->sprite;
  if (levelSp && page && index >= 0 && static_cast<size_t>(index) < page->upgradeNumbers.size())
    levelSp->sprite = page->upgradeNumbers[static_cast<size_t>(index)];
  if (itemNameTxt) itemNameTxt->SetText(itemName + " " + carCodeName + " ");
  if (btnVideoReduceTime) {
    SetVideoButtonLook(*btnVideoReduceTime, kGrey, kGrey);
    btnVideoReduceTime->gameObject().SetActive(false);
  }
  if (ui::VideoAd::CanShow()) {
    ui::VideoAd::RequestAd("MainZone");
    engine::Ref<TobrinBusyWindow> self(this);
    ui::VideoAd::SetOnAdReady([self] {
      if (self) self->OnAdReady();
    });
  }
}

void TobrinBusyWindow::OnAdReady() {
  if (!btnVideoReduceTime) return;
  btnVideoReduceTime->gameObject().SetActive(true);
  SetVideoButtonLook(*btnVideoReduceTime, engine::Color::white(), kYellow);
  if (timer && timeReduceTxt)
    timeReduceTxt->SetText(UpgradeBTN::VideoText(timer->RemainTime().TotalSecondes(),
                                                 DesignManager::GetVideoreduceTimeForVideoInSeconds(*timer)));
}

// Clears showing at once, so Update and the two purchase handlers stop, and switches the view off
// 0.6 seconds later to leave time for the closing animation.
void TobrinBusyWindow::Hide() {
  if (!showing) return;
  showing = false;
  if (auto* anim = gameObject().GetComponent<engine::Animation>()) anim->Play("TobrinUpgradingHide");
  // The reference is passed as a parameter because parameters are kept in the coroutine's frame,
  // while captures would die with the temporary lambda.
  StartRoutine([](engine::Ref<TobrinBusyWindow> self) -> engine::Routine {
    co_await engine::WaitSeconds(0.6f);
    // Opened again meanwhile: stays up.
    if (self && !self->showing && self->rootView) self->rootView->SetActive(false);
  }(engine::Ref<TobrinBusyWindow>(this)));
}

bool TobrinBusyWindow::ShowUpradeCar() {
  const auto record = CarData::LoadPlayerCar(carCodeName);
  UpgradeMenu* page = PageOf(upgradeMenu);
  if (!record || !page) return false;
  const auto current = GarageHooks::CurrentCar();
  if (!current || current->CodeName() != record->CodeName()) GarageHooks::ShowMyCar(record->CodeName());
  // Init is run only when the page holds another car; SetCarRecord pins the new one just before,
  // so Init does not replace it.
  if (page->CurrentCodeName() != record->CodeName()) {
    page->SetCarRecord(record);
    page->Init();
  }
  return true;
}

// Hands the purchase to the upgrade page. With func "Engine", action "BuyTimeWithGold" and index
// 2, the page's object receives "SetEngineBuyTimeWithGold" with "2", a name that
// UpgradeMenu::methods registers.
void TobrinBusyWindow::Finish(const std::string& action) {
  UpgradeMenu* page = PageOf(upgradeMenu);
  if (!page || func.empty()) {
    Hide();
    return;
  }
  // The car is changed before the group is shown, since the group's levels and timer names come
  // from the page's car.
  ShowUpradeCar();
  const int g = [this] {
    for (int i = 0; i < 5; ++i)
      if (func == UpgradeMenu::Groups()[static_cast<size_t>(i)].word) return i;
    return -1;
  }();
  if (g >= 0) page->ShowGroup(g);
  Hide();
  const std::string handler = "Set" + func + action;
  const std::string level = std::to_string(index);
  StartRoutine([](engine::Ref<UpgradeMenu> target, std::string method, std::string arg) -> engine::Routine {
    // The message is sent a second after the page has changed, and dropped if the page is
    // destroyed in between.
    co_await engine::WaitSeconds(1.0f);
    if (target) target->gameObject().SendMessage(method, arg);
  }(engine::Ref<UpgradeMenu>(page), handler, level));
}

void TobrinBusyWindow::BuyTimeWithGold() {
  // Finish hides the window, which clears showing, so a second press during the closing animation
  // does nothing.
  if (showing) Finish("BuyTimeWithGold");
}

void TobrinBusyWindow::BuyTimeWithVideo() {
  if (!showing || !ui::VideoAd::IsReadyVideo()) return;
  if (btnVideoReduceTime) SetVideoButtonLook(*btnVideoReduceTime, kGrey, kGrey);
  Finish("ReduceTimeWithVideo");
}

// Rewrites the time left and its gem price every frame, so the price follows the clock; at zero
// the window closes itself.
void TobrinBusyWindow::Update() {
  if (!showing || !timer) return;
  const Velmo::Core::CTime remain = timer->RemainTime();
  if (remain.TotalSecondes() <= 0) {
    Hide();
    return;
  }
  if (timeRemainText) timeRemainText->SetText(Velmo::Core::Util_old::RemainTimeToText(remain));
  if (goldRemoveTime) goldRemoveTime->SetText(std::to_string(DesignManager::GetGemCountByTimeLeft(remain)));
}

const engine::MethodTable& TobrinBusyWindow::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&engine::Component::methods())
                                               .Add("Hide", &TobrinBusyWindow::Hide)
                                               .Add("BuyTimeWithGold", &TobrinBusyWindow::BuyTimeWithGold)
                                               .Add("BuyTimeWithVideo", &TobrinBusyWindow::BuyTimeWithVideo)
                                               .Add("OnAdReady", &TobrinBusyWindow::OnAdReady);
  return table;
}

}  // namespace garage
