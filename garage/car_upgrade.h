#pragma once
// The five upgrade groups of a car model (engine, gearbox, wheels, nitro, body): each a ladder
// of levels whose installed level is kept in the car record under the group's key. The levels
// decide the car's four stats through fixed weightings; a preview set shows a level not yet
// installed. With the scene's design table each level's coin price comes from the shared price
// curve and its delivery time from its place in the ladder.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "garage/car_catalog.h"
#include "garage/car_data.h"
#include "garage/cost.h"
#include "vehicle/car.h"

namespace garage {

class CarUpgrade;

class UpgradeItemGroup {
 public:
  std::string codeName;
  int selectedIndex = 0;
  int previewIndex = 0;
  UpgradeItem indexUpgrade;
  std::vector<UpgradeItem> items;
  CarUpgrade* upgrade = nullptr;
  std::shared_ptr<CarData> data;
  float MaxCostCoin = 20000.0f;

  void Init(std::shared_ptr<CarData> record, float maxCostCoin, const std::string& key, CarUpgrade* owner);
  void CalculateAndFillItems();
  UpgradeItem& CalculateUpgradeByIndex(int index);
  float GetUpgrade() const { return Fraction(selectedIndex); }
  float GetPeviewUpgrade() const { return Fraction(previewIndex); }
  int count() const { return static_cast<int>(items.size()); }
  // The level, or none past either end.
  UpgradeItem* GetUpgradeByIndex(int index);
  // Installs the level (clamped to the ladder) into the record and the car's stats.
  void Set(int index);
  void Preview(int index);

 private:
  float Fraction(int index) const;
  bool Guard(int& index) const;
};

class CarUpgrade : public engine::Component {
 public:
  static constexpr const char* EngineCodeName = "engine";
  static constexpr const char* GearboxCodeName = "gearbox";
  static constexpr const char* WheelsCodeName = "wheels";
  static constexpr const char* NitrosCodeName = "nitros";
  static constexpr const char* BodyCodeName = "body";

  float MaxCostCoin = 20000.0f;
  UpgradeItemGroup engine, gearbox, wheels, nitros, body;
  vehicle::Car* me = nullptr;
  std::string carName;           // the model's code name
  int fromStar = 1, toStar = 1;  // the model's star class

  void Awake() override;
  // The model's ladders from its catalogue entry (editor data).
  void SetModel(const ShopCarDetail& detail);
  void Init(std::shared_ptr<CarData> data);
  void SetUpgradesEffect();
  void SetPreviewUpgradesEffect();
  const std::string& GetCarName() const { return carName; }
  UpgradeItemGroup& Group(UpgradeGroupId id);
  UpgradeItemGroup* GroupByKey(const std::string& key);

 private:
  vehicle::Car::CarStatus Weighted(bool preview) const;
};

}  // namespace garage
