#pragma once
// What the start-up and menu screens need of the layers above them (the garage's fuel and first
// car, the progression's XP table, the social menus), filled once at start-up from app/. Unset
// hooks answer as a game without those layers would: no fuel timer, no first car, a level needs
// 100 XP, and the social views show nothing. Each engine run has its own.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "engine/routine.h"
#include "network/zandrel_types.h"

namespace engine {
class Object;
class Texture;
}
namespace ui {
class Page;
}

namespace frontend {

struct MenuHooks {
  // The fuel timer, started or caught up when the menu scene starts.
  std::function<void()> enableFuelTimer;
  // The XP a level needs (its bar's maximum).
  std::function<int(int level)> maxXp;
  // The first car of the catalogue, as a car record; empty when there is none.
  std::function<nlohmann::json()> firstCatalogueCar;
  // Social views: a global chat bubble, the invite badges, the avatar shown by a viewer.
  std::function<void(const Zandrel::ChatMessage& message)> addGlobalChatMessage;
  std::function<void()> updateInviteBadges;
  // The profile pages over a page: the editor as the required first submit, a player's profile.
  std::function<void(ui::Page* back)> requestSubmit;
  std::function<void(const std::string& accountId, ui::Page* back)> showProfile;
  // An avatar text shown by the avatar viewer on the object.
  std::function<void(engine::Object& viewer, const std::string& avatar)> setAvatar;
  // The global chat room (joined and left through the social services).
  std::function<void()> openGlobalChat, closeGlobalChat;
  // The hub's start-up popups: today's daily reward claimed, the store's start-up discount, an
  // invite link redeemed, the first finished upgrade announced.
  std::function<bool()> hasClaimedToday, canShowDiscountStartupPage, manageFinishedTimers;
  // A running promotion bundle (asking may make one): its car record as stored, and its end as
  // the bundle's own reader reads it (none when unreadable).
  struct PromotionBundleView {
    std::string carDataJson;
    std::optional<Velmo::Core::DateTime> end;
  };
  std::function<std::optional<PromotionBundleView>()> lastPromotionBundle;
  // A size x size picture of the car of a record; none when it cannot be made.
  std::function<std::shared_ptr<engine::Texture>(const nlohmann::json& record, int size)> carImage;
  // Today's daily-mission car, 1..100; the caller takes it modulo the number of owned cars.
  std::function<int()> todayCarIndex;
  std::function<bool(const std::string& link)> setInvite;
  // Fuel: the units in the tank, one given back, the fuel page over a page.
  std::function<int()> getFuel;
  std::function<void(int units)> increaseFuel;
  std::function<void(ui::Page* back)> showCarService;
  // The not-enough-currency page over a page, on its "ShowCoins" or "ShowGems" tab.
  std::function<void(ui::Page* back, const std::string& which)> showStoreMenu;
  // The fly-in of an earned amount ("coin" or "xp").
  std::function<void(const std::string& type, int amount)> addAsset;
  // The daily missions: a lost online race counted for the current car; today's missions of
  // the cars just loaded, with the selected one current; the car just selected made current.
  std::function<void(const nlohmann::json& car)> loseOnline;
  std::function<void(const std::vector<nlohmann::json>& cars, int current)> dailyMissionsInit;
  std::function<void(const nlohmann::json& car)> dailyMissionsSetCurrent;
  // The garage's upgrade page, made in the menu scene as it is built; none without a garage.
  std::function<ui::Page*()> makeUpgradePage;
  // After a race: the level-up page when a level was reached, else the daily-mission banner
  // when one is pending; each true when it opened.
  std::function<bool()> showLevelUpIfNeed, showDailyMissionIfNeed;
  // The upgrade levels the current car could buy now (the pages' upgrade badge).
  std::function<int()> availableUpgradeCount;
  // The showroom's car made the player's own, so every later change of its record is stored;
  // and bound to a newer stored record of its car (a no-op when it already holds that record).
  std::function<void(engine::Object& car)> bindMyCar;
  std::function<void(engine::Object& car, const nlohmann::json& record)> rebindMyCar;
  // The current car's daily missions done and not yet claimed (the hub's mission badge).
  std::function<int()> dailyMissionNotifCount;
  // A car header (logo, name, score, fuel) on the object, following the car object (none: nothing).
  std::function<void(engine::Object& viewer, engine::Object* car)> showCarOnHeader;
  // The store's badges, refreshed once a rewarded video is ready; the coins a video pays.
  std::function<void()> updateStoreBudgets;
  std::function<int()> videoCoinCount;

  static MenuHooks& Get();  // the current run's

  static void EnableFuelTimer();
  static int MaxXp(int level);
  static nlohmann::json FirstCatalogueCar();
  static void AddGlobalChatMessage(const Zandrel::ChatMessage& message);
  static void UpdateInviteBadges();
  // False (nothing shown) without the social pages.
  static bool RequestSubmit(ui::Page* back);
  static bool ShowProfile(const std::string& accountId, ui::Page* back);
  static void SetAvatar(engine::Object& viewer, const std::string& avatar);
  static void OpenGlobalChat();
  static void CloseGlobalChat();
  static void LoseOnline(const nlohmann::json& car);
  static void DailyMissionsInit(const std::vector<nlohmann::json>& cars, int current);
  static void DailyMissionsSetCurrent(const nlohmann::json& car);
  static bool HasClaimedToday();  // true without a daily reward
  static bool CanShowDiscountStartupPage();
  static std::optional<PromotionBundleView> LastPromotionBundle();  // none without the progression
  static bool HasPromotionBundle() { return LastPromotionBundle().has_value(); }
  static std::shared_ptr<engine::Texture> CarImage(const nlohmann::json& record, int size);
  static std::optional<int> TodayCarIndex();  // none without the daily missions
  static bool ManageFinishedTimers();
  static bool SetInvite(const std::string& link);
  static void AddAsset(const std::string& type, int amount);
  static int GetFuel();  // 1 without the garage: fuel is free
  static void IncreaseFuel(int units);
  static void ShowCarService(ui::Page* back);
  static void ShowStoreMenu(ui::Page* back, const std::string& which);
  static ui::Page* MakeUpgradePage();
  static bool ShowLevelUpIfNeed();
  static bool ShowDailyMissionIfNeed();
  static int AvailableUpgradeCount();  // 0 without a garage
  static void BindMyCar(engine::Object& car);
  static void RebindMyCar(engine::Object& car, const nlohmann::json& record);
  static int DailyMissionNotifCount();  // 0 without the daily missions
  static void ShowCarOnHeader(engine::Object& viewer, engine::Object* car);
  static void UpdateStoreBudgets();
  static int VideoCoinCount();  // the remote "VideoCoin" without a store
};

// Loads the scene through the loading manager once the load under way (the one that brought the
// caller's scene) has ended; the manager takes one load at a time.
engine::Routine LoadSceneAfterLoading(std::string name);

}  // namespace frontend
