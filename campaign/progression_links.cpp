#include "campaign/progression_links.h"

#include <algorithm>

#include "campaign/asset_adder.h"
#include "campaign/daily_car_mission_manager.h"
#include "campaign/daily_reward_page.h"
#include "campaign/level_up_menu.h"
#include "frontend/menu_hooks.h"
#include "frontend/result_hooks.h"
#include "garage/car_catalog.h"
#include "garage/garage_hooks.h"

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
  menu.loseOnline = [](const nlohmann::json&) {
    if (DailyCarMissionManager* missions = DailyCarMissionManager::p()) missions->LoseOnline();
  };

  auto& result = frontend::ResultHooks::Get();
  result.addAsset = [](const std::string& type, int amount) { AssetAdder::Play(type, amount); };
}

}  // namespace campaign
