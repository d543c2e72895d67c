/*
 * Each button handler fetches the shared settings record, changes one field in place, writes that
 * field to the prefs through GameNetwork and then calls UpdateUI, which redraws the widgets from
 * the record. Input, quality and resolution changes also start the input manager, the engine's
 * quality level or the screen view afresh. Without a record the handlers return before touching
 * anything. Scene references are tested before use, so a scene may leave out some of the widgets.
 */
#include "frontend/settings_menu.h"

#include "backend/entity.h"
#include "backend/property.h"
#include "backend/velmo_server_services.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/quality_settings.h"
#include "engine/sprite.h"
#include "network/game_network.h"
#include "race/input_manager.h"
#include "race/main_camera.h"
#include "ui/android_bridge.h"
#include "ui/custom_text_mesh.h"
#include "ui/main_menu_camera.h"
#include "ui/push_btn.h"
#include "ui/small_components.h"

namespace frontend {

using Zandrel::GameNetwork;
using Zandrel::InputType;

void SettingsMenu::Init() { UpdateUI(); }

// Fetches the record again instead of trusting `_settings`, so it has to run after a change, not
// before. With no record `_settings` becomes null and the widgets keep what they showed last.
void SettingsMenu::UpdateUI() {
  _settings = Zandrel::SettingsMenu::GetSettings();
  if (!_settings) return;
  const int input = static_cast<int>(_settings->inputType);
  // The chosen mode is drawn opaque and the other at half alpha: input 0 gives tilt 1.0 and touch
  // 0.5. Any other input type leaves both pictures as they are.
  if (input == 0 || input == 1) {
    if (auto* tilt = tiltModeCb.get()) tilt->color = {1.0f, 1.0f, 1.0f, input == 0 ? 1.0f : 0.5f};
    if (auto* touch = touchModeCb.get()) touch->color = {1.0f, 1.0f, 1.0f, input == 1 ? 1.0f : 0.5f};
  }
  if (auto* cb = musicStatusCB.get()) cb->SetValue(_settings->musicStatus);
  if (auto* cb = carSoundStatusCB.get()) cb->SetValue(_settings->carSoundStatus);
  if (auto* cb = fxSoundStatusCB.get()) cb->SetValue(_settings->fxSoundStatus);
  // The level indexes a table of four names, so a value outside 0 to 3 keeps the old text instead
  // of reading past the array.
  if (_settings->graphicLevel >= 0 && _settings->graphicLevel <= 3)
    if (auto* t = graphicLevelStatusTxt.get()) t->SetText(kGraphicNames[_settings->graphicLevel]);
  if (_settings->resoulationStatus >= 0 && _settings->resoulationStatus <= 3)
    if (auto* t = resoulationStatusTxt.get()) t->SetText(kResolutionNames[_settings->resoulationStatus]);
  if (auto* cb = motionBlurStatusCB.get()) cb->SetValue(_settings->motionBlurStatus);
  if (auto* cb = lensFlareEffectCB.get()) cb->SetValue(_settings->lensFlareEffect);
}

// The record holds the new type before the input manager is initialised again; outside a race
// there may be no manager, and then only the record, the pref and the page change.
void SettingsMenu::SetInput(InputType type) {
  const auto settings = Zandrel::SettingsMenu::GetSettings();
  if (!settings) return;
  settings->inputType = type;
  GameNetwork::SetInteger("Settings.inputType", static_cast<int>(type));
  UpdateUI();
  if (race::InputManager* input = race::InputManager::p()) input->Init();
}

void SettingsMenu::SetTiltMode() { SetInput(InputType::tilt); }
void SettingsMenu::SetTouchMode() { SetInput(InputType::touch); }

// `field` selects which bool of the record to flip and `pref` is the key it is stored under.
// Nothing ties the two together, so each caller must pass a matching pair.
void SettingsMenu::ToggleFlag(bool GameSettings::*field, const char* pref) {
  const auto settings = Zandrel::SettingsMenu::GetSettings();
  if (!settings) return;
  (*settings).*field = !((*settings).*field);
  // Stores the value after the flip: a flag that was true is saved as false.
  GameNetwork::SetBoolean(pref, (*settings).*field);
  UpdateUI();
}

void SettingsMenu::ToggleMusicStatus() { ToggleFlag(&GameSettings::musicStatus, "Settings.musicStatus"); }
void SettingsMenu::ToggleCarSoundStatus() { ToggleFlag(&GameSettings::carSoundStatus, "Settings.carSoundStatus"); }
void SettingsMenu::ToggleFxSound() { ToggleFlag(&GameSettings::fxSoundStatus, "Settings.fxSoundStatus"); }
void SettingsMenu::ToggleMotionBlurStatus() {
  ToggleFlag(&GameSettings::motionBlurStatus, "Settings.motionBlurStatus");
}
void SettingsMenu::ToggleLensFlareStatus() { ToggleFlag(&GameSettings::lensFlareEffect, "Settings.lensFlareEffect"); }

void SettingsMenu::ToggleGraphicLevel() {
  const auto settings = Zandrel::SettingsMenu::GetSettings();
  if (!settings) return;
  // Steps 0, 1, 2, 3 and back to 0; a negative or too large level also restarts at 0.
  settings->graphicLevel = settings->graphicLevel >= 3 || settings->graphicLevel < 0 ? 0 : settings->graphicLevel + 1;
  // The frame rate follows the new level: going from 3 to 0 gives 60, from 0 to 1 gives 30.
  settings->fps = settings->graphicLevel == 0 ? 60 : 30;
  GameNetwork::SetInteger("Settings.graphicLevel", settings->graphicLevel);
  engine::QualitySettings::SetQualityLevel(settings->graphicLevel);
  UpdateUI();
  InitScreenView();
}

void SettingsMenu::ToggleResoulationStatus() {
  const auto settings = Zandrel::SettingsMenu::GetSettings();
  if (!settings) return;
  // The same cycle as the graphic level: 2 becomes 3, while 3 or -1 becomes 0.
  settings->resoulationStatus =
      settings->resoulationStatus >= 3 || settings->resoulationStatus < 0 ? 0 : settings->resoulationStatus + 1;
  GameNetwork::SetInteger("Settings.resoulationStatus", settings->resoulationStatus);
  UpdateUI();
  InitScreenView();
}

// Sets the view up again after a quality or resolution change. The menu camera wins when there is
// one; the race camera is used only without it.
void SettingsMenu::InitScreenView() {
  ui::MatchScreenSize* view = screenView.get();
  if (!view) return;
  if (engine::Camera* menu = ui::MainMenuCamera::GetMyCamera()) {
    view->Init(menu);
    return;
  }
  // In a race: the race camera's texture, which the far and flare cameras then share.
  race::MainCamera* raceCamera = race::MainCamera::p();
  // With neither camera the view is still initialised, with a null camera.
  view->Init(raceCamera ? raceCamera->myCamera.get() : nullptr);
  if (raceCamera) raceCamera->InitOtherCameras();
}

void SettingsMenu::ShowCredit() {
  ui::Page* credit = creditPage.get();
  // Tested before Hide(), so a missing credits page leaves this page on screen.
  if (!credit) return;
  Hide();
  credit->Show(this);
}

// A missing entity or a missing "Mail" item yields an empty address, and the bridge is still
// called with it.
void SettingsMenu::ShowSupport() {
  const auto support = backend::VelmoServer::EntityManager::GetEntity("Support", "Global");
  const auto mail = support ? support->Item("Mail") : nullptr;
  const std::string address = mail ? mail->AsString() : std::string();
  engine::Log::Info(address);
  ui::AndroidBridge::Support(address);
}

// Binds the handlers to names on top of Page's own table. It is built once, on the first call, and
// shared by all instances; a new handler needs an entry here to be found by name.
const engine::MethodTable& SettingsMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("SetTiltMode", &SettingsMenu::SetTiltMode)
                                               .Add("SetTouchMode", &SettingsMenu::SetTouchMode)
                                               .Add("ToggleMusicStatus", &SettingsMenu::ToggleMusicStatus)
                                               .Add("ToggleCarSoundStatus", &SettingsMenu::ToggleCarSoundStatus)
                                               .Add("ToggleFxSound", &SettingsMenu::ToggleFxSound)
                                               .Add("ToggleGraphicLevel", &SettingsMenu::ToggleGraphicLevel)
                                               .Add("ToggleResoulationStatus", &SettingsMenu::ToggleResoulationStatus)
                                               .Add("ToggleMotionBlurStatus", &SettingsMenu::ToggleMotionBlurStatus)
                                               .Add("ToggleLensFlareStatus", &SettingsMenu::ToggleLensFlareStatus)
                                               .Add("ShowCredit", &SettingsMenu::ShowCredit)
                                               .Add("ShowSupport", &SettingsMenu::ShowSupport);
  return table;
}

}  // namespace frontend
