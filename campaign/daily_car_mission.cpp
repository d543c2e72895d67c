/*
 * Draws four missions of different types for one car, words them in Persian, counts their progress
 * and keeps them as JSON text under a key made from the car's code name.
 * GenerateDailyCarMissionSet draws types at random and GetDailyMissionOfType either fills one in
 * or declines it for the current player and car. Generating does not store anything: the caller
 * has to call Save, and GetLastDailyCarMissionSetOfCar later reads the same key back through
 * FromJson. Type numbers tie the parts together, since they index the range table and are also
 * what is stored.
 */
#include "campaign/daily_car_mission.h"

#include <algorithm>
#include <array>

#include "campaign/pref_dates.h"
#include "campaign/record_fields.h"
#include "core/util_old.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/random.h"
#include "frontend/menu_manager.h"
#include "garage/car_catalog.h"
#include "garage/car_data.h"
#include "network/game_network.h"
#include "platform/device_clock.h"

namespace campaign {

using Velmo::Core::DateTime;
using Velmo::Core::Util_old;
using Zandrel::GameNetwork;

namespace {

// The upper bound is excluded; draws such as R(0, 5) into a five-entry table depend on that.
int R(int a, int b) { return engine::Random::Range(a, b); }
int Rounded(int value, int k) { return Util_old::ReoundCost(value, k); }

// One row per counted mission type. The reward grows linearly with the place of the target between
// tLow and tHigh, so those two must differ or the division in GetDailyMissionOfType breaks.
struct Range {
  bool needsLevel3;
  int low, high;    // the target's range, b excluded
  int round;        // rounding of the target (1: none)
  int tLow, tHigh;  // the range t is measured on
  int gemLow, gemHigh, coinLow, coinHigh;
};
// Indexed by the numeric value of the mission type, 0 to 12, so a row can only move together with
// its enumerator.
constexpr std::array<Range, 13> kRanges = {{
    {false, 50, 150, 5, 50, 150, 2, 7, 500, 2000},
    {false, 5, 15, 5, 5, 15, 2, 7, 500, 2000},
    {false, 5, 15, 5, 5, 15, 2, 7, 500, 2000},
    {false, 500, 3000, 50, 500, 3000, 2, 7, 500, 3000},
    {false, 50, 300, 5, 50, 300, 2, 8, 500, 2000},
    {false, 3, 10, 1, 3, 10, 3, 10, 1000, 3000},
    {false, 500, 3000, 500, 500, 3000, 2, 8, 500, 2000},
    {true, 1, 10, 1, 1, 10, 1, 10, 500, 5000},
    {true, 1, 5, 1, 1, 5, 2, 10, 1000, 6000},
    {true, 1, 3, 1, 1, 3, 2, 6, 1000, 3000},
    {true, 1, 5, 1, 1, 5, 2, 10, 1000, 5000},
    {true, 2, 5, 1, 2, 5, 6, 15, 3000, 7500},
    {true, 1, 5, 1, 1, 5, 1, 5, 500, 3000},
}};

// The keys have to match those in `kUpgradeGroupKeys`, because an upgrade mission stores its param
// from there and ToString looks the name up here.
constexpr std::array<std::pair<const char*, const char*>, 5> kGroups = {{{"engine", "موتور"},
                                                                         {"gearbox", "جعبه دنده"},
                                                                         {"wheels", "لاستیک"},
                                                                         {"nitros", "نیترو"},
                                                                         {"body", "بدنه"}}};
constexpr std::array<int, 5> kGroupCaps = {7, 7, 7, 5, 7};  // in the order of `kUpgradeGroupKeys`
constexpr std::array<std::pair<const char*, const char*>, 5> kKinds = {
    {{"Color", "رنگ"}, {"Height", "ارتفاع"}, {"Spoiler", "باله"}, {"Sticker", "برچسب"}, {"Ring", "رینگ"}}};

// Picks a car from the cheapest unlock level up to one place beyond the current car. With ten cars
// and the current one at index 3, the draw is R(0, 5), giving 0 to 4. A current car that is not in
// the catalogue leaves i at -1, so the draw is R(0, 1) and the first car is taken.
std::string WinCarParam() {
  std::vector<garage::ShopCarDetail> cars = garage::CarCatalog::Get().cars();
  if (cars.empty()) return {};
  // The sort works on a copy, so the catalogue keeps its own order; stable sorting keeps cars of
  // equal level in catalogue order.
  std::stable_sort(cars.begin(), cars.end(), [](const auto& a, const auto& b) { return a.unlockLevel < b.unlockLevel; });
  const std::string& current = frontend::MenuManager::currentCarCodeName();
  int i = -1;
  for (size_t k = 0; k < cars.size(); ++k)
    if (cars[k].codeName == current) {
      i = static_cast<int>(k);
      break;
    }
  const int pick = R(0, std::min(static_cast<int>(cars.size()), i + 2));
  return cars[static_cast<size_t>(pick)].codeName;
}

int DeviceDayOfYear() {
  return DateTime::FromUnixTimeMilliseconds(platform::DeviceClock::NowUnixMilliseconds()).ToLocalTime().DayOfYear();
}

// Folds every outcome other than a successful read into false. A caller makes a field required by
// testing the result and optional by ignoring it.
template <class T>
bool Read(const nlohmann::json& j, const char* key, T& out) {
  return ReadField(j, key, out) == FieldRead::Read;
}

}  // namespace

// Returns true only on the call that completes the mission, since a finished one returns false
// before anything is added. Progress is capped at the target: 4 of 5 plus 3 gives 5.
bool DailyCarMission::AddValue(float amount) {
  if (isDone()) return false;
  value = std::min(value + amount, static_cast<float>(total));
  return isDone();
}

// True in 30 of 100 draws. GetDailyMissionOfType writes the same odds out itself, so changing them
// here does not change its rewards.
bool DailyCarMission::GetGemCoinRandom() { return R(0, 100) < 30; }

std::string DailyCarMission::GetCarUpgradeNameByCodeName(const std::string& key) {
  for (const auto& [k, name] : kGroups)
    if (key == k) return name;
  return {};
}

std::string DailyCarMission::GetCustomizeNameByCodeName(const std::string& key) {
  for (const auto& [k, name] : kKinds)
    if (key == k) return name;
  return {};
}

// The upgrade and customize texts leave out the count because their total is fixed at 1.
std::string DailyCarMission::ToString() const {
  const std::string n = std::to_string(total);
  switch (type) {
    case DailyCarMissionType::totalNitroTime: return "در مجموع " + n + " ثانیه نیتروژن بزن";
    case DailyCarMissionType::reachNitro1: return " " + n + " بار به نیتروژن سطح 2 برس";
    case DailyCarMissionType::reachNitro2: return " " + n + " بار به نیتروژن سطح 3 برس";
    case DailyCarMissionType::totalDriftDistance: return "در مجموع " + n + " متر دریفت بکش";
    case DailyCarMissionType::destroyObjects: return " " + n + " مانع رو داغون کن";
    case DailyCarMissionType::perfectLaunch: return " " + n + " بار شروع عالی داشته باش";
    case DailyCarMissionType::speedRecord: return "در مجموع سرعت " + n + " در دوربین سرعت، ثبت کن";
    case DailyCarMissionType::playOnline: return " " + n + " بازی آنلاین بازی کن";
    case DailyCarMissionType::winOnline: return " " + n + " بازی آنلاین برنده شو";
    case DailyCarMissionType::winCar: return " " + n + " تا " + param + " در بازی آنلاین شکست بده";
    case DailyCarMissionType::winStronger: return " " + n + "ماشین قویتر را در بازی آنلاین شکست بده";
    case DailyCarMissionType::winOnlineRepatedly: return " " + n + " تا بازی آنلاین پشت سر هم برنده شو";
    case DailyCarMissionType::playFriendly: return " " + n + " تا بازی دوستانه در کلوب بازی کن";
    case DailyCarMissionType::upgradeCar: return GetCarUpgradeNameByCodeName(param) + " ماشین را ارتقا بده";
    case DailyCarMissionType::customizeCar: return GetCustomizeNameByCodeName(param) + " ماشین را عوض کن";
  }
  return {};
}

std::optional<DailyCarMission> DailyCarMission::GetDailyMissionOfType(garage::CarData& car, DailyCarMissionType type) {
  const int t = static_cast<int>(type);
  if (t < 0 || t >= kDailyCarMissionTypes) return std::nullopt;
  DailyCarMission m;
  m.type = type;
  if (t <= 12) {
    const Range& r = kRanges[static_cast<size_t>(t)];
    // Declining here makes the generator draw again, so a player below level 3 gets none of the
    // gated types.
    if (r.needsLevel3 && GameNetwork::GetLevel() < 3) return std::nullopt;
    m.total = R(r.low, r.high);
    if (r.round > 1) m.total = Rounded(m.total, r.round);
    if (type == DailyCarMissionType::winCar) m.param = WinCarParam();
    const bool gems = R(0, 100) < 30;
    // Rounding can push the target outside its range, hence the clamp. For the row with targets
    // 500 to 3000 in steps of 500, a target of 2000 gives f = 0.6, so the reward is 2 + 0.6 * 6 =
    // 5 gems after truncation, or 500 + 0.6 * 1500 = 1400 coins before rounding.
    const float f = std::clamp(static_cast<float>(m.total - r.tLow) / static_cast<float>(r.tHigh - r.tLow), 0.0f, 1.0f);
    if (gems)
      m.gemReward = static_cast<int>(static_cast<float>(r.gemLow) + f * static_cast<float>(r.gemHigh - r.gemLow));
    else
      m.coinReward = Rounded(
          static_cast<int>(static_cast<float>(r.coinLow) + f * static_cast<float>(r.coinHigh - r.coinLow)), 500);
    return m;
  }
  m.total = 1;
  if (type == DailyCarMissionType::upgradeCar) {
    // The day of the year chooses the first group to try, and the loop moves on past groups at
    // their cap. Day 33 starts at index 3, then tries 4, 0, 1 and 2.
    const int d = DeviceDayOfYear();
    for (int k = 0; k < 5 && m.param.empty(); ++k) {
      const size_t g = static_cast<size_t>((d + k) % 5);
      const char* key = garage::kUpgradeGroupKeys[g];
      if (car.GetInteger(key, 0) < kGroupCaps[g]) m.param = key;
    }
    // Every group is at its cap, so there is nothing left to upgrade and the type is declined.
    if (m.param.empty()) return std::nullopt;
  } else {
    // The bound 5 is the size of `kKinds` and must change with it.
    m.param = kKinds[static_cast<size_t>(R(0, 5))].first;
  }
  if (R(0, 100) < 30)
    m.gemReward = R(1, 4);
  else
    m.coinReward = Rounded(R(500, 2500), 50);
  return m;
}

// Drops the time of day, so that results compare by date; a date string that cannot be read gives
// no value.
std::optional<DateTime> DailyCarMissionSet::Day() const {
  auto d = ReadPrefDate(dateStr);
  if (d) return d->Date();
  return std::nullopt;
}

nlohmann::ordered_json DailyCarMissionSet::ToJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& m : missions)
    list.push_back({{"type", static_cast<int>(m.type)},
                    {"value", m.value},
                    {"total", m.total},
                    {"param", m.param},
                    {"gemReward", m.gemReward},
                    {"coinReward", m.coinReward},
                    {"claimed", m.claimed}});
  return {{"carCodeName", carCodeName}, {"dateStr", dateStr}, {"missions", list}};
}

