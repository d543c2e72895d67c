#pragma once
// What the garage needs of the layers above it (progression, daily missions, the store popup
// and the main menu), filled at start-up from app/. Unset hooks answer as a game without those
// layers would: XP goes straight onto the "Xp" resource, there are no daily missions, a missing
// currency is told by a toast, the menu's current car is the first stored "CAR" and showing
// another car changes nothing behind the garage pages, and no level-up page waits.
#include <functional>
#include <memory>
#include <string>

namespace ui {
class Page;
}

namespace garage {

class CarData;

struct GarageHooks {
  std::function<void(int xp)> addXP;
  // A daily-mission step by the mission's name ("Upgrade" for an installed level).
  std::function<void(const std::string& mission)> dailyMissionStep;
  // The not-enough-currency page: "ShowCoins" or "ShowGems", over `back`.
  std::function<void(ui::Page* back, const std::string& which)> showStoreMenu;
  std::function<std::shared_ptr<CarData>()> currentCar;
  // Makes that owned car the menu's current car (the car shown behind the garage pages).
  std::function<void(const std::string& codeName)> showMyCar;
  // A level-up page is waiting after XP was added; showing it over the current page is true
  // when it opened.
  std::function<bool()> levelUpWaiting;
  std::function<bool()> showLevelUp;

  static GarageHooks& Get();  // the current run's

  static void AddXP(int xp);
  static void DailyMissionStep(const std::string& mission);
  // True when a store page took over (the caller may hide what it was shown over).
  static bool ShowStoreMenu(ui::Page* back, const std::string& which);
  static std::shared_ptr<CarData> CurrentCar();
  static void ShowMyCar(const std::string& codeName);
  static bool LevelUpWaiting();
  static bool ShowLevelUp();
};

}  // namespace garage
