#pragma once
// The track and laps of an online race, drawn from the session's shared seed so that every
// client of the session chooses the same.
#include <string>

#include "engine/random.h"

namespace frontend {

struct OnlineTrack {
  std::string scene;
  int levelIndex = 0;
  int targetLaps = 1;
};

// Draws from `random` (seeded with the session's seed): with new worlds on, a percentage draw
// below `newWorldsPercent` (clamped to 0..100) takes a new-world scene; otherwise a layout of
// "City-logic".
OnlineTrack DrawOnlineTrack(engine::RandomGenerator& random, bool useNewWorlds, int newWorldsPercent);

}  // namespace frontend
