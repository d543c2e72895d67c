#pragma once
// The settings page: shows the player's settings record and changes it; every change goes to
// the cached record and at once to the player prefs under "Settings.". It also opens the
// credits page and the support e-mail.
#include <array>
#include <string>

#include "engine/object.h"
#include "network/settings_menu.h"
#include "ui/page.h"

namespace engine {
class SpriteRenderer;
}

namespace ui {
class CheckBox;
class CustomTextMesh;
class MatchScreenSize;
}  // namespace ui

namespace frontend {

class SettingsMenu : public ui::Page {
 public:
  using GameSettings = Zandrel::SettingsMenu::GameSettings;

  static constexpr std::array<const char*, 4> kGraphicNames{"بسیار بالا", "بالا", "متوسط", "پایین"};
  static constexpr std::array<const char*, 4> kResolutionNames{"عالی", "خوب", "متوسط", "پایین"};

  // Scene data.
  engine::Ref<engine::SpriteRenderer> tiltModeCb, touchModeCb;
  engine::Ref<ui::CustomTextMesh> graphicLevelStatusTxt, resoulationStatusTxt;
  engine::Ref<ui::CheckBox> musicStatusCB, carSoundStatusCB, fxSoundStatusCB, motionBlurStatusCB, lensFlareEffectCB;
  engine::Ref<ui::MatchScreenSize> screenView;
  engine::Ref<ui::Page> creditPage;

  // The record last shown; none while the facade is not logged in.
  std::shared_ptr<GameSettings> _settings;

  void Init() override;
  void UpdateUI();

  void SetTiltMode();
  void SetTouchMode();
  void ToggleMusicStatus();
  void ToggleCarSoundStatus();
  void ToggleFxSound();
  void ToggleGraphicLevel();
  void ToggleResoulationStatus();
  void ToggleMotionBlurStatus();
  void ToggleLensFlareStatus();
  void ShowCredit();
  void ShowSupport();

  const engine::MethodTable& methods() const override;

 private:
  void SetInput(Zandrel::InputType type);
  void ToggleFlag(bool GameSettings::*field, const char* pref);
  void InitScreenView();
};

}  // namespace frontend
