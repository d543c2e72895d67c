/*
 * Forwards the garage's requests to whatever function stands in the current run's hook table and
 * gives a fallback answer when that slot is empty, so garage code can call the statics without
 * testing slots itself.
 */
#include "garage/garage_hooks.h"

#include "engine/runtime.h"
#include "garage/car_data.h"
#include "network/game_network.h"
#include "ui/toast_manager.h"

namespace garage {

GarageHooks& GarageHooks::Get() { return engine::State<GarageHooks>(); }

void GarageHooks::AddXP(int xp) {
  if (Get().addXP) return Get().addXP(xp);
  Zandrel::GameNetwork::SetExperience(Zandrel::GameNetwork::GetExperience() + xp);
}

void GarageHooks::DailyMissionStep(const std::string& mission) {
  if (Get().dailyMissionStep) Get().dailyMissionStep(mission);
}

bool GarageHooks::ShowStoreMenu(ui::Page* back, const std::string& which) {
  if (Get().showStoreMenu) {
    Get().showStoreMenu(back, which);
    return true;
  }
  // A false return tells the caller that no page opened; any name but "ShowGems" gets the coin
  // message.
  ui::ToastManager::Show(which == "ShowGems" ? "الماس کافی نیست" : "سکه کافی نیست");
  return false;
}

std::shared_ptr<CarData> GarageHooks::CurrentCar() {
  if (Get().currentCar) return Get().currentCar();
  auto cars = CarData::LoadPlayerCars();
  // Null when no hook is set and no car is stored, so callers must test the result.
  return cars.empty() ? nullptr : cars.front();
}

void GarageHooks::ShowMyCar(const std::string& codeName) {
  if (Get().showMyCar) Get().showMyCar(codeName);
}

bool GarageHooks::LevelUpWaiting() { return Get().levelUpWaiting && Get().levelUpWaiting(); }

bool GarageHooks::ShowLevelUp() { return Get().showLevelUp && Get().showLevelUp(); }

}  // namespace garage
