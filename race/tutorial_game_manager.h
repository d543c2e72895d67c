#pragma once
// The first session's guided race in the scene "2": one lap against one weak opponent, both cars
// from records in the scene. It lowers the graphics while it runs, records the steps of the
// tutorial funnel, shows its hints, offers the control choice three seconds after the start,
// measures the frame rate, and at the finish chooses and stores the player's graphics from it.
// A lost connection only gets logged: the race goes on offline.
#include <array>
#include <string>
#include <vector>

#include "network/game_network.h"
#include "race/base_game_manager.h"
#include "race/race_hooks.h"

namespace ui {
class MatchScreenSize;
class Page;
class TutorialMiniCircleWindow;
}  // namespace ui

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

class GameStarter;
class GamePlayer;

class TutorialGameManager : public BaseGameManager {
 public:
  // Listens while the tutorial runs: logs the disconnect and the login, nothing else.
  class TutorialEventHandler : public Zandrel::NetworkEventHandler {
   public:
    void OnMatched(const std::shared_ptr<Zandrel::GameNetwork::GameSession>&) override {}
  };

  // What the frame rate chooses.
  struct Graphics {
    const char* name;
    int32_t graphicLevel;
    int32_t resoulationStatus;
    bool motionBlur;
    bool lensFlare;
    int32_t fps;
  };
  static Graphics GraphicsFor(int averageFps);

  static TutorialGameManager* p();
  static nlohmann::json& myCarData();
  static std::string& graphicLvl();
  static int32_t& graphicLevel();

  static constexpr float kControlChoiceAfter = 3.0f;
  static constexpr float kEndSceneSeconds = 4.35f;

  engine::Ref<ui::Page> hud, startPage, selectCtrlPage;
  engine::Ref<vehicle::Car> currentCar, opponent;
  int targetLaps = 1;
  engine::Ref<GameStarter> gameStarter;
  std::vector<engine::Ref<ui::TutorialMiniCircleWindow>> tutorials;
  engine::Ref<engine::Object> tutorialSceneObjects;
  engine::Ref<ui::MatchScreenSize> screenView;  // the quad that shows the main camera
  std::string myCarJson, otherCarJson;
  bool isTutorial = false;
  std::array<bool, 6> wayPonitDone{};
  bool hurryShown = false;
  bool ended = false;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  const engine::MethodTable& methods() const override;

  void InitGame(const GameProperty& gp) override;
  void StartedCountDown();
  void SetGameRunning(std::string start);
  void TutorialShowPerfectLaunch();
  void TutorialContinueGame();
  // The end of the tutorial race, reached by its own end check. The director's end call
  // (`SetGameEnd`) stays the base's and does nothing here.
  void SetTutorialEnd();
  // The average of the whole seconds measured so far, in frames per second (0 before one).
  int AverageFps() const { return count > 0 ? sum / count : 0; }
  // The hurry banner's distance: metres to the end in whole tens, halves to the even ten.
  static int HurryMetres(float normalProgress, float trackLength);

 private:
  void MeasureFrame();
  void EndCheck();
  void Hurry(GamePlayer& me);
  void ProgressSteps(const GamePlayer& me);
  void ApplyGraphics();
  engine::Routine ControlChoiceLater();
  engine::Routine EndSequence();

  float t = 0.0f;
  int frames = 0, sum = 0, count = 0;
  TutorialEventHandler handler_;
  bool handlerInstalled_ = false;
};

}  // namespace race