// One bad mission rejects the whole set. Fewer than four missions are accepted, even none, but
// more than four are not.
std::optional<DailyCarMissionSet> DailyCarMissionSet::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  DailyCarMissionSet set;
  if (!Read(j, "carCodeName", set.carCodeName) || !Read(j, "dateStr", set.dateStr)) return std::nullopt;
  const auto list = j.find("missions");
  if (list == j.end() || !list->is_array() || list->size() > 4) return std::nullopt;
  for (const auto& e : *list) {
    if (!e.is_object()) return std::nullopt;
    DailyCarMission m;
    int type = -1;
    if (!Read(e, "type", type) || type < 0 || type >= kDailyCarMissionTypes) return std::nullopt;
    m.type = static_cast<DailyCarMissionType>(type);
    if (!Read(e, "value", m.value) || !Read(e, "total", m.total) || m.total < 1) return std::nullopt;
    // These four fields are optional: a failed read does not reject the mission.
    Read(e, "param", m.param);
    Read(e, "gemReward", m.gemReward);
    Read(e, "coinReward", m.coinReward);
    Read(e, "claimed", m.claimed);
    // Stored text could hold negative rewards, which are raised to 0.
    m.gemReward = std::max(0, m.gemReward);
    m.coinReward = std::max(0, m.coinReward);
    set.missions.push_back(std::move(m));
  }
  return set;
}

