#pragma once
// What the race needs of the layers above it (the garage's car creation, the campaign's level
// records and mission tracker, the daily missions, the result pages and fuel), filled once at
// start-up from app/. Unset hooks answer as a race without those layers would: cars come from
// the catalogue by the record's "name", there are no missions, the result and a lost link's
// reason are logged, fuel is free (one unit always left, no fuel page), badges and balloons get
// no pictures, an online opponent keeps its record's look, the result page gets no car
// pictures, a level without a record races the request's `others` (or no one) and the side
// games' done counts are kept in the player's prefs. Each engine run has its own.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "network/zandrel_types.h"
#include "race/game_property.h"

namespace engine {
class Object;
}  // namespace engine

namespace vehicle {
class Car;
}  // namespace vehicle

namespace ui {
class Page;
}  // namespace ui

namespace race {

// A story level as the race reads it.
struct StoryLevel {
  std::vector<OtherPlayer> otherPlayers;
  int32_t recomandedScore = 0;
  std::string charachterName;  // empty for ordinary levels
  std::string icon;            // the level's picture; empty when it has none
  bool isDone = false;
  int32_t firstCointReward = 0;
  std::string winClip, loseClip;  // dialogue clips; empty when missing
  // What the pause page shows: the place stars earned and the level's two missions.
  struct Mission {
    std::string text;
    bool done = false;
  };
  int32_t positionStars = 0;
  std::vector<Mission> missions;
};

// A side game (drift, speed camera or ladder) as the race reads it.
struct SideGame {
  struct LaderStep {
    int32_t reward = 0;
    bool isDone = false;
    int32_t targetLaps = 1;
    int32_t recomandedScore = 0;
    std::vector<OtherPlayer> otherPlayers;
  };
  std::vector<ScoreReward> scoreRewards;
  std::vector<LaderStep> laderGameDatas;
};

// What a result page is opened with.
struct RaceResult {
  GameProperty::GameType mode = GameProperty::GameType::offlineRace;
  int place = 0;
  float playerTime = 0.0f;
  float opponentTime = 0.0f;  // the first opponent's time, real or predicted; 0 without one
  bool win = false;
  // Drift and speed-camera challenges: the meter's total (metres or summed km/h) and how many
  // score targets it passed.
  float score = 0.0f;
  int reachedTargets = 0;
  // The tutorial: the graphics level chosen from the measured frame rate, and its name.
  int graphicLevel = 0;
  std::string graphicLvl;
};

// The daily missions an online race advances.
enum class OnlineMission { PlayFriendly, PlayOnline, WinOnline, WinRepeatedly, WinCar, WinStranger, LoseOnline };

struct RaceHooks {
  // A car made from a car record at a position and heading; none when it cannot be made.
  std::function<vehicle::Car*(const nlohmann::json& record, const engine::Vector3& position, float heading)> createCar;
  std::function<std::optional<StoryLevel>(int chapter, int level)> getGameLevelData;
  std::function<std::optional<SideGame>(int chapter, int index)> getSecondaryGameLevelData;
  // Side-game done counts: score targets reached and ladder steps won.
  std::function<int(int chapter, int index)> getScoreRewardCount, getLaderCount;
  std::function<void(int chapter, int index, int count)> setScoreRewardCount, setLaderCount;
  std::function<void(vehicle::Car& car)> missionInit;
  std::function<void(int place)> missionSetPosition;
  std::function<void()> missionPerfectLaunch;
  std::function<void(bool inGame)> setDailyMissionsInGame;
  std::function<void(const RaceResult& result)> showResult;
  // The result page's opponent time, replaced once the first opponent has really finished.
  std::function<void(float seconds)> setOpponentRecord;
  std::function<bool(int units)> decreaseFuel;
  std::function<int()> getFuel;
  // Opens the fuel page with `back` as its back page.
  std::function<void(ui::Page* back)> showCarService;
  // Online races: a daily mission step (WinCar names the opponent's car code name), the result
  // page's refresh and an opponent's rematch request, the reason a lost link shows on the login
  // page, and an avatar picture (an avatar id) put on a badge or a chat balloon.
  std::function<void(OnlineMission mission, const std::string& carCodeName)> onlineMission;
  std::function<void()> refreshResult;
  std::function<void(int32_t playerId)> rematchRequested;
  std::function<void(Zandrel::DisconnectReason reason)> setLoginReason;
  std::function<void(engine::Object& viewer, const std::string& avatar)> setAvatar;
  // Online races: a car's look drawn from `seed` (the same draws on every client, the shared
  // generator left as it was), and the result page's pictures of the player's car and racer
  // slot 1's, made while the race of that mode is set up.
  std::function<void(vehicle::Car& car, int32_t seed)> randomizeCar;
  std::function<void(GameProperty::GameType mode)> renderCarImages;

  static RaceHooks& Get();  // the current run's

  // The calls the race makes; each treats a missing hook as the description above says.
  static vehicle::Car* CreateCar(const nlohmann::json& record, const engine::Vector3& position, float heading);
  static std::optional<StoryLevel> GetGameLevelData(int chapter, int level);
  static std::optional<SideGame> GetSecondaryGameLevelData(int chapter, int index);
  static int GetScoreRewardCount(int chapter, int index);
  static void SetScoreRewardCount(int chapter, int index, int count);
  static int GetLaderCount(int chapter, int index);
  static void SetLaderCount(int chapter, int index, int count);
  static void MissionInit(vehicle::Car& car);
  static void MissionSetPosition(int place);
  static void MissionPerfectLaunch();
  static void SetDailyMissionsInGame(bool inGame);
  static void ShowResult(const RaceResult& result);
  static void SetOpponentRecord(float seconds);
  static bool DecreaseFuel(int units);
  static int GetFuel();
  static void ShowCarService(ui::Page* back);
  static void OnlineMissionStep(OnlineMission mission, const std::string& carCodeName = {});
  static void RefreshResult();
  static void RematchRequested(int32_t playerId);
  static void SetLoginReason(Zandrel::DisconnectReason reason);
  static void SetAvatar(engine::Object& viewer, const std::string& avatar);
  static void RandomizeCar(vehicle::Car& car, int32_t seed);
  static void RenderCarImages(GameProperty::GameType mode);
};

}  // namespace race
