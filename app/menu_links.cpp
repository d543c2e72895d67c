/*
 * Links the menu, the garage and the social network by storing functions in two shared tables,
 * MenuHooks and GarageHooks. InstallMenuHooks fills both. The stored functions capture nothing and
 * look up the menu, the cars and the timer watcher at each call, so they can be installed before
 * those exist. One of them, MakeUpgradePage, builds the upgrade page together with the objects it
 * points to.
 */
#include "app/menu_links.h"

#include "engine/object.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "garage/car_catalog.h"
#include "garage/car_data.h"
#include "garage/car_upgrade.h"
#include "garage/design_manager.h"
#include "garage/garage_hooks.h"
#include "garage/service_car_page.h"
#include "garage/timer_manager.h"
#include "garage/upgrade_menu.h"
#include "social/game_network_social.h"
#include "ui/scene_build.h"
#include "ui/step_list.h"
#include "ui/tutorial_window.h"
#include "vehicle/car.h"

namespace korvask::app {

namespace {

using ui::build::Child;

// The upgrade page of the menu scene, with its busy window and the watcher of its deliveries.
ui::Page* MakeUpgradePage() {
  // The design table prices the levels.
  if (!garage::DesignManager::p()) engine::Object::Create("Design")->AddComponent<garage::DesignManager>()->LoadContent();
  engine::Object* o = engine::Object::Create("UpgradeMenu");
  // Kept inactive until the end, so the page does not become active while its list, icons and busy
  // window are still unset.
  o->SetActive(false);
  auto* page = o->AddComponent<garage::UpgradeMenu>();
  page->rootView = Child(o, "Root");
  page->list = Child(o, "List")->AddComponent<ui::StepList>();
  // timingIcons sets the count for both arrays, so deliverIcons must have at least as many places.
  for (size_t g = 0; g < page->timingIcons.size(); ++g) {
    page->timingIcons[g] = Child(o, "Timing");
    page->deliverIcons[g] = Child(o, "Delivered");
  }
  auto* busy = Child(o, "Busy")->AddComponent<garage::TobrinBusyWindow>();
  // Page and busy window point at each other, so both links have to be set.
  busy->upgradeMenu = page;
  page->tobrinBusyWindow = busy;
  // An object apart from the page's, so it is not covered by the SetActive(false) above.
  engine::Object* w = engine::Object::Create("TimerManager");
  auto* watcher = w->AddComponent<garage::TimerManager>();
  watcher->upgradeMenu = page;
  watcher->messageUpgradeArrived = Child(w, "Arrived")->AddComponent<ui::TutorialWindow>();
  o->SetActive(true);
  return page;
}

}  // namespace

void InstallMenuHooks() {
  // A reference to the shared table; a copy would lose the assignments.
  auto& hooks = frontend::MenuHooks::Get();
  hooks.enableFuelTimer = [] { garage::ServiceCarPage::EnableTimer(); };
  hooks.firstCatalogueCar = []() -> nlohmann::json {
    // An empty catalogue gives a null JSON value, otherwise an object such as {"name": "x"}.
    const auto& cars = garage::CarCatalog::Get().cars();
    if (cars.empty()) return nlohmann::json();
    return nlohmann::json{{"name", cars.front().codeName}};
  };
  hooks.getFuel = [] { return garage::ServiceCarPage::GetFuel(); };
  hooks.increaseFuel = [](int units) { garage::ServiceCarPage::IncreaseFuel(units); };
  hooks.manageFinishedTimers = [] {
    // Null as long as no watcher exists, which counts as nothing finished.
    garage::TimerManager* watcher = garage::TimerManager::p();
    return watcher && watcher->ManageFinishedTimers();
  };
  hooks.openGlobalChat = [] { Zandrel::SocialNetwork::OpenGlobalChat(); };
  hooks.closeGlobalChat = [] { Zandrel::SocialNetwork::CloseGlobalChat(); };
  hooks.makeUpgradePage = MakeUpgradePage;
  hooks.availableUpgradeCount = [] {
    // The menu's shown car carries its upgrade ladders.
    const frontend::MenuManager* menu = frontend::MenuManager::p();
    // A missing menu, car or CarUpgrade each leads to a count of 0.
    const vehicle::Car* car = menu ? menu->currentCar.get() : nullptr;
    auto* upgrade = car ? car->gameObject().GetComponent<garage::CarUpgrade>() : nullptr;
    return upgrade ? garage::UpgradeMenu::GetAvailableUpgradeCount(*upgrade) : 0;
  };

  // The garage pages work on the menu's shown car.
  auto& garageHooks = garage::GarageHooks::Get();
  garageHooks.currentCar = []() -> std::shared_ptr<garage::CarData> {
    // Tries the shown car first, then falls back to the first of the player's cars. The result is
    // null when the player has none, so callers must be ready for that.
    const std::string& shown = frontend::MenuManager::currentCarCodeName();
    if (auto car = shown.empty() ? nullptr : garage::CarData::LoadPlayerCar(shown)) return car;
    auto cars = garage::CarData::LoadPlayerCars();
    return cars.empty() ? nullptr : cars.front();
  };
  garageHooks.showMyCar = [](const std::string& codeName) {
    frontend::MenuManager* menu = frontend::MenuManager::p();
    if (!menu) return;
    for (size_t i = 0; i < menu->myCarsData.size(); ++i)
      if (frontend::MenuManager::CodeName(menu->myCarsData[i]) == codeName) {
        // Skips a car that is already shown. A code name not in the list, like a missing menu,
        // changes nothing.
        if (static_cast<int>(i) != menu->currentCarIndex) menu->ShowMyCar(static_cast<int>(i));
        return;
      }
  };
}

}  // namespace korvask::app