void DailyCarMissionSet::Save() const { GameNetwork::SetString(kPrefix + carCodeName, ToJson().dump()); }

// Returns the stored set whatever its date, so the caller has to compare Day() itself. No stored
// text is an ordinary empty result, while text that is too long or does not parse is logged as
// well.
std::optional<DailyCarMissionSet> DailyCarMissionSet::GetLastDailyCarMissionSetOfCar(garage::CarData& car) {
  const std::string text = GameNetwork::GetString(kPrefix + car.CodeName(), "");
  if (text.empty()) return std::nullopt;
  auto set = text.size() <= kMaxText ? FromJson(engine::ReadJson(text)) : std::nullopt;
  if (!set) engine::Log::Error("DailyCarMissionSet." + car.CodeName() + ": unreadable; a new set replaces it");
  return set;
}

// The loop has no limit on attempts. It ends only because at least four types are open to any
// player and car, which must stay true when rows are gated by level.
DailyCarMissionSet DailyCarMissionSet::GenerateDailyCarMissionSet(garage::CarData& car, DateTime date) {
  DailyCarMissionSet set;
  set.carCodeName = car.CodeName();
  set.dateStr = WritePrefDate(date.Date());
  // Seven of the fifteen types always apply, so four distinct ones are always found.
  while (set.missions.size() < 4) {
    const auto type = static_cast<DailyCarMissionType>(R(0, kDailyCarMissionTypes));
    auto m = DailyCarMission::GetDailyMissionOfType(car, type);
    // A type already in the set is thrown away and drawn again, which keeps the four types
    // distinct.
    if (m && std::none_of(set.missions.begin(), set.missions.end(), [type](const auto& x) { return x.type == type; }))
      set.missions.push_back(std::move(*m));
  }
  return set;
}

}  // namespace campaign
