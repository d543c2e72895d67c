#pragma once
// The race scenes "City-logic", "1", "4" and "5", built in code over the content "race_scenes"
// (each scene's track layouts by record name, and the lighting presets) and the track records.
#include <array>

namespace race {

// The race scenes' names.
inline constexpr std::array<const char*, 4> kRaceScenes{"City-logic", "1", "4", "5"};
// Registers a builder for each race scene with the engine's scene manager.
void RegisterRaceScenes();

}  // namespace race
