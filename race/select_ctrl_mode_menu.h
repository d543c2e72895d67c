#pragma once
// The in-race page on which the player picks tilt or touch steering while every car waits.
// A choice is stored in the player's prefs under "Settings.inputType"; the page continues by
// itself 10 s after its continue button came up.
#include <memory>

#include "engine/object.h"
#include "network/settings_menu.h"
#include "ui/page.h"

namespace race {

class SelectCtrlModeMenu : public ui::Page {
 public:
  static constexpr const char* kSettingKey = "Settings.inputType";
  static constexpr float kContinueAfter = 10.0f;
  static constexpr float kButtonAfter = 2.0f;

  engine::Ref<engine::Object> selector, tiltMode, touchMode;
  engine::Ref<engine::Object> continueBtn;
  std::shared_ptr<Zandrel::SettingsMenu::GameSettings> _settings;
  float continueTimer = -1.0f;
  float buffer = 0.0f, bufferScale = 0.0f;
  float scale = 1.0f;

  void Init() override;
  void OnFrame() override;
  void FixedUpdate() override;

  void SelectTiltMode();
  void SelectTouchMode();
  void ShowContinueBtn();
  void Continue();
  const engine::MethodTable& methods() const override;

 private:
  void Select(Zandrel::InputType type);
};

}  // namespace race
