/*
 * Keeps today's mission sets in memory, moves the current car's missions forward and pays out
 * finished ones. Init loads or generates the sets and has to run before SetCurrentCar, which looks
 * a car up among them. The Add methods go through Progress, which updates a mission, saves the set
 * and leaves a completed one in doneMission for ShowIfNeed. Claims find their set by car name, so
 * they also work for a car that is not current.
 */
#include "campaign/daily_car_mission_manager.h"

#include <algorithm>

#include "campaign/asset_adder.h"
#include "campaign/car_missions_menu.h"
#include "engine/animation.h"
#include "campaign/level_up_menu.h"
#include "core/util_old.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/utf8.h"
#include "garage/car_data.h"
#include "network/game_network.h"
#include "platform/analytics.h"

namespace campaign {

using Zandrel::GameNetwork;

namespace {

struct ManagerState {
  DailyCarMissionManager* instance = nullptr;
};
ManagerState& State() { return engine::State<ManagerState>(); }

// Folds a name into 32 bits with two running hashes, over the even and the odd UTF-16 positions,
// relying on unsigned wraparound. For "ab", h1 is 177573 ^ 97 = 177604 and h2 is 177573 ^ 98 =
// 177607. Init seeds mission generation with the result, so changing it changes the draws.
uint32_t CodeNameHash(const std::string& codeName) {
  uint32_t h1 = 5381, h2 = 5381;
  const std::u16string units = engine::Utf::ToUtf16(codeName);
  for (size_t i = 0; i < units.size(); ++i) {
    if (i % 2 == 0)
      h1 = (h1 * 33u) ^ units[i];
    else
      h2 = (h2 * 33u) ^ units[i];
  }
  return h1 + h2 * 1566083941u;
}

// Draws with the shared generator seeded for this purpose, leaving it as it was.
class SeedScope {
 public:
  explicit SeedScope(uint32_t seed) : state_(engine::Random::state()), seed_(engine::Random::seed()) {
    engine::Random::InitState(static_cast<int32_t>(seed));
  }
  ~SeedScope() {
    // InitState replaces the generator's position as well as its seed, so the saved state has to
    // go back last; otherwise the sequence would restart from the seed.
    engine::Random::InitState(seed_);
    engine::Random::set_state(state_);
  }

