/*
 * Forwards calls from the menu screens to functions filled in by higher layers, so the screens
 * need not include those layers. Each wrapper looks up the current run's hooks and tests the one
 * it needs, because calling an empty std::function throws. Without a hook, actions do nothing and
 * queries return a fallback that callers can use directly. LoadSceneAfterLoading stands apart from
 * the hooks and works with the loading manager.
 */
#include "frontend/menu_hooks.h"

#include "engine/runtime.h"
#include "network/game_network.h"
#include "ui/loading_manager.h"

namespace frontend {

// The reference leads to the run's own hooks, so assigning a member through it installs that hook
// for later calls.
MenuHooks& MenuHooks::Get() { return engine::State<MenuHooks>(); }

void MenuHooks::EnableFuelTimer() {
  if (Get().enableFuelTimer) Get().enableFuelTimer();
}

int MenuHooks::MaxXp(int level) {
  if (Get().maxXp) return Get().maxXp(level);
  return 100;
}

// Without the hook this is a JSON null, not an empty object, so test it before reading fields.
nlohmann::json MenuHooks::FirstCatalogueCar() {
  if (Get().firstCatalogueCar) return Get().firstCatalogueCar();
  return nlohmann::json();
}

void MenuHooks::AddGlobalChatMessage(const Zandrel::ChatMessage& message) {
  if (Get().addGlobalChatMessage) Get().addGlobalChatMessage(message);
}

void MenuHooks::UpdateInviteBadges() {
  if (Get().updateInviteBadges) Get().updateInviteBadges();
}

// True means that the hook was there and was called; the hook itself returns nothing about whether
// its page opened.
bool MenuHooks::RequestSubmit(ui::Page* back) {
  if (!Get().requestSubmit) return false;
  Get().requestSubmit(back);
  return true;
}

bool MenuHooks::ShowProfile(const std::string& accountId, ui::Page* back) {
  if (!Get().showProfile) return false;
  Get().showProfile(accountId, back);
  return true;
}

void MenuHooks::SetAvatar(engine::Object& viewer, const std::string& avatar) {
  if (Get().setAvatar) Get().setAvatar(viewer, avatar);
}

void MenuHooks::OpenGlobalChat() {
  if (Get().openGlobalChat) Get().openGlobalChat();
}

void MenuHooks::CloseGlobalChat() {
  if (Get().closeGlobalChat) Get().closeGlobalChat();
}

void MenuHooks::LoseOnline(const nlohmann::json& car) {
  if (Get().loseOnline) Get().loseOnline(car);
}

void MenuHooks::DailyMissionsInit(const std::vector<nlohmann::json>& cars, int current) {
  if (Get().dailyMissionsInit) Get().dailyMissionsInit(cars, current);
}

void MenuHooks::DailyMissionsSetCurrent(const nlohmann::json& car) {
  if (Get().dailyMissionsSetCurrent) Get().dailyMissionsSetCurrent(car);
}

// The fallback is true here, unlike the other yes-or-no queries: with no daily reward, there is
// nothing left to claim.
bool MenuHooks::HasClaimedToday() { return !Get().hasClaimedToday || Get().hasClaimedToday(); }
bool MenuHooks::CanShowDiscountStartupPage() {
  return Get().canShowDiscountStartupPage && Get().canShowDiscountStartupPage();
}
// None can mean a missing hook or a hook that found no bundle. HasPromotionBundle comes through
// here too, so it runs the hook in full.
std::optional<MenuHooks::PromotionBundleView> MenuHooks::LastPromotionBundle() {
  if (!Get().lastPromotionBundle) return std::nullopt;
  return Get().lastPromotionBundle();
}
std::shared_ptr<engine::Texture> MenuHooks::CarImage(const nlohmann::json& record, int size) {
  return Get().carImage ? Get().carImage(record, size) : nullptr;
}
// The hook returns a plain int; the optional lets a caller tell a missing hook from a real index.
std::optional<int> MenuHooks::TodayCarIndex() {
  if (!Get().todayCarIndex) return std::nullopt;
  return Get().todayCarIndex();
}
bool MenuHooks::ManageFinishedTimers() { return Get().manageFinishedTimers && Get().manageFinishedTimers(); }
bool MenuHooks::SetInvite(const std::string& link) { return Get().setInvite && Get().setInvite(link); }
void MenuHooks::AddAsset(const std::string& type, int amount) {
  if (Get().addAsset) Get().addAsset(type, amount);
}

// The fallback is 1 and not 0, so a check for an empty tank passes when nothing manages fuel.
int MenuHooks::GetFuel() { return Get().getFuel ? Get().getFuel() : 1; }
void MenuHooks::IncreaseFuel(int units) {
  if (Get().increaseFuel) Get().increaseFuel(units);
}
void MenuHooks::ShowCarService(ui::Page* back) {
  if (Get().showCarService) Get().showCarService(back);
}

void MenuHooks::ShowStoreMenu(ui::Page* back, const std::string& which) {
  if (Get().showStoreMenu) Get().showStoreMenu(back, which);
}

void MenuHooks::BindMyCar(engine::Object& car) {
  if (Get().bindMyCar) Get().bindMyCar(car);
}

void MenuHooks::RebindMyCar(engine::Object& car, const nlohmann::json& record) {
  if (Get().rebindMyCar) Get().rebindMyCar(car, record);
}

// Callers must expect null, both without the hook and from a hook that has no page to give.
ui::Page* MenuHooks::MakeUpgradePage() { return Get().makeUpgradePage ? Get().makeUpgradePage() : nullptr; }
bool MenuHooks::ShowLevelUpIfNeed() { return Get().showLevelUpIfNeed && Get().showLevelUpIfNeed(); }
bool MenuHooks::ShowDailyMissionIfNeed() { return Get().showDailyMissionIfNeed && Get().showDailyMissionIfNeed(); }
int MenuHooks::AvailableUpgradeCount() { return Get().availableUpgradeCount ? Get().availableUpgradeCount() : 0; }
int MenuHooks::DailyMissionNotifCount() { return Get().dailyMissionNotifCount ? Get().dailyMissionNotifCount() : 0; }
void MenuHooks::ShowCarOnHeader(engine::Object& viewer, engine::Object* car) {
  if (Get().showCarOnHeader) Get().showCarOnHeader(viewer, car);
}
void MenuHooks::UpdateStoreBudgets() {
  if (Get().updateStoreBudgets) Get().updateStoreBudgets();
}
int MenuHooks::VideoCoinCount() {
  if (Get().videoCoinCount) return Get().videoCoinCount();
  return static_cast<int>(Zandrel::GameNetwork::RemoteKeyValueInt("VideoCoin"));
}

engine::Routine LoadSceneAfterLoading(std::string name) {
  // The manager is looked up again at each check, so one that goes away during the wait counts as
  // free instead of being used through an old pointer.
  const auto free = [] {
    const ui::LoadingManager* m = ui::LoadingManager::instance();
    return !m || !m->loading;
  };
  co_await engine::WaitUntil(free);
  ui::LoadingManager::LoadScene(name);
}

}  // namespace frontend
