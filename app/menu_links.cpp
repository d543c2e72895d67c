#include "app/menu_links.h"

#include "frontend/menu_hooks.h"
#include "garage/car_catalog.h"
#include "garage/service_car_page.h"
#include "garage/timer_manager.h"
#include "social/game_network_social.h"

namespace korvask::app {

void InstallMenuHooks() {
  auto& hooks = frontend::MenuHooks::Get();
  hooks.enableFuelTimer = [] { garage::ServiceCarPage::EnableTimer(); };
  hooks.firstCatalogueCar = []() -> nlohmann::json {
    const auto& cars = garage::CarCatalog::Get().cars();
    if (cars.empty()) return nlohmann::json();
    return nlohmann::json{{"name", cars.front().codeName}};
  };
  hooks.getFuel = [] { return garage::ServiceCarPage::GetFuel(); };
  hooks.increaseFuel = [](int units) { garage::ServiceCarPage::IncreaseFuel(units); };
  hooks.manageFinishedTimers = [] {
    garage::TimerManager* watcher = garage::TimerManager::p();
    return watcher && watcher->ManageFinishedTimers();
  };
  hooks.openGlobalChat = [] { Zandrel::SocialNetwork::OpenGlobalChat(); };
  hooks.closeGlobalChat = [] { Zandrel::SocialNetwork::CloseGlobalChat(); };
}

}  // namespace korvask::app
