#pragma once
// The race request a menu leaves for the race scene, and the records of the campaign it carries.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace race {

// A scripted opponent: its car code name and car record (JSON text).
struct OtherPlayer {
  std::string codeName;
  std::string jsonStr;
};

// One score target of a drift or speed-camera challenge.
struct ScoreReward {
  float score = 0.0f;
  int32_t rewardCoin = 0;
  bool isDone = false;
};

class GameProperty {
 public:
  enum class GameType : int32_t {
    onlineLeague = 0,
    offlineRace = 1,
    offlineSpeed = 2,
    offlinedrift = 3,
    offlineLader = 4,
    testMode = 5,
    onlineDuel = 6,
    tutorial = 7,
    onlineFriendly = 8,
  };

  int32_t chapter = 0;
  int32_t level = 0;
  int32_t levelIndex = 0;
  int32_t targetLaps = 0;
  std::optional<std::vector<OtherPlayer>> others;
  int32_t recomandedScore = 0;
  float time = 0.0f;
  std::optional<std::vector<ScoreReward>> scoreRewards;
  // A new request is an online league race: a menu that starts an offline race sets the type.
  GameType type = GameType::onlineLeague;
  // The local player's car is driven by its AI driver instead of the input (the autoplay).
  bool aiDrivesPlayer = false;

  static bool IsOnlineType(GameType t) {
    return t == GameType::onlineLeague || t == GameType::onlineDuel || t == GameType::onlineFriendly;
  }
  bool IsOnline() const { return IsOnlineType(type); }
};

const char* GameTypeName(GameProperty::GameType type);

}  // namespace race
