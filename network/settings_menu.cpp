/*
 * Loads the player's settings from the prefs once and keeps them in engine-held state, and scales
 * the screen size for a resolution level. Callers share one record, so a change made through one
 * pointer is seen by the others.
 */
#include "network/settings_menu.h"

#include "engine/runtime.h"
#include "engine/screen.h"
#include "network/game_network.h"

namespace Zandrel {

namespace {
struct SettingsState {
  std::shared_ptr<SettingsMenu::GameSettings> settings;
};
}  // namespace

std::shared_ptr<SettingsMenu::GameSettings>& SettingsMenu::settings() {
  return engine::State<SettingsState>().settings;
}

std::shared_ptr<SettingsMenu::GameSettings> SettingsMenu::GetSettings() {
  if (GameNetwork::GetStatus() != GameNetoworkStatus::Connected) return nullptr;
  // A reference to the cache slot, so the assignment below fills the cache itself.
  auto& settings = SettingsMenu::settings();
  if (!settings) {
    auto s = std::make_shared<GameSettings>();
    // Only a stored 0 selects tilt; a missing pref or another number gives touch.
    s->inputType = GameNetwork::GetInteger("Settings.inputType", 1) == 0 ? InputType::tilt : InputType::touch;
    s->musicStatus = GameNetwork::GetBoolean("Settings.musicStatus", true);
    s->carSoundStatus = GameNetwork::GetBoolean("Settings.carSoundStatus", true);
    s->fxSoundStatus = GameNetwork::GetBoolean("Settings.fxSoundStatus", true);
    s->graphicLevel = GameNetwork::GetInteger("Settings.graphicLevel", 0);
    s->resoulationStatus = GameNetwork::GetInteger("Settings.resoulationStatus", 0);
    s->motionBlurStatus = GameNetwork::GetBoolean("Settings.motionBlurStatus", true);
    s->lensFlareEffect = GameNetwork::GetBoolean("Settings.lensFlareEffect", true);
    // Derived at load and not read from a pref, so a later change of graphicLevel does not update
    // it.
    s->fps = s->graphicLevel == 0 ? 60 : 30;
    settings = std::move(s);
  }
  return settings;
}

engine::Vector2 SettingsMenu::GetResoulation(int32_t level) {
  // On a 1920 by 1080 screen, level 3 gives about 1248 by 702 and level 2 about 1728 by 972.
  const float factor = level == 3 ? 0.65f : level == 2 ? 0.9f : 1.0f;
  return {factor * static_cast<float>(engine::Screen::width()), factor * static_cast<float>(engine::Screen::height())};
}

}  // namespace Zandrel
