#pragma once
// The race screen's heads-up page and its displays: the race clock, the position and lap
// display, and the nitro-chaining lessons given the first time the player reaches the chain
// zone with two and with three bottles. The scene's page is `p`.
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "ui/page.h"

namespace ui {
class ShadowText;
class TutorialMiniCircleWindow;
}  // namespace ui

namespace vehicle {
class CarNitro;
}  // namespace vehicle

namespace race {

class GamePlayer;

// "mm':ss\"" and ":hh" for a time in seconds; minutes take more digits when needed.
struct ClockText {
  std::string big, small;
};
ClockText FormatClock(float seconds);

class HUDPage : public ui::Page {
 public:
  static HUDPage* p();
  static constexpr const char* kLesson2Key = "hasShownNitro2Tutroial";
  static constexpr const char* kLesson3Key = "hasShownNitro3Tutroial";

  engine::Ref<ui::Page> ingameChatMenu;
  engine::Ref<ui::TutorialMiniCircleWindow> nitroLvl2Tutorial;
  std::vector<engine::Ref<engine::Object>> nitroBtns;  // each with a child "Glow" and a sphere collider
  std::vector<engine::Ref<engine::Object>> nitroArrows;  // 0: two-bottle lesson, 1: three-bottle lesson
  bool isOffline = true;
  vehicle::CarNitro* nitro = nullptr;
  bool hasShownNitro2Tutroial = false;
  bool hasShownNitro3Tutroial = false;
  bool showinTutroial = false;

  void Awake() override;
  void OnDestroy() override;
  void Init() override;
  void OnFrame() override;

  void Pause();
  bool IsShowingChat() const;
  void ShowChat();
  const engine::MethodTable& methods() const override;

 private:
  void StartLesson(int level);
  void EndLesson();
  engine::Routine LessonReady();
  bool ScreenTouchedRight() const;
};

// The race clock: the online race's session time or the local racer's time, every 8th frame.
class HUDTimeOfGame : public engine::Component {
 public:
  static constexpr int kRedrawEvery = 8;

  engine::Ref<engine::Object> root;
  engine::Ref<ui::ShadowText> timeBig, timeSmall;
  float time = 0.0f;
  bool showing = false;
  bool isOnline = false;
  int optimize = 0;

  void Start() override;
  void Update() override;
  void Show(bool online);
  void Hide();
  void Redraw();
};

// The player's place and lap, refreshed five times a second.
class HudPosLapViewer : public engine::Component {
 public:
  engine::Ref<ui::ShadowText> posTxt, totalPosTxt, lapTxt, totalLapTxt;
  GamePlayer* myCar = nullptr;
  float _time = 0.0f;
  int updatePerSecond = 5;
  bool hasCar = false;

  void Start() override;
  void Update() override;
  void Init();
  void UpdateView();
};

}  // namespace race
