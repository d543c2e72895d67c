/*
 * Turns a generator's draws into a scene, a level index and a lap count. Clients that share a seed
 * agree only while they make the same draws in the same order.
 */
#include "frontend/online_track.h"

#include <algorithm>
#include <array>

namespace frontend {

OnlineTrack DrawOnlineTrack(engine::RandomGenerator& random, bool useNewWorlds, int newWorldsPercent) {
  static constexpr std::array<const char*, 6> kNewWorlds{"1", "4", "5", "5", "4", "1"};
  OnlineTrack track;
  if (useNewWorlds) {
    const int r = random.Range(0, 100);
    // A draw below the percentage: 0 never takes a new world, 100 always does.
    if (r < std::clamp(newWorldsPercent, 0, 100)) {
      track.scene = kNewWorlds[static_cast<size_t>(random.Range(0, static_cast<int>(kNewWorlds.size())))];
      track.levelIndex = 0;
      track.targetLaps = random.Range(1, 4);
      return track;
    }
  }
  track.scene = "City-logic";
  track.levelIndex = random.Range(0, 10);
  const bool longLayout = track.levelIndex == 3 || track.levelIndex >= 6;
  // Range excludes its upper bound: layouts 3 and 6 to 9 run 2 or 3 laps, the rest 1 without a
  // draw.
  track.targetLaps = longLayout ? random.Range(2, 4) : 1;
  return track;
}

}  // namespace frontend
