#pragma once
// What the toolkit reads of the player's settings record (music and effects switches, graphic
// and resolution levels). The record belongs to the network facade; until a source is set (or
// while it answers none, before the facade is connected) no settings are known.
#include <functional>
#include <optional>

namespace ui {

struct UiSettings {
  bool musicStatus = true;
  bool fxSoundStatus = true;
  int graphicLevel = 0;
  int resoulationStatus = 0;
};

class UiSettingsSource {
 public:
  using Source = std::function<std::optional<UiSettings>()>;
  // Read live: every call asks the source again. Each engine run has its own source.
  static std::optional<UiSettings> Get();
  static void Set(Source source);
};

}  // namespace ui
