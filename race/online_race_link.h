#pragma once
// What the race screen asks of the online race manager, filled by that manager while it runs:
// the session time at which the race started, and giving the race up. Unset, an online race
// reads as started at session time 0 and giving up only leaves the scene.
#include <functional>

namespace race {

struct OnlineRaceLink {
  std::function<float()> startTime;
  std::function<void()> leaveAndLose;

  static OnlineRaceLink& Get();  // the current run's
  static float StartTime();
  static void LeaveAndLose();
};

}  // namespace race
