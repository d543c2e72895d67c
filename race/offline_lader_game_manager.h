#pragma once
// One step of a ladder side game: the player's car against the step's opponents over its laps,
// started by the engine-revving starter. The better the launch, the slower the single opponent
// sets off; the player wins only when nobody else has finished before him (a tie is a loss).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "race/base_game_manager.h"
#include "race/race_hooks.h"

namespace ui {
class Page;
}  // namespace ui

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

class GameStarter;

class OfflineLaderGameManager : public BaseGameManager {
 public:
  static OfflineLaderGameManager* p();
  static nlohmann::json& myCarData();

  engine::Ref<ui::Page> hud, startPage;
  engine::Ref<vehicle::Car> currentCar, opponent;
  int targetLaps = 1;
  engine::Ref<GameStarter> gameStarter;
  engine::Ref<engine::Object> hudPosLap;
  bool isLader = false;

  // What the race showed, for the result page and the tests.
  std::vector<std::string> opponentAvatars;
  std::vector<int> opponentScores;  // the AI score each opponent was tuned to
  float launchSpeed = 0.0f;         // the single opponent's speed at the start
  bool ended = false, won = false;
  bool hurryShown = false;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  const engine::MethodTable& methods() const override;

  void InitGame(const GameProperty& gp) override;
  void SetGameRunning(std::string start);
  void SetGameEnd() override;

  static std::string ProgressionName(int chapter, int level);

 private:
  void MakeOpponents(const std::vector<OtherPlayer>& others);
  void EndCheck();
  void Hurry();
  void Result(bool win);
};

}  // namespace race
