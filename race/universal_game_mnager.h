#pragma once
// The race director of every race scene: it takes the request a menu left, chooses the track
// layout and lighting, hands the race to the mode of the request's type, seeds the shared
// generator, and in each physics step advances every racer and watches the local car for
// driving the wrong way. It owns the racers (slot 0 the local player) and answers what the
// cars, the AI, the HUD and the result pages ask about the race.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object_template.h"
#include "engine/random.h"
#include "race/base_game_manager.h"
#include "race/game_player.h"
#include "race/level_object.h"

namespace engine {
class Camera;
}  // namespace engine

namespace ui {
class Page;
}  // namespace ui

namespace race {

class PauseMenu;

class UniversalGameMnager : public BaseGameManager {
 public:
  // --- statics of the run ---
  static UniversalGameMnager* p();
  // The request the next race scene reads; kept after the race.
  static std::optional<GameProperty>& _gameProperty();
  static bool& _isTutorial();

  // --- scene data ---
  bool isTutorial = false;
  engine::Ref<BaseGameManager> onlineGameNanager, offlineRaceGameManager, offlineDrfitGameManager,
      offlineSpeedCamGameManager, offlineLaderGameManager, tutroialGameManager, testGameManager;
  vehicle::PathCurve* mainWay = nullptr;
  std::vector<std::shared_ptr<GamePlayer>> players;  // slot 0 is the local player
  std::vector<Placement> startPoses;
  engine::Ref<ui::Page> hud;
  engine::Ref<PauseMenu> pauseMenu;
  engine::Ref<engine::Camera> followCamera;  // the chase camera
  bool paused = false;
  engine::Ref<engine::Object> finishLine;
  std::vector<engine::Ref<LevelObject>> levels;
  std::vector<engine::Ref<LevelInit>> levelLights;
  std::string environmentScene;
  engine::ObjectTemplate flagTemplate;
  int hitMask = 0;
  std::vector<engine::Ref<FlagCheckPoint>> allFlags;

  static constexpr float kIndicatorAfter = 1.0f;  // seconds backwards (the racer's own test)
  static constexpr float kTurnBackAfter = 3.0f;   // further seconds of the indicator

  // --- engine entry points ---
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // --- instance operations ---
  // False (and an error logged) when the scene has no layout of that index.
  bool InitLevel(int index);
  void InitLevelLights(int index);
  LevelObject* GetLevel(int index) const;
  void Pause();
  void UnPause();
  void GetPlayerBackToRoad();
  void SetGameEnd() override;
  void CaptureAndShareScreenShot();
  void Save(const std::string& imagePath, const std::string& imageName);
  void ManageVideoAd(std::function<void()> onAdReady, std::function<void()> onAdPlayed);
  void CreateFlags(int count);
  void ShowNextFlag();
  BaseGameManager* currentManagerPtr() const { return currentManager.get(); }
  bool managerChosen() const { return initedmanager; }
  float wrongWaySeconds() const { return inverseTime; }

  // --- statics over the loaded director ---
  static bool IsOnline();
  static void SetCurrentCar(vehicle::Car* car, const std::string& name,
                            std::shared_ptr<Zandrel::ZandrelPlayer> player = nullptr);
  static void SetCurrentCar(vehicle::Car* car, std::shared_ptr<Zandrel::ZandrelPlayer> player);
  static void AddPlayer(vehicle::Car* car, const std::string& name);
  static void AddPlayer(vehicle::Car* car, std::shared_ptr<Zandrel::ZandrelPlayer> player);
  static vehicle::Car* GetCurrentCar();
  static GamePlayer* GetCurrentGamePlayer();
  static vehicle::Car* GetGamePlayerCarAt(int index);
  static GamePlayer* GetGamePlayerOfCar(const vehicle::Car& c);
  static GamePlayer* GetGamePlayerByPlayer(const Zandrel::ZandrelPlayer* player);
  static int getRankByCar(const vehicle::Car& c);
  static float GetDeltaPos(const vehicle::Car& from, const vehicle::Car& to);
  static void StartGamePlayers();
  static vehicle::PathCurve* GetMainCurve();
  static bool IsGameRunning();

  // Fills the car's and driver's hooks (vehicle::RaceServices) with this layer's answers.
  static void InstallVehicleServices();

 private:
  engine::Routine PlaceCarsOnGround();
  engine::Routine BackToRoad();
  engine::Routine ShowFirstFlag();
  engine::Routine Capture();
  static void SetSlot0(std::shared_ptr<GamePlayer> racer);

  engine::Ref<BaseGameManager> currentManager;
  float inverseTime = 0.0f;
  float lastProgress = 0.0f;
  bool initedmanager = false;
  int cuurentShowingFlagIndex = 0;
  std::vector<std::shared_ptr<GamePlayer>> replaced_;  // racers a slot-0 swap let go, kept for their holders
  engine::RandomGenerator screenshotNames_{static_cast<int32_t>(0x5C12EE)};  // apart from the race's draws
};

}  // namespace race
