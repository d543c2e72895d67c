#pragma once
// The race's pause page. Online it offers only to leave (the cars keep running); offline the
// cars stop, a story race shows its missions, and the page's camera swings onto the car. From
// here the player continues, restarts for one fuel, opens the settings, returns to the garage
// or leaves an online race.
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "ui/page.h"

namespace ui {
class CheckBox;
class CustomTextMesh;
}  // namespace ui

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

class PauseMenu : public ui::Page {
 public:
  static constexpr float kBlendIn = 5.0f;
  static constexpr float kFollowAfterClose = 3.0f;

  engine::Ref<engine::Object> viewOnline, viewOffline;
  engine::Ref<ui::Page> settingsMenu;
  engine::Ref<vehicle::Car> curentCar;
  engine::Vector3 curentCarPos{0.0f};
  engine::Quaternion curentCarRot{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Ref<engine::Object> camParent;
  float followTime = 0.0f;
  engine::Ref<ui::CustomTextMesh> missionTxt0, missionTxt1;
  engine::Ref<engine::Object> missionsRoot;
  std::vector<engine::Ref<ui::CheckBox>> stars;  // three place stars, then one per mission

  void ShowPauseOnline();
  void ShowPauseOffline();

  void Init() override;
  void Back() override;
  void OnFrame() override;

  void Continue();
  void Restart();
  void Settings();
  void Garage();
  void Leave();
  const engine::MethodTable& methods() const override;

 private:
  void FillMissions();
  engine::Routine BackLater();
};

}  // namespace race