 private:
  engine::RandomGenerator::State state_;
  int32_t seed_;
};

Velmo::Core::DateTime ServerToday() { return GameNetwork::GetServerDateTime().Date(); }

}  // namespace

DailyCarMissionManager* DailyCarMissionManager::p() { return State().instance; }

DailyCarMissionManager* DailyCarMissionManager::Instance() {
  if (!State().instance) {
    engine::Object* o = engine::Object::Create("DailyCarMissionManager");
    o->AddComponent<DailyCarMissionManager>();
  }
  return State().instance;
}

void DailyCarMissionManager::Awake() {
  // A second manager removes its own object and leaves the first registered, so the sets held by
  // the first survive.
  if (State().instance && State().instance != this) {
    engine::Object::Destroy(&gameObject());
    return;
  }
  State().instance = this;
  engine::Object::DontDestroyOnLoad(&gameObject());
}

void DailyCarMissionManager::OnDestroy() {
  if (State().instance == this) State().instance = nullptr;
}

// Rebuilds the list, so pointers returned earlier by the lookups go stale. The current car is
// remembered by name because its index may mean another car afterwards; a car missing from the new
// list leaves none current.
void DailyCarMissionManager::Init(const std::vector<std::shared_ptr<garage::CarData>>& cars) {
  const Velmo::Core::DateTime today = ServerToday();
  std::string currentName;
  if (auto* set = currentCarDailyMissionSet()) currentName = set->carCodeName;
  const auto state = engine::Random::state();
  const int32_t seed = engine::Random::seed();
  dailyMissionSet.clear();
  current.reset();
  for (const auto& car : cars) {
    if (!car) continue;
    // Seeding per car from the day of the year plus the name's hash makes a car's draw independent
    // of its place in the list and of earlier random draws.
    engine::Random::InitState(static_cast<int32_t>(static_cast<uint32_t>(today.DayOfYear()) + CodeNameHash(car->CodeName())));
    auto stored = DailyCarMissionSet::GetLastDailyCarMissionSetOfCar(*car);
    // An unreadable date gives an empty Day, which compares unequal to today, so that set is
    // replaced like an old one.
    if (!stored || stored->Day() != today || stored->missions.size() != 4) {
      stored = DailyCarMissionSet::GenerateDailyCarMissionSet(*car, today);
      stored->Save();
    }
    dailyMissionSet.push_back(std::move(*stored));
  }
  engine::Random::InitState(seed);
  engine::Random::set_state(state);
  for (size_t i = 0; i < dailyMissionSet.size(); ++i)
    if (dailyMissionSet[i].carCodeName == currentName) current = i;
}

DailyCarMissionSet* DailyCarMissionManager::GetDailyCarMissionOfCar(const std::string& codeName) {
  for (auto& set : dailyMissionSet)
    if (set.carCodeName == codeName) return &set;
  return nullptr;
}

void DailyCarMissionManager::SetCurrentCar(garage::CarData& car) {
  // Cleared first, so a car without a set does not leave its progress going to the car chosen
  // before.
  current.reset();
  for (size_t i = 0; i < dailyMissionSet.size(); ++i)
    if (dailyMissionSet[i].carCodeName == car.CodeName()) {
      current = i;
      return;
    }
}

DailyCarMissionSet* DailyCarMissionManager::currentCarDailyMissionSet() {
  if (!current || *current >= dailyMissionSet.size()) return nullptr;
  return &dailyMissionSet[*current];
}

int DailyCarMissionManager::GetTodayCarIndex() {
  // Seeded by the day of the year alone, so repeated calls give the same number through one server
  // day.
  SeedScope seeded(static_cast<uint32_t>(ServerToday().DayOfYear()));
  return engine::Random::Range(0, 100) + 1;
}

int DailyCarMissionManager::GetCarNotifCount() {
  const DailyCarMissionSet* set = currentCarDailyMissionSet();
  if (!set) return 0;
  return static_cast<int>(
      std::count_if(set->missions.begin(), set->missions.end(), [](const auto& m) { return m.isDone() && !m.claimed; }));
}

// Feeds the first mission of the type; a null param accepts any, otherwise it must match exactly.
// AddValue returns true just for the step that reaches the target: with total 3 and value 2.5,
// adding 1 caps at 3 and completes, and a further call reports nothing.
void DailyCarMissionManager::Progress(DailyCarMissionType type, float amount, bool banner, const std::string* param) {
  DailyCarMissionSet* set = currentCarDailyMissionSet();
  if (!set) return;
  for (auto& m : set->missions) {
    if (m.type != type || (param && m.param != *param)) continue;
    const bool completed = m.AddValue(amount);
    // A copy, so it outlives a rebuild of the sets. Without a banner it waits here for a
    // ShowIfNeed call, and a later completion replaces it.
    if (completed) doneMission = m;
    set->Save();
    if (completed && banner) ShowIfNeed();
    return;
  }
}

void DailyCarMissionManager::AddNitroTime(float s) { Progress(DailyCarMissionType::totalNitroTime, s, true); }
void DailyCarMissionManager::AddReachedNitro1() { Progress(DailyCarMissionType::reachNitro1, 1, true); }
void DailyCarMissionManager::AddReachedNitro2() { Progress(DailyCarMissionType::reachNitro2, 1, true); }
void DailyCarMissionManager::AddDrift(float m) { Progress(DailyCarMissionType::totalDriftDistance, m, true); }
void DailyCarMissionManager::AddDestroyObject(int n) {
  Progress(DailyCarMissionType::destroyObjects, static_cast<float>(n), true);
}
void DailyCarMissionManager::AddPerfectLaunch() { Progress(DailyCarMissionType::perfectLaunch, 1, true); }
void DailyCarMissionManager::AddSpeedRecord(float v) { Progress(DailyCarMissionType::speedRecord, v, true); }
void DailyCarMissionManager::AddPlayOnline() { Progress(DailyCarMissionType::playOnline, 1, false); }
void DailyCarMissionManager::AddWinOnline() { Progress(DailyCarMissionType::winOnline, 1, false); }
void DailyCarMissionManager::AddWinCar(const std::string& c) { Progress(DailyCarMissionType::winCar, 1, false, &c); }
void DailyCarMissionManager::AddWinStranger() { Progress(DailyCarMissionType::winStronger, 1, false); }
void DailyCarMissionManager::AddWinRepeatedly() { Progress(DailyCarMissionType::winOnlineRepatedly, 1, false); }
void DailyCarMissionManager::AddPlayFriendly() { Progress(DailyCarMissionType::playFriendly, 1, false); }
void DailyCarMissionManager::AddUpgradeCar(const std::string& key) {
  Progress(DailyCarMissionType::upgradeCar, 1, true, &key);
}
void DailyCarMissionManager::AddCustomizeCar(const std::string& kind) {
  Progress(DailyCarMissionType::customizeCar, 1, true, &kind);
}

// Starts the count of a run of wins again: at 2 of 3, a loss means three more AddWinRepeatedly
// calls are needed.
void DailyCarMissionManager::LoseOnline() {
  DailyCarMissionSet* set = currentCarDailyMissionSet();
  if (!set) return;
  for (auto& m : set->missions)
    if (m.type == DailyCarMissionType::winOnlineRepatedly) {
      m.value = 0;
      set->Save();
      return;
    }
}

bool DailyCarMissionManager::ShowIfNeed() {
  if (!doneMission) return false;
  missionDoneTxt = doneMission->ToString();
  engine::Object* banner = missionDoneObj.get();
  if (banner) banner->SetActive(true);
  // During a race the banner shows and hides at once and the mission is announced again in
  // the menus; there it stays longer.
  const bool race = inGame;
  transform().set_position(race ? engine::Vector3(1000, 200, 0) : engine::Vector3(1000, 0, 0));
  if (banner) {
    banner->transform().set_localScale(engine::Vector3(race ? 0.56f : 0.8f));
    if (auto* anim = banner->GetComponent<engine::Animation>()) {
      const char* clip = race ? kShowHideClip : kShowClip;
      anim->Rewind(clip);
      anim->Play(clip);
    }
  }
  if (!race) doneMission.reset();
  // An older timer would hide the new banner too early: with race banners at 0 s and 3 s, the
  // second would vanish at 3.5 s.
  StopRoutine("HideBanner");
  StartRoutine(HideBannerAfter(race ? 3.5f : 7.2f), "HideBanner");
  return true;
}

void DailyCarMissionManager::GotoDailyCarMenu() {
  if (missionDoneObj) missionDoneObj->SetActive(false);
  CarMissionsMenu* missions = CarMissionsMenu::p();
  if (!missions) return;
  ui::Page* current = ui::Page::currentPage();
  if (current == missions) return;
  if (current) current->Hide();
  missions->Show(current);
}

const engine::MethodTable& DailyCarMissionManager::methods() const {
  // Methods are registered under these strings, so their spelling has to match whatever calls them
  // by name.
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("GotoDailyCarMenu", &DailyCarMissionManager::GotoDailyCarMenu)
                                               .Add("GeneateNewMissions", &DailyCarMissionManager::GeneateNewMissions);
  return table;
}

engine::Routine DailyCarMissionManager::HideBannerAfter(float seconds) {
  co_await engine::WaitSeconds(seconds);
  if (missionDoneObj) missionDoneObj->SetActive(false);
}

bool DailyCarMissionManager::ClaimAndDoneMission(const std::string& carCodeName, DailyCarMissionType type,
                                                 const std::string& param) {
  DailyCarMissionSet* set = GetDailyCarMissionOfCar(carCodeName);
  if (!set) return false;
  for (auto& m : set->missions) {
    if (m.type != type || m.param != param) continue;
    if (m.claimed || !m.isDone()) return false;
    // Marked and saved before the payout starts, so a second claim during its waits is refused.
    // PayClaim takes the mission by value because it runs on for seconds, while Init may rebuild
    // the vector m refers into.
    m.claimed = true;
    set->Save();
    StartRoutine(PayClaim(m), "PayClaim");
    return true;
  }
  return false;
}

// Pays in turn, pausing 1.7 s after coins and after gems. A mission with both rewards gets its XP
// about 3.4 s after the claim; one with neither gets it without a wait.
engine::Routine DailyCarMissionManager::PayClaim(DailyCarMission mission) {
  using platform::Analytics;
  std::string car;
  if (auto* set = currentCarDailyMissionSet()) car = set->carCodeName;
  if (mission.coinReward > 0) {
    GameNetwork::EarnCoins(mission.coinReward);
    AssetAdder::Play(AssetAdder::AddingAssetType::coin, mission.coinReward);
    Analytics::ResourceEvent(Analytics::FlowType::Source, "Coin", mission.coinReward, "DailyMission", car);
    co_await engine::WaitSeconds(1.7f);
  }
  if (mission.gemReward > 0) {
    GameNetwork::EarnGems(mission.gemReward);
    AssetAdder::Play(AssetAdder::AddingAssetType::gem, mission.gemReward);
    Analytics::ResourceEvent(Analytics::FlowType::Source, "Gem", mission.gemReward, "DailyMission", car);
    co_await engine::WaitSeconds(1.7f);
  }
  const int xp = Velmo::Core::Util_old::ReoundCost(engine::Random::Range(20, 150), 5);
  LevelUpMenu::AddXP(xp);
  AssetAdder::Play(AssetAdder::AddingAssetType::xp, xp);
}

}  // namespace campaign
