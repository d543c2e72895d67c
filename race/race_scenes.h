#pragma once
// The race scenes "City-logic", "1", "4" and "5" and the tutorial scene "2", built in code over the
// content "race_scenes" (each scene's track layouts by record name, with their speed cameras; the
// lighting presets; the tutorial's and the test race's cars; the story cut-scenes' drives) and the
// track records.
#include <array>

namespace race {

// The race scenes' names.
inline constexpr std::array<const char*, 4> kRaceScenes{"City-logic", "1", "4", "5"};
// The tutorial race's scene, built the same way with the tutorial mode in it.
inline constexpr const char* kTutorialScene = "2";
// Registers a builder for each race scene and the tutorial scene with the engine's scene manager.
void RegisterRaceScenes();

}  // namespace race
