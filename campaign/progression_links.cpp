/*
 * Connects the progression code to the garage, menu, race and result modules by storing lambdas in
 * their hook tables. The lambdas look their page or manager up when called, so the hooks can be
 * installed before any page exists; where p() gives null they do nothing or return a neutral
 * value. It also sets the function that turns a paid sku and its payload into goods, and has owned
 * purchases granted at login.
 */
#include "campaign/progression_links.h"

#include <algorithm>

#include "campaign/asset_adder.h"
#include "campaign/daily_car_mission_manager.h"
#include "campaign/daily_reward_page.h"
#include "campaign/level_up_menu.h"
#include "campaign/offer_pages.h"
#include "campaign/pref_dates.h"
#include "campaign/promotion_bundle_menu.h"
#include "campaign/store_menu.h"
#include "campaign/store_purchase.h"
#include "backend/velmo_server.h"
#include "network/game_network.h"
#include "network/shop_items.h"
#include "frontend/menu_hooks.h"
#include "frontend/result_hooks.h"
#include "garage/atolie.h"
#include "garage/car_catalog.h"
#include "garage/car_data.h"
#include "garage/car_logo_name_viewer.h"
#include "garage/garage_hooks.h"
#include "race/race_hooks.h"

namespace campaign {

namespace {
constexpr const char* kCustomizeKinds[] = {"Color", "Height", "Spoiler", "Sticker", "Ring"};
}

void InstallProgressionHooks() {
  auto& garageHooks = garage::GarageHooks::Get();
  garageHooks.addXP = [](int xp) { LevelUpMenu::AddXP(xp); };
  garageHooks.dailyMissionStep = [](const std::string& key) {
    DailyCarMissionManager* missions = DailyCarMissionManager::p();
    if (!missions) return;
    // One key serves two kinds of mission: the upgrade groups are tried first, then the customize
    // kinds. A key in neither list counts for nothing.
    const auto& groups = garage::kUpgradeGroupKeys;
    if (std::find(groups.begin(), groups.end(), key) != groups.end())
      missions->AddUpgradeCar(key);
    else if (std::find(std::begin(kCustomizeKinds), std::end(kCustomizeKinds), key) != std::end(kCustomizeKinds))
      missions->AddCustomizeCar(key);
  };

  auto& menu = frontend::MenuHooks::Get();
  menu.maxXp = [](int level) { return LevelUpMenu::Entry(level).maxCount; };
  menu.hasClaimedToday = [] { return HasClaimedDailyRewardToday(); };
  menu.addAsset = [](const std::string& type, int amount) { AssetAdder::Play(type, amount); };
  menu.dailyMissionsInit = [](const std::vector<nlohmann::json>& records, int current) {
    std::vector<std::shared_ptr<garage::CarData>> cars;
    for (const auto& r : records) cars.push_back(std::make_shared<garage::CarData>(r));
    // Instance() is used without a null test here, unlike p() in the other hooks, because this is
    // where the missions receive their cars.
    DailyCarMissionManager* missions = DailyCarMissionManager::Instance();
    missions->Init(cars);
    // Runs after Init has received the list. An index outside it, such as -1 or 3 with three cars,
    // selects no car.
    if (current >= 0 && current < static_cast<int>(cars.size())) missions->SetCurrentCar(*cars[static_cast<size_t>(current)]);
  };
  menu.dailyMissionsSetCurrent = [](const nlohmann::json& record) {
    garage::CarData car(record);
    if (DailyCarMissionManager* missions = DailyCarMissionManager::p()) missions->SetCurrentCar(car);
  };
  menu.showLevelUpIfNeed = [] { return LevelUpMenu::ShowIfNeed(); };
  menu.showDailyMissionIfNeed = [] {
    DailyCarMissionManager* missions = DailyCarMissionManager::p();
    return missions && missions->ShowIfNeed();
  };
  menu.loseOnline = [](const nlohmann::json&) {
    if (DailyCarMissionManager* missions = DailyCarMissionManager::p()) missions->LoseOnline();
  };

  auto& race = race::RaceHooks::Get();
  race.setDailyMissionsInGame = [](bool inGame) {
    if (DailyCarMissionManager* missions = DailyCarMissionManager::p()) missions->inGame = inGame;
  };
  // Passes each online result on to its own counter; carCodeName matters only for WinCar.
  race.onlineMission = [](race::OnlineMission mission, const std::string& carCodeName) {
    DailyCarMissionManager* missions = DailyCarMissionManager::p();
    if (!missions) return;
    switch (mission) {
      case race::OnlineMission::PlayFriendly: missions->AddPlayFriendly(); break;
      case race::OnlineMission::PlayOnline: missions->AddPlayOnline(); break;
      case race::OnlineMission::WinOnline: missions->AddWinOnline(); break;
      case race::OnlineMission::WinRepeatedly: missions->AddWinRepeatedly(); break;
      case race::OnlineMission::WinCar: missions->AddWinCar(carCodeName); break;
      case race::OnlineMission::WinStranger: missions->AddWinStranger(); break;
      case race::OnlineMission::LoseOnline: missions->LoseOnline(); break;
    }
  };

  menu.canShowDiscountStartupPage = [] { return StoreMenu::CanShowDiscountStartupPage(); };
  menu.lastPromotionBundle = []() -> std::optional<frontend::MenuHooks::PromotionBundleView> {
    const auto bundle = PromotionBundleMenu::GetLastPromotionBundle();
    if (!bundle) return std::nullopt;
    // The end date stays optional: an empty or unreadable text still gives a view with the car,
    // only without a date.
    return frontend::MenuHooks::PromotionBundleView{bundle->carDataJson, ReadPrefDate(bundle->endDate)};
  };
  menu.carImage = [](const nlohmann::json& record, int size) -> std::shared_ptr<engine::Texture> {
    return garage::Atolie::GetImage(std::make_shared<garage::CarData>(record), size);
  };
  menu.todayCarIndex = [] { return DailyCarMissionManager::GetTodayCarIndex(); };
  menu.dailyMissionNotifCount = [] {
    DailyCarMissionManager* missions = DailyCarMissionManager::p();
    return missions ? missions->GetCarNotifCount() : 0;
  };
  menu.showCarOnHeader = [](engine::Object& viewer, engine::Object* car) {
    if (auto* header = viewer.GetComponent<garage::CarLogoNameViewer>()) header->SetCarObject(car);
  };
  menu.updateStoreBudgets = [] {
    if (StoreMenu* store = StoreMenu::p()) store->UpdateBudgets();
  };
  menu.videoCoinCount = [] { return StoreMenu::VideoCoinCount(); };
  // Despite its name the hook opens the not-enough-currency page, whose button then leads to the
  // store; which carries the tab name, such as "ShowGems".
  menu.showStoreMenu = [](ui::Page* back, const std::string& which) {
    if (NotEnoughPage* page = NotEnoughPage::p()) page->ShowPage(back, which);
  };
  // Same route as the menu's hook, but the result tells the garage whether there was a page to
  // show.
  garageHooks.showStoreMenu = [](ui::Page* back, const std::string& which) {
    NotEnoughPage* page = NotEnoughPage::p();
    if (!page) return false;
    page->ShowPage(back, which);
    return true;
  };

  // A purchase is granted only once the backend has verified it.
  StorePurchase::granter() = [](const std::string& sku, const nlohmann::json& payload) {
    // The result tells whether something was granted. The kind comes from the payload given to
    // StorePurchase::Buy; a payload that is no object gives an empty kind and ends at the final
    // false.
    const std::string kind = payload.is_object() ? payload.value("kind", std::string()) : std::string();
    if (kind == "pack") {
      // Either sku of an item will do, since a discounted purchase uses a different one. An empty
      // sku matches nothing, even an item whose skuDiscount is empty too. The first match is
      // granted and ends the search.
      for (const auto& item : Zandrel::GameNetwork::GetStoreItems())
        if (!sku.empty() && (item->sku == sku || item->skuDiscount == sku)) {
          StoreMenu::GrantPack(*item);
          return true;
        }
      return false;
    }
    // The id type is checked before it is read as a string, because get would throw on another
    // type.
    if (kind == "bundle" && payload.contains("id") && payload["id"].is_string()) {
      for (const auto& bundle : PromotionBundleList::Load().list)
        if (bundle.id == payload["id"].get<std::string>() && bundle.sku == sku && !bundle.bought) {
          StoreMenu::GrantBundle(bundle);
          return true;
        }
    }
    return false;
  };
  // Paid before the game closed and not yet granted: checked at every login.
  backend::VelmoServer::OnLoginToServer().Subscribe([] { StorePurchase::GrantOwned(); });

  auto& result = frontend::ResultHooks::Get();
  result.addAsset = [](const std::string& type, int amount) { AssetAdder::Play(type, amount); };
}

}  // namespace campaign
