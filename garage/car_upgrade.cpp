/*
 * Turns a car's stored upgrade levels into prices and stat changes. CarUpgrade takes a model's
 * ladders and budget through SetModel, then Init hands all five groups the same record, from which
 * each reads its installed level. Installing or previewing a level on a group calls back into the
 * owning CarUpgrade, which weighs all five groups together again and hands the result to the car.
 * SetModel has to run before Init, because Init prices whatever ladders and budget are there.
 */
#include "garage/car_upgrade.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "garage/design_manager.h"

namespace garage {

void UpgradeItemGroup::Init(std::shared_ptr<CarData> record, float maxCostCoin, const std::string& key,
                            CarUpgrade* owner) {
  data = std::move(record);
  MaxCostCoin = maxCostCoin;
  codeName = key;
  upgrade = owner;
  // The stored level is taken unclamped, and without a record it is 0. Fraction limits it later,
  // so a level beyond the ladder counts as full.
  selectedIndex = previewIndex = data ? data->GetInteger(codeName, 0) : 0;
  CalculateAndFillItems();
}

void UpgradeItemGroup::CalculateAndFillItems() {
  for (int i = 0; i < count(); ++i) CalculateUpgradeByIndex(i);
}

// Items must already hold the index, since at() throws otherwise. Without a design table the item
// keeps the price and delivery time it came with.
UpgradeItem& UpgradeItemGroup::CalculateUpgradeByIndex(int index) {
  UpgradeItem& item = items.at(static_cast<size_t>(index));
  item.topSpeed = index * indexUpgrade.topSpeed;
  item.acceleration = index * indexUpgrade.acceleration;
  item.Handling = index * indexUpgrade.Handling;
  item.nitros = index * indexUpgrade.nitros;
  const DesignManager* design = DesignManager::p();
  if (!design) return item;
  double sum = 0.0;
  // The curve only sets proportions: the whole ladder adds up to the budget. With curve values 1,
  // 2 and 5 and a budget of 20000 the sum is 8, so level 1 costs 20000 / 8 * 2 = 5000.
  for (int i = 0; i < count(); ++i) sum += design->upgradeCostNormal.Evaluate(static_cast<float>(i));
  // A flat-zero curve prices every level at nothing rather than dividing by zero.
  const double budget = upgrade ? upgrade->MaxCostCoin : MaxCostCoin;
  const double price = sum > 0.0 ? budget / sum * design->upgradeCostNormal.Evaluate(static_cast<float>(index)) : 0.0;
  // Clamped before the cast, because converting an out-of-range double to an integer is undefined.
  item.cost.coin = std::isfinite(price) ? static_cast<int32_t>(std::clamp(std::trunc(price), 0.0, 2147483647.0)) : 0;
  const bool samand = upgrade && upgrade->GetCarName() == "Samand";
  constexpr int kMinutes[] = {0, 5, 15, 30, 60, 120, 240, 480};
  // This covers the whole ladder, not just the requested level. Level 3 gets 15 minutes, or 900
  // seconds; level 0 and levels past 7 keep their own times, as do levels 1 and 2 of "Samand".
  for (int k = 1; k < count() && k < 8; ++k) {
    if (samand && k <= 2) continue;
    items[static_cast<size_t>(k)].cost.deliverTime = Velmo::Core::CTime::FromSeconds(kMinutes[k] * 60.0);
  }
  return item;
}

UpgradeItem* UpgradeItemGroup::GetUpgradeByIndex(int index) {
  return index >= 0 && index < count() ? &items[static_cast<size_t>(index)] : nullptr;
}

// The share of the ladder climbed: level 3 of five levels gives 3 / 4 = 0.75. A ladder of one
// level or none gives 0, which also avoids dividing by zero.
float UpgradeItemGroup::Fraction(int index) const {
  if (count() <= 1) return 0.0f;
  return std::clamp(static_cast<float>(index) / static_cast<float>(count() - 1), 0.0f, 1.0f);
}

// Corrects the caller's index in place, so Set and Preview go on with a valid level. An empty
// ladder is refused, as clamp would have no valid range.
bool UpgradeItemGroup::Guard(int& index) const {
  if (!data) {
    engine::Log::Info(codeName + "  CarData is Null");
    return false;
  }
  if (count() == 0) return false;
  if (index >= count()) engine::Log::Info(codeName + "error Index");
  index = std::clamp(index, 0, count() - 1);
  return true;
}

void UpgradeItemGroup::Set(int index) {
  if (!Guard(index)) return;
  selectedIndex = index;
  data->SetInteger(codeName, index);
  // The preview follows the installed level, so both sets of stats agree after a purchase.
  Preview(index);
  if (upgrade) upgrade->SetUpgradesEffect();
}

void UpgradeItemGroup::Preview(int index) {
  if (!Guard(index)) return;
  previewIndex = index;
  if (upgrade) upgrade->SetPreviewUpgradesEffect();
}

void CarUpgrade::Awake() { me = gameObject().GetComponent<vehicle::Car>(); }

void CarUpgrade::SetModel(const ShopCarDetail& detail) {
  carName = detail.codeName;
  fromStar = detail.fromStar;
  toStar = detail.toStar;
  MaxCostCoin = detail.maxCostCoin;
  UpgradeItemGroup* groups[] = {&engine, &gearbox, &wheels, &nitros, &body};
  for (size_t g = 0; g < 5; ++g) {
    groups[g]->indexUpgrade = detail.groups[g].indexUpgrade;
    groups[g]->items = detail.groups[g].items;
  }
}

void CarUpgrade::Init(std::shared_ptr<CarData> data) {
  engine.Init(data, MaxCostCoin, EngineCodeName, this);
  gearbox.Init(data, MaxCostCoin, GearboxCodeName, this);
  wheels.Init(data, MaxCostCoin, WheelsCodeName, this);
  nitros.Init(data, MaxCostCoin, NitrosCodeName, this);
  body.Init(data, MaxCostCoin, BodyCodeName, this);
  SetUpgradesEffect();
}

// Each stat's weights add up to its divisor, so results stay within 0 to 1. With engine 1, wheels
// 0.5 and body 0, top speed is (3 + 1 + 0) / 6, about 0.67.
vehicle::Car::CarStatus CarUpgrade::Weighted(bool preview) const {
  auto f = [preview](const UpgradeItemGroup& g) { return preview ? g.GetPeviewUpgrade() : g.GetUpgrade(); };
  const float E = f(engine), G = f(gearbox), W = f(wheels), N = f(nitros), B = f(body);
  vehicle::Car::CarStatus s;
  s.topSpeed = (3 * E + 2 * W + B) / 6;
  s.acceleration = (2 * E + 3 * G + 2 * B) / 7;
  s.handeling = (3 * W + 2 * B) / 5;
  s.nitro = N;
  return s;
}

void CarUpgrade::SetUpgradesEffect() {
  // Looked up again here in case the effect is requested before Awake has found the car.
  if (!me) me = gameObject().GetComponent<vehicle::Car>();
  if (!me) return;
  me->ResetUpgrades();
  me->InstallUpgrade(Weighted(false));
}

void CarUpgrade::SetPreviewUpgradesEffect() {
  if (!me) me = gameObject().GetComponent<vehicle::Car>();
  if (!me) return;
  me->ResetPreviewUpgrades();
  me->InstallPreviewUpgrade(Weighted(true));
}

UpgradeItemGroup& CarUpgrade::Group(UpgradeGroupId id) {
  // The array order must match both UpgradeGroupId and kUpgradeGroupKeys, since GroupByKey turns a
  // key's position into an id.
  UpgradeItemGroup* groups[] = {&engine, &gearbox, &wheels, &nitros, &body};
  return *groups[static_cast<int>(id)];
}

UpgradeItemGroup* CarUpgrade::GroupByKey(const std::string& key) {
  for (int g = 0; g < 5; ++g)
    if (key == kUpgradeGroupKeys[static_cast<size_t>(g)]) return &Group(static_cast<UpgradeGroupId>(g));
  return nullptr;
}

}  // namespace garage
