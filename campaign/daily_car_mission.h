#pragma once
// Daily car missions: one car's four missions of one server day, and their stored JSON under
// "DailyCarMissionSet." + the car's code name.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"

namespace garage {
class CarData;
}

namespace campaign {

enum class DailyCarMissionType : int {
  totalNitroTime = 0,
  reachNitro1 = 1,
  reachNitro2 = 2,
  totalDriftDistance = 3,
  destroyObjects = 4,
  perfectLaunch = 5,
  speedRecord = 6,
  playOnline = 7,
  winOnline = 8,
  winCar = 9,
  winStronger = 10,
  winOnlineRepatedly = 11,
  playFriendly = 12,
  upgradeCar = 13,
  customizeCar = 14,
};
inline constexpr int kDailyCarMissionTypes = 15;

struct DailyCarMission {
  DailyCarMissionType type = DailyCarMissionType::totalNitroTime;
  float value = 0.0f;
  int total = 1;
  std::string param;
  int gemReward = 0;
  int coinReward = 0;
  bool claimed = false;

  bool isDone() const { return value >= static_cast<float>(total); }
  // False for a done mission; else adds (capped at the target) and tells whether this step
  // reached it.
  bool AddValue(float amount);
  std::string ToString() const;

  // A new mission of that type for the car, drawn with the engine's generator; none when the
  // type does not apply (level below 3 for the online types, every upgrade group capped).
  static std::optional<DailyCarMission> GetDailyMissionOfType(garage::CarData& car, DailyCarMissionType type);
  static std::string GetCarUpgradeNameByCodeName(const std::string& key);
  static std::string GetCustomizeNameByCodeName(const std::string& key);
  static bool GetGemCoinRandom();
};

struct DailyCarMissionSet {
  static constexpr const char* kPrefix = "DailyCarMissionSet.";
  static constexpr size_t kMaxText = 16 * 1024;

  std::string carCodeName;
  std::string dateStr;  // the server date (see campaign/pref_dates.h)
  std::vector<DailyCarMission> missions;

  // The set's day; none when `dateStr` is unreadable.
  std::optional<Velmo::Core::DateTime> Day() const;
  nlohmann::ordered_json ToJson() const;
  static std::optional<DailyCarMissionSet> FromJson(const nlohmann::json& j);
  void Save() const;

  // The stored set of the car; none when nothing readable is stored (unreadable text is logged).
  static std::optional<DailyCarMissionSet> GetLastDailyCarMissionSetOfCar(garage::CarData& car);
  static DailyCarMissionSet GenerateDailyCarMissionSet(garage::CarData& car, Velmo::Core::DateTime date);
};

}  // namespace campaign
