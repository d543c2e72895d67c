#pragma once
// What the result pages need of the layers above them (the garage's XP, the campaign's mission
// tracker and dialogues, the menus' header and league tables), filled at start-up from app/;
// fuel goes through the race's own hooks. Unset hooks answer as a game without those layers
// would: XP goes straight onto the "Xp" resource, there are no missions or dialogues (the pages
// leave at once), the perfect start is the online race's, the header is the scene's header bar
// (none without one), the league is the league table's (none without one) and the duel's pot
// is the one the duel menu staked.
#include <functional>
#include <string>
#include <vector>

namespace frontend {

// What the in-race mission tracker measured of the race that just ended.
struct RaceStats {
  float driftDistance = 0.0f;  // metres
  float nitroTime = 0.0f;      // seconds
  int destroyedObjects = 0;
  std::vector<bool> beforeStars;  // the level's stars as held before the race
  std::vector<bool> stars;        // three position stars, then one per mission
  std::vector<std::string> missions;
};

struct ResultHooks {
  std::function<void(int xp)> addXP;
  std::function<RaceStats()> raceStats;
  // The race's start was perfect (the launch grade "PERFECT" reached the online race manager).
  std::function<bool()> perfectStart;
  // Plays a dialogue clip and runs `done` when it has finished; false when no dialogue page
  // can play it (the caller then goes on at once).
  std::function<bool(const std::string& clip, std::function<void()> done)> playDialogue;
  std::function<void()> showHeader;
  // The player's league index (-1 below the first league).
  std::function<int()> leagueIndex;
  // The pot of the running duel.
  std::function<int()> duelPrize;
  // Leaves the online race session.
  std::function<void()> leaveSession;
  // The fly-in of an earned amount ("coin" or "xp").
  std::function<void(const std::string& type, int amount)> addAsset;

  static ResultHooks& Get();  // the current run's

  static void AddXP(int xp);
  static RaceStats Stats();
  static bool PerfectStart();
  static bool PlayDialogue(const std::string& clip, std::function<void()> done);
  static void ShowHeader();
  static int LeagueIndex();
  // 1000 + 25 x the league index.
  static int LeaguePrize();
  static int DuelPrize();
  static void LeaveSession();
  static void AddAsset(const std::string& type, int amount);
};

}  // namespace frontend
