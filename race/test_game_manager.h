#pragma once
// The test race: two cars chosen by code name, started without a count-down and without the
// connection check of every other race. Nothing ends it by itself; the player leaves it through
// the pause page, and the director's end call reaches only the base's empty one.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "race/base_game_manager.h"

namespace ui {
class Page;
class TutorialMiniCircleWindow;
class TutorialWindow;
}  // namespace ui

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

class GameStarter;

class TestGameManager : public BaseGameManager {
 public:
  static TestGameManager* p();
  static nlohmann::json& myCarData();

  static constexpr float kRunAfter = 0.1f;
  static constexpr const char* kLowGraphicsText =
      "تنظیمات گرافیک بازی روی حالت \"پایین\" تنظیم شد\nدر صورت تمایل می توانید با رفتن به قسمت تنظیمات گرافیک "
      "بازی را تغییر دهید";

  engine::Ref<ui::Page> hud, startPage;
  engine::Ref<vehicle::Car> currentCar, opponent;
  int targetLaps = 1;
  engine::Ref<GameStarter> gameStarter;
  std::vector<engine::Ref<ui::TutorialMiniCircleWindow>> tutorials;
  engine::Ref<ui::TutorialWindow> endTutorial;
  std::string myCarCodeName, otherCarCodeName;
  int myScore = 0, otherScore = 0;
  bool isTutorial = false;

  void Awake() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

  void InitGame(const GameProperty& gp) override;
  void SetGameRunning();
  void StartedCountDown();
  void TutorialShowPerfectLaunch();
  void TutorialContinueGame();
  void TutorialGotoMenu();
  // Its own end (reached by name as "SetGameEnd"): stops the cars and sets the lowest graphics.
  void SetTestEnd();
};

}  // namespace race
