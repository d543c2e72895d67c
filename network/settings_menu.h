#pragma once
// The player's settings record, read once per run from the prefs "Settings.*" while the
// facade is connected, and the render size of a resolution level. The settings page writes
// the prefs as the player changes them and updates the cached record.
#include <cstdint>
#include <memory>

#include "engine/math.h"

namespace Zandrel {

// The player's steering input (the race's input manager uses the same values).
enum class InputType { tilt = 0, touch = 1 };

class SettingsMenu {
 public:
  class GameSettings {
   public:
    InputType inputType = InputType::tilt;
    bool musicStatus = false;
    bool carSoundStatus = false;
    bool fxSoundStatus = false;
    int32_t graphicLevel = 0;  // 0..3
    int32_t resoulationStatus = 0;
    bool motionBlurStatus = false;
    bool lensFlareEffect = false;
    int32_t fps = 30;
  };

  // The cached record (none until first loaded; kept to the end of the run).
  static std::shared_ptr<GameSettings>& settings();

  // None while the facade is not Connected; else the cached record, loaded from the prefs on
  // the first call (touch input, sounds on, level 0, effects on, 60 fps at level 0 else 30).
  static std::shared_ptr<GameSettings> GetSettings();
  // The screen size scaled by 0.65 at level 3, 0.9 at level 2, else 1.
  static engine::Vector2 GetResoulation(int32_t level);
};

}  // namespace Zandrel
