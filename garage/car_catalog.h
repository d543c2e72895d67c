#pragma once
// The cars the game sells, from the content "garage/cars": each model's star class, the player
// level that unlocks it, its shop price and its five upgrade ladders (the models' own prices,
// gem prices and delivery times per level, before the design table's rules apply). Loaded once
// per run; a car missing from it takes the catalogue's default ladders.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "garage/cost.h"

namespace garage {

// The five upgrade groups, in the order every screen uses.
enum class UpgradeGroupId : int { engine = 0, gearbox = 1, wheels = 2, nitros = 3, body = 4 };
inline constexpr std::array<const char*, 5> kUpgradeGroupKeys = {"engine", "gearbox", "wheels", "nitros", "body"};

struct UpgradeLadder {
  UpgradeItem indexUpgrade;        // stat step per level
  std::vector<UpgradeItem> items;  // index 0 the stock part
};

struct ShopCarDetail {
  std::string codeName;
  int32_t fromStar = 1, toStar = 1;
  int32_t unlockLevel = 1;
  Cost cost;
  float maxCostCoin = 20000.0f;
  std::array<UpgradeLadder, 5> groups;
};

class CarCatalog {
 public:
  static constexpr const char* kContent = "garage/cars";
  static constexpr size_t kMaxCars = 256;
  static constexpr size_t kMaxLevels = 32;

  // The run's catalogue, loaded from the content on first use (empty, logged, when unreadable).
  static const CarCatalog& Get();
  // Replaces the run's catalogue; false (logged, unchanged) when the JSON is not a catalogue.
  static bool Load(const nlohmann::json& j);

  const std::vector<ShopCarDetail>& cars() const { return cars_; }
  const ShopCarDetail* Find(const std::string& codeName) const;
  // The entry of that car, or the default ladders under that name when it is not listed.
  ShopCarDetail DetailOrDefault(const std::string& codeName) const;

 private:
  std::vector<ShopCarDetail> cars_;
  std::array<UpgradeLadder, 5> defaultGroups_;
};

}  // namespace garage
