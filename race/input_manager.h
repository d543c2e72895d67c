#pragma once
// The player's controls: tilt or touch on a phone, keys on the desktop editor, turned into the
// four driving inputs of the holder the car reads (a headless run leaves them to its driver). The on-screen buttons are HudInputBtn
// components found by touch through colliders on objects tagged "HUDBTN".
#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "network/settings_menu.h"
#include "vehicle/input_manager.h"

namespace race {

class HudInputBtn : public engine::Component {
 public:
  static constexpr const char* kTag = "HUDBTN";

  engine::Ref<engine::SpriteRenderer> renderer;
  std::shared_ptr<const engine::Sprite> state0, state1;  // normal and pressed images
  bool isTouched = false;
  bool rayCasted = false;  // hit by a touch in the current step
  float touchScale = 1.0f;
  float targetScale = 1.0f;
  engine::Vector3 firstScale{1.0f};
  float scale = 1.0f;
  bool vis = true;

  void Start() override;
  void Update() override;
  void SetTouched(bool b);
  void SetVisible(bool b);
};

class InputManager : public vehicle::InputManager {
 public:
  // The scene's controls; none when the scene's holder is a plain one.
  static InputManager* p();

  InputType inputType = InputType::tilt;
  engine::Ref<engine::Camera> uiCamera;
  engine::Ref<engine::Object> tiltModeView, touchModeView;
  engine::Ref<HudInputBtn> nitroBtnTilt, brakeBtnTilt;
  engine::Ref<HudInputBtn> nitroBtnTouch, brakeBtnTouch, rightBtn, leftBtn;
  std::shared_ptr<Zandrel::SettingsMenu::GameSettings> settings;
  engine::Vector3 nitroBtnTouchTrans{0.0f}, brakebtnTouchTrans{0.0f};
  float nitroEnableTime = 0.0f;
  float nitroBrakeY = -1.6f;
  float tiltValue = 0.0f;

  static constexpr float kTiltGain = 1.4f;
  static constexpr float kTouchSteer = 0.7f;
  static constexpr float kKeySteer = 0.8f;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  // Reads the scheme from the settings and shows its view; nitro is ignored for a second.
  void Init();

 private:
  void KeyboardPath();
  void TiltPath();
  void TouchPath();
  void CastButtons(std::initializer_list<HudInputBtn*> buttons);
  void ReadNitroAndBrake(HudInputBtn* nitroBtn, HudInputBtn* brakeBtn);
  bool warnedNoCamera_ = false;
};

}  // namespace race
