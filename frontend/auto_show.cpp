/*
 * Picks the next scene at start-up and makes sure a connected player owns a car before the menu
 * opens. It does all its work once in Start, through the network's stored player data.
 */
#include "frontend/auto_show.h"

#include "engine/log.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "network/game_network.h"
#include "ui/loading_manager.h"
#include "ui/tutorial_manager.h"

namespace frontend {

void AutoShowStandIn::Start() {
  // The player's objects are read and written below, so without a connection the routine to
  // "Login" starts and nothing is touched.
  if (Zandrel::GameNetwork::GetStatus() != Zandrel::GameNetoworkStatus::Connected) {
    StartRoutine(LoadSceneAfterLoading("Login"));
    return;
  }
  if (Zandrel::GameNetwork::GetPublicObjectsByTag(MenuManager::kCarTag).empty()) {
    const nlohmann::json car = MenuHooks::FirstCatalogueCar();
    const std::string name = car.is_object() ? MenuManager::CodeName(car) : std::string();
    // A catalogue without a usable car is logged but does not block the way to "Menu".
    if (name.empty()) {
      engine::Log::Error("AutoShow: the catalogue has no car to give");
    } else {
      Zandrel::GameNetwork::SetPublicObject(MenuManager::kCarTag, name, car);
      Zandrel::GameNetwork::SetInteger(MenuManager::kSelectedCar, 0);
      engine::Log::Info("AutoShow: the first car " + name + " is the player's");
    }
  }
  // Runs for players who already had a car too. Both the manager and the hint's state may be
  // absent.
  if (ui::TutorialManager* tm = ui::TutorialManager::p())
    if (auto* state = tm->GetState(kHint)) state->SetShowed(true);
  StartRoutine(LoadSceneAfterLoading("Menu"));
}

}  // namespace frontend
