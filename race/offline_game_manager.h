#pragma once
// The story race: the player's car against the level's scripted AI opponents over the level's
// laps. It builds the cars from their records, tunes the AI to the level, starts through the
// layout's engine-revving starter, decides the end and the place, plays the end scene, then
// opens the result, records the place for the level's missions and keeps the best time.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/routine.h"
#include "race/base_game_manager.h"
#include "race/race_hooks.h"

namespace ui {
class Page;
}  // namespace ui

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

class CountDowndEngineGameStarter;
class GameStarter;
class GamePlayer;

class OfflineGameManager : public BaseGameManager {
 public:
  static OfflineGameManager* p();
  // The record of the player's car for offline races, set by the menus before the scene loads.
  static nlohmann::json& myCarData();

  static constexpr float kEndSceneSeconds = 4.35f;
  static constexpr float kMinPredictSpeed = 1.0f;  // m/s: a stopped opponent still gets a finish time
  static constexpr size_t kMaxRecordBytes = 64 * 1024;

  engine::Ref<ui::Page> hud;
  engine::Ref<ui::Page> startPage;
  engine::Ref<vehicle::Car> currentCar;
  engine::Ref<vehicle::Car> opponent;
  int targetLaps = 1;
  engine::Ref<GameStarter> gameStarter;
  engine::Ref<engine::Object> hudPosLap;
  bool isOffline = false;

  // What the race shows and reports, for the result page and the tests.
  std::vector<std::string> opponentAvatars;
  std::vector<nlohmann::json> opponentRecords;  // the car records the opponents were made from
  float opponentRecord = 0.0f;                  // the first opponent's time: predicted, then real once it finishes
  int endPlace = 0;                             // 0 until the player has finished
  bool hurryShown = false;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  const engine::MethodTable& methods() const override;

  void InitGame(const GameProperty& gp) override;
  void SetGameRunning(std::string start);
  void SetGameEnd() override;
  void ShowEndAnim(int rank);

  // Stores the time under the level's best-time pref when there is none or it is lower.
  static void KeepBestTime(int chapter, int level, float time);
  static std::string BestTimeKey(int chapter, int level);
  static std::string ProgressionName(int chapter, int level);
  // The hurry banner's distance: metres to the end in whole hundreds, halves to the even one.
  static int HurryMetres(float normalProgress, float trackLength);

 private:
  bool MakePlayerCar(int slot);
  void MakeOpponents(const std::vector<OtherPlayer>& others);
  void RandomPlate(nlohmann::json& record) const;
  void SetAiScore(vehicle::Car& car, int score) const;
  void EndCheck();
  void Hurry();
  void Result(bool win, int place);
  engine::Routine EndSequence(int rank);

  StoryLevel gl;
  float opponentTimePredict = 0.0f;
  bool resultShown_ = false;
};

}  // namespace race
