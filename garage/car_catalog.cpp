/*
 * Reads the car catalogue from JSON and answers lookups by code name. The first Get loads the
 * content, and Load can replace the catalogue later. Load reads the default ladders before the
 * cars, because each car starts from a copy of them. Single bad numbers fall back to defaults,
 * while a broken structure rejects the whole document.
 */
#include "garage/car_catalog.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"

namespace garage {

namespace {

struct CatalogState {
  bool loaded = false;
  CarCatalog catalog;
};
CatalogState& S() { return engine::State<CatalogState>(); }

using nlohmann::json;

int32_t Int(const json& j, const char* key, int32_t def, int32_t lo, int32_t hi) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return def;
  // Read as 64 bits so that a large number is tested before it is narrowed. A value out of range
  // gives the default and is not clamped: 1500 for a 0 to 1000 stat with default 0 becomes 0.
  const int64_t v = it->get<int64_t>();
  return v < lo || v > hi ? def : static_cast<int32_t>(v);
}

Enums::CostType Type(const json& j, Enums::CostType def) {
  const auto it = j.find("type");
  if (it == j.end() || !it->is_string()) return def;
  const std::string t = it->get<std::string>();
  if (t == "coin") return Enums::CostType::coin;
  if (t == "gold") return Enums::CostType::gold;
  if (t == "both") return Enums::CostType::both;
  if (t == "money") return Enums::CostType::money;
  return def;
}

Cost ReadCost(const json& j, const std::string& codeName) {
  Cost c;
  c.codeName = codeName;
  if (!j.is_object()) return c;
  c.type = Type(j, Enums::CostType::coin);
  c.coin = Int(j, "coin", 0, 0, 100000000);
  c.newCoin = Int(j, "newCoin", 0, 0, 100000000);
  c.gold = Int(j, "gold", 0, 0, 100000000);
  c.deliverTime = Velmo::Core::CTime::FromSeconds(Int(j, "deliverSeconds", 0, 0, 30 * 86400));
  return c;
}

bool ReadLadder(const json& j, const std::string& key, UpgradeLadder& out) {
  if (!j.is_object()) return false;
  const json step = j.value("step", json::object());
  if (!step.is_object()) return false;
  out.indexUpgrade.topSpeed = Int(step, "topSpeed", 0, 0, 1000);
  out.indexUpgrade.acceleration = Int(step, "acceleration", 0, 0, 1000);
  out.indexUpgrade.Handling = Int(step, "handling", 0, 0, 1000);
  out.indexUpgrade.nitros = Int(step, "nitros", 0, 0, 1000);
  const auto levels = j.find("levels");
  if (levels == j.end() || !levels->is_array() || levels->empty() || levels->size() > CarCatalog::kMaxLevels)
    return false;
  // A car's own ladder is read over a copy of the default one, whose levels would otherwise stay
  // in front.
  out.items.clear();
  for (size_t i = 0; i < levels->size(); ++i) {
    UpgradeItem item;
    item.cost = ReadCost((*levels)[i], key + std::to_string(i));
    // Upgrade levels without a known type cost "both", whereas ReadCost falls back to coin.
    if ((*levels)[i].is_object()) item.cost.type = Type((*levels)[i], Enums::CostType::both);
    out.items.push_back(item);
  }
  return true;
}

bool ReadGroups(const json& j, std::array<UpgradeLadder, 5>& out) {
  if (!j.is_object()) return false;
  for (size_t g = 0; g < kUpgradeGroupKeys.size(); ++g) {
    const auto it = j.find(kUpgradeGroupKeys[g]);
    // All five groups must be present. Groups read before a failure stay changed in out, so
    // callers discard it on false.
    if (it == j.end() || !ReadLadder(*it, kUpgradeGroupKeys[g], out[g])) return false;
  }
  return true;
}

}  // namespace

const CarCatalog& CarCatalog::Get() {
  if (!S().loaded) {
    // Set before the attempt, so unreadable content is tried and logged once and not on every
    // call.
    S().loaded = true;
    const auto j = engine::Resources::LoadJson(kContent);
    if (!j || !Load(*j))
      engine::Log::Error("CarCatalog: the catalogue \"" + std::string(kContent) + "\" is unreadable");
  }
  return S().catalog;
}

bool CarCatalog::Load(const json& j) {
  // Everything is read into a separate catalogue that replaces the current one at the very end, so
  // a failure halfway leaves the old one whole.
  CarCatalog next;
  if (!j.is_object() || !ReadGroups(j.value("upgradeGroups", json()), next.defaultGroups_)) return false;
  const auto cars = j.find("cars");
  if (cars == j.end() || !cars->is_array() || cars->size() > kMaxCars) return false;
  for (const auto& c : *cars) {
    if (!c.is_object() || !c.contains("codeName") || !c["codeName"].is_string()) return false;
    ShopCarDetail d;
    d.codeName = c["codeName"].get<std::string>();
    d.fromStar = Int(c, "fromStar", 1, 0, 100);
    // The lower bound is fromStar, so a car from star 3 with toStar 2 gets 3.
    d.toStar = Int(c, "toStar", d.fromStar, d.fromStar, 100);
    d.unlockLevel = Int(c, "unlockLevel", 1, 0, 1000);
    d.cost = ReadCost(c.value("price", json::object()), d.codeName);
    d.maxCostCoin = static_cast<float>(Int(c, "maxCostCoin", 20000, 0, 100000000));
    d.groups = next.defaultGroups_;
    if (c.contains("upgradeGroups") && !ReadGroups(c["upgradeGroups"], d.groups)) return false;
    next.cars_.push_back(std::move(d));
  }
  S().loaded = true;
  S().catalog = std::move(next);
  return true;
}

// The first of several equal names wins. The pointer leads into the catalogue's own list and must
// not be kept across a Load.
const ShopCarDetail* CarCatalog::Find(const std::string& codeName) const {
  for (const auto& c : cars_)
    if (c.codeName == codeName) return &c;
  return nullptr;
}

ShopCarDetail CarCatalog::DetailOrDefault(const std::string& codeName) const {
  if (const ShopCarDetail* d = Find(codeName)) return *d;
  ShopCarDetail d;
  d.codeName = codeName;
  d.groups = defaultGroups_;
  return d;
}

}  // namespace garage
