// Daily car missions against the local backend: four missions per car per server day, kept
// across a restart and replaced after the server's midnight (not the device's), progress
// capped and announced once, the win streak reset by a loss, claims paid once, and stored text
// that cannot be read replaced.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "campaign/car_missions_menu.h"
#include "campaign/daily_car_mission_manager.h"
#include "engine/animation.h"
#include "engine/loop.h"
#include "campaign/mission_manager.h"
#include "campaign/race_link.h"
#include "campaign/pref_dates.h"
#include "core/force_fix_util.h"
#include "engine/random.h"
#include "garage/car_data.h"
#include "garage/garage_hooks.h"
#include "race/race_hooks.h"
#include "platform/device_clock.h"
#include "vehicle/box.h"
#include "vehicle/car.h"
#include "vehicle/physics_object.h"
#include "progression_fixture.h"

using campaign::DailyCarMission;
using campaign::DailyCarMissionManager;
using campaign::DailyCarMissionSet;
using campaign::DailyCarMissionType;
using namespace progression_test;

namespace {

// Drives DailyCarMissionManager for two cars through its own methods and through the garage and
// race hooks. Init fills dailyMissionSet in the order of the cars it is given, and SetCurrentCar
// then chooses the set that progress steps count toward, so both come before any step. Drawn
// missions are random, so tests that count progress overwrite them with known ones. Restart
// followed by a new Init shows what was really stored with the account.
std::shared_ptr<garage::CarData> Car(const std::string& name) {
  return std::make_shared<garage::CarData>(nlohmann::json{{"name", name}});
}

// Sets are compared as serialised text, so one comparison covers all that ToJson writes.
std::string Dump(const DailyCarMissionSet& set) { return set.ToJson().dump(); }

class DailyMissionTest : public ProgressionWorld {
 protected:
  DailyCarMissionManager* Manager() { return DailyCarMissionManager::Instance(); }
  // The order matters: index 0 of dailyMissionSet is read as "pejvak" and index 1 as "tondar".
  std::vector<std::shared_ptr<garage::CarData>> cars = {Car("pejvak"), Car("tondar")};
};

TEST_F(DailyMissionTest, TheSameCarOnTheSameServerDayKeepsItsFourMissionsUntilServerMidnight) {
  Manager()->Init(cars);
  ASSERT_EQ(Manager()->dailyMissionSet.size(), 2u);
  for (const auto& set : Manager()->dailyMissionSet) {
    ASSERT_EQ(set.missions.size(), 4u);
    std::set<int> types;
    for (const auto& m : set.missions) {
      types.insert(static_cast<int>(m.type));
      // The != between two conditions is an exclusive or: a mission pays gems or coins. 0 gems and
      // 1000 coins passes; both or neither fails.
      EXPECT_TRUE((m.gemReward > 0) != (m.coinReward > 0)) << m.ToString();
    }
    // Four distinct types among four missions means no type was drawn twice for a car.
    EXPECT_EQ(types.size(), 4u);
  }
  // Kept as text because later Init calls fill the sets again, and a reference would not hold the
  // old state.
  const std::string pejvak = Dump(Manager()->dailyMissionSet[0]);
  EXPECT_NE(pejvak, Dump(Manager()->dailyMissionSet[1]));

  // The device clock two days ahead changes nothing: the day is the server's.
  platform::DeviceClock::Set(platform::DeviceClock::NowUnixMilliseconds() + 2 * 86400000LL);
  // The restart comes after the clock change, so the whole reload runs under the wrong device
  // time.
  Restart();
  DailyCarMissionManager::Instance()->Init(cars);
  EXPECT_EQ(Dump(DailyCarMissionManager::p()->dailyMissionSet[0]), pejvak);
  platform::DeviceClock::Reset();

  // The same draws come from the same day and car, stored or not.
  GameNetwork::SetString("DailyCarMissionSet.pejvak", "");
  DailyCarMissionManager::p()->Init(cars);
  EXPECT_EQ(Dump(DailyCarMissionManager::p()->dailyMissionSet[0]), pejvak);

  AdvanceToNextServerDay();
  DailyCarMissionManager::p()->Init(cars);
  const auto& next = DailyCarMissionManager::p()->dailyMissionSet[0];
  EXPECT_NE(Dump(next), pejvak);
  // Day() is compared with the server's date without its time of day.
  EXPECT_EQ(next.Day(), GameNetwork::GetServerDateTime().Date());
}

// The mission rows below read: type, value, target, parameter, gems, coins, claimed. The four are
// chosen to behave differently: a distance that adds up, a streak that can fall back, and two that
// count when the parameter names the right upgrade group or car.
TEST_F(DailyMissionTest, ProgressIsCappedAnnouncedOnceAndAWinStreakIsResetByALoss) {
  Manager()->Init(cars);
  Manager()->SetCurrentCar(*cars[0]);
  // A reference, not a copy: the expectations below see the manager's own missions change.
  auto& set = *Manager()->currentCarDailyMissionSet();
  // A known set for the current car.
  set.missions = {{DailyCarMissionType::totalDriftDistance, 0, 500, "", 0, 1000, false},
                  {DailyCarMissionType::winOnlineRepatedly, 0, 2, "", 6, 0, false},
                  {DailyCarMissionType::upgradeCar, 0, 1, "gearbox", 0, 500, false},
                  {DailyCarMissionType::winCar, 0, 1, "tondar", 2, 0, false}};
  set.Save();

  Manager()->AddDrift(300);
  EXPECT_FALSE(Manager()->doneMission);
  // 300 + 900 would be 1200; the value stops at the target of 500, and this step is the one that
  // completes the mission.
  Manager()->AddDrift(900);
  EXPECT_FLOAT_EQ(set.missions[0].value, 500);  // capped at the target
  ASSERT_FALSE(Manager()->doneMission);         // shown at once in the menus, then cleared
  EXPECT_EQ(Manager()->missionDoneTxt, set.missions[0].ToString());
  // Emptied by hand, so a second announcement would show up as new text.
  Manager()->missionDoneTxt.clear();
  Manager()->AddDrift(100);  // already done: no second announcement
  EXPECT_TRUE(Manager()->missionDoneTxt.empty());

  // The garage's and the online race's steps arrive through their hooks.
  garage::GarageHooks::DailyMissionStep("engine");  // another group's upgrade counts nothing
  EXPECT_FLOAT_EQ(set.missions[2].value, 0);
  // The group equals the mission's parameter and the target is 1, so a single step completes it.
  garage::GarageHooks::DailyMissionStep("gearbox");
  EXPECT_TRUE(set.missions[2].isDone());
  // A win with a car other than the one in the parameter leaves the mission at 0.
  race::RaceHooks::OnlineMissionStep(race::OnlineMission::WinCar, "simorgh");
  EXPECT_FLOAT_EQ(set.missions[3].value, 0);
  // Cleared first, so a mission found here afterwards comes from the online win and not from the
  // upgrade before it.
  Manager()->doneMission.reset();
  race::RaceHooks::OnlineMissionStep(race::OnlineMission::WinCar, "tondar");
  EXPECT_TRUE(Manager()->doneMission);  // online: kept for the next menu
  // Showing the kept mission uses it up, hence true and then false.
  EXPECT_TRUE(Manager()->ShowIfNeed());
  EXPECT_FALSE(Manager()->ShowIfNeed());

  Manager()->AddWinRepeatedly();
  // The second win in a row reaches the target of 2.
  Manager()->AddWinRepeatedly();
  EXPECT_TRUE(set.missions[1].isDone());
  // All four missions are now done and unclaimed, and those are what the count reports.
  EXPECT_EQ(Manager()->GetCarNotifCount(), 4);
  race::RaceHooks::OnlineMissionStep(race::OnlineMission::LoseOnline);  // even a done mission goes back to 0
  EXPECT_FLOAT_EQ(set.missions[1].value, 0);
  // The streak mission is no longer done after the loss, so the count drops from 4 to 3.
  EXPECT_EQ(Manager()->GetCarNotifCount(), 3);

  // All of it was stored.
  Restart();
  DailyCarMissionManager::Instance()->Init(cars);
  // Read from the reloaded set: the capped distance, the streak that was reset and the won car
  // must all have been saved at their latest values.
  const auto& stored = DailyCarMissionManager::p()->dailyMissionSet[0];
  EXPECT_FLOAT_EQ(stored.missions[0].value, 500);
  EXPECT_FLOAT_EQ(stored.missions[1].value, 0);
  EXPECT_FLOAT_EQ(stored.missions[3].value, 1);
}

TEST_F(DailyMissionTest, TheBannerIsBriefInARaceLongerInTheMenusAndItsTapOpensTheMissions) {
  const auto frames = [](double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine::Loop::Frame(1.0f / 60.0f);
  };
  Manager()->Init(cars);
  Manager()->SetCurrentCar(*cars[0]);
  engine::Object* banner = engine::Object::Create("Banner");
  auto* anim = banner->AddComponent<engine::Animation>();
  // With automatic play off, a clip found playing was started by the manager.
  anim->playAutomatically = false;
  for (const char* clip : {DailyCarMissionManager::kShowHideClip, DailyCarMissionManager::kShowClip}) anim->AddClip(clip, 1.0f);
  // Hidden beforehand, so an active banner later means the manager switched it on.
  banner->SetActive(false);
  Manager()->missionDoneObj = banner;
  auto* back = engine::Object::Create("Back")->AddComponent<ui::Page>();
  auto* missions = engine::Object::Create("Missions")->AddComponent<campaign::CarMissionsMenu>();
  frames(0.05);  // the pages start hidden
  back->Show();
  auto& set = *Manager()->currentCarDailyMissionSet();
  // One known mission is enough here: a single drift of 500 completes it.
  set.missions[0] = {DailyCarMissionType::totalDriftDistance, 0, 500, "", 0, 1000, false};

  // In a race: small, shown and hidden by one clip, and kept for the menus.
  Manager()->inGame = true;
  Manager()->AddDrift(500);
  EXPECT_TRUE(banner->activeSelf());
  EXPECT_FLOAT_EQ(banner->transform().localScale().x, 0.56f);
  EXPECT_TRUE(anim->IsPlaying(DailyCarMissionManager::kShowHideClip));
  // The banner in the race does not use the mission up; it stays pending until the menus show it.
  EXPECT_TRUE(Manager()->doneMission);
  frames(3.6);
  EXPECT_FALSE(banner->activeSelf());

  // Back in the menus: larger, for 7.2 s, announced once.
  Manager()->inGame = false;
  // The kept mission is shown a second time, now in the menus, and this showing clears it.
  ASSERT_TRUE(Manager()->ShowIfNeed());
  EXPECT_FLOAT_EQ(banner->transform().localScale().x, 0.8f);
  EXPECT_TRUE(anim->IsPlaying(DailyCarMissionManager::kShowClip));
  EXPECT_FALSE(Manager()->doneMission);
  // 7.0 s and then 7.3 s lie on either side of the 7.2 s display time, so a change of more than a
  // fraction of a second fails.
  frames(7.0);
  EXPECT_TRUE(banner->activeSelf());
  frames(0.3);
  EXPECT_FALSE(banner->activeSelf());

  // A tap on the banner opens the missions over the page that was current.
  Manager()->doneMission = set.missions[0];
  ASSERT_TRUE(Manager()->ShowIfNeed());
  // The handler is reached by its name as a message, so renaming the method breaks the tap; the
  // result tells whether anything received it.
  ASSERT_TRUE(Manager()->gameObject().SendMessage("GotoDailyCarMenu"));
  frames(0.05);
  EXPECT_FALSE(banner->activeSelf());
  EXPECT_FALSE(back->visible);
  EXPECT_TRUE(missions->visible);
  // The missions page remembers the page it replaced, which is where going back leads.
  EXPECT_EQ(missions->backPage.get(), back);
}

TEST_F(DailyMissionTest, ARacesEventsCountTowardTodaysMissionsOfTheRacedCarAndAreStored) {
  // Connects the race hooks to the campaign before the race below raises its events.
  campaign::InstallRaceHooks();
  Manager()->Init(cars);
  using T = DailyCarMissionType;
  // Between them the two cars have a mission of each kind a race reports.
  Manager()->GetDailyCarMissionOfCar("tondar")->missions = {
      {T::totalDriftDistance, 0, 500, "", 0, 500, false}, {T::destroyObjects, 0, 5, "", 0, 500, false},
      {T::speedRecord, 0, 500, "", 0, 500, false}, {T::totalNitroTime, 0, 10, "", 0, 500, false}};
  Manager()->GetDailyCarMissionOfCar("pejvak")->missions = {
      {T::reachNitro1, 0, 2, "", 0, 500, false}, {T::reachNitro2, 0, 5, "", 0, 500, false},
      {T::perfectLaunch, 0, 1, "", 3, 0, false}, {T::totalNitroTime, 0, 100, "", 0, 500, false}};
  for (auto& set : Manager()->dailyMissionSet) set.Save();
  // Traced from the events below: drift 120 + 80.5 = 200.5, one prop, speed cameras 140 + 95 =
  // 235, and nitro time 4 + 7.5 = 11.5. Nitro is capped at 10 for "tondar" but stays 11.5 for
  // "pejvak", whose target is 100. The first nitro level starts twice and the second once.
  const std::map<std::string, std::vector<float>> afterOneRace = {{"tondar", {200.5f, 1, 235, 10}},
                                                                  {"pejvak", {2, 1, 1, 11.5f}}};
  const auto values = [](const DailyCarMissionSet* set) {
    std::vector<float> v;
    // A missing set yields an empty list, so the comparison fails with a message instead of
    // dereferencing null.
    for (const auto& m : set ? set->missions : std::vector<DailyCarMission>{}) v.push_back(m.value);
    return v;
  };
  // Runs one whole race for a car. The car is made current first, because the events carry no car
  // name and count toward whichever set is current.
  const auto race = [this](garage::CarData& raced) {
    Manager()->SetCurrentCar(raced);
    // Destroyed at once rather than at the end of a frame, so p() further down finds the manager
    // that belongs to this race.
    if (auto* old = campaign::MissionManager::p()) engine::Object::DestroyImmediate(&old->gameObject());
    auto* car = engine::Object::Create("Car")->AddComponent<vehicle::Car>();
    race::RaceHooks::MissionInit(*car);
    race::RaceHooks::MissionPerfectLaunch();
    car->onNitroStart.Raise(1);
    car->onNitroStart.Raise(1);
    car->onNitroStart.Raise(2);
    car->onNitroEnd.Raise(4.0f);
    car->onNitroEnd.Raise(7.5f);
    car->onDriftEnd.Raise(120.0f);
    car->onDriftEnd.Raise(80.5f);
    engine::Object* prop = engine::Object::Create("Prop");
    prop->AddComponent<vehicle::Box>();
    vehicle::CustomCollisionData contact;
    contact.otherObject = prop;
    car->onTriggerObjects.Raise(contact);
    // The same object pointer is reported again; the expected count of 1 depends on props being
    // told apart by object.
    car->onTriggerObjects.Raise(contact);  // the same prop counts once
    campaign::MissionManager::p()->OnSpeedCamCaptured(140.0f);
    campaign::MissionManager::p()->OnSpeedCamCaptured(95.0f);
  };

  // Marks the missions as in a race, so a completed one is kept in doneMission instead of being
  // used up by the menus.
  race::RaceHooks::SetDailyMissionsInGame(true);
  race(*cars[1]);
  // Exact float comparison is fine here: values such as 200.5 and 235 have exact binary forms.
  EXPECT_EQ(values(Manager()->GetDailyCarMissionOfCar("tondar")), afterOneRace.at("tondar"));
  EXPECT_EQ(values(Manager()->GetDailyCarMissionOfCar("pejvak")), (std::vector<float>{0, 0, 0, 0}));  // not raced
  ASSERT_TRUE(Manager()->doneMission);  // completed in the race: kept for the menus
  // Of the four "tondar" missions this is the one that reaches its target: 200.5 of 500, 1 of 5
  // and 235 of 500 fall short, while nitro time fills its 10.
  EXPECT_EQ(Manager()->doneMission->type, T::totalNitroTime);
  // Racing the second car must leave the first one's values as they were, so both sets are checked
  // afterwards.
  race(*cars[0]);
  for (const auto& [car, expected] : afterOneRace)
    EXPECT_EQ(values(Manager()->GetDailyCarMissionOfCar(car)), expected) << car;

  // Every step was stored with the account.
  Restart();
  DailyCarMissionManager::Instance()->Init(cars);
  for (const auto& [car, expected] : afterOneRace)
    EXPECT_EQ(values(DailyCarMissionManager::p()->GetDailyCarMissionOfCar(car)), expected) << car << " after a restart";
}

TEST_F(DailyMissionTest, AClaimPaysOnceThenXp) {
  Manager()->Init(cars);
  Manager()->SetCurrentCar(*cars[0]);
  auto& set = *Manager()->currentCarDailyMissionSet();
  set.missions[0] = {DailyCarMissionType::perfectLaunch, 0, 1, "", 0, 1500, false};
  set.Save();
  // Balances are read before the claim, so the check is on the difference and not on what a new
  // account starts with.
  const int64_t coins = GameNetwork::GetCoins();
  const int xp = GameNetwork::GetExperience(), level = GameNetwork::GetLevel();
  EXPECT_FALSE(Manager()->ClaimAndDoneMission("pejvak", DailyCarMissionType::perfectLaunch, ""));  // not done
  // One perfect launch meets the target of 1, which turns the refused claim into an accepted one.
  Manager()->AddPerfectLaunch();
  EXPECT_TRUE(Manager()->ClaimAndDoneMission("pejvak", DailyCarMissionType::perfectLaunch, ""));
  EXPECT_FALSE(Manager()->ClaimAndDoneMission("pejvak", DailyCarMissionType::perfectLaunch, ""));
  // Gives the payment time to go through the backend before the balances are read.
  Pump(3);
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 1500);
  // XP can cross a threshold and start again lower, so a higher level counts as a gain too.
  EXPECT_TRUE(GameNetwork::GetExperience() > xp || GameNetwork::GetLevel() > level);
  EXPECT_TRUE(set.missions[0].claimed);
  // A claimed mission leaves the count, and the other three have had no progress.
  EXPECT_EQ(Manager()->GetCarNotifCount(), 0);
}

TEST_F(DailyMissionTest, BelowLevelThreeNoOnlineMissionsAndCappedGroupsGiveNoUpgradeMission) {
  // A precondition: from level 3 on, the absence of online missions would no longer be expected.
  ASSERT_LT(GameNetwork::GetLevel(), 3);
  auto car = Car("pejvak");
  // "day" is a seed, not a date: the server day stays the same while sixty generator states are
  // tried. A failure message therefore names the seed that reproduces it.
  for (int day = 0; day < 60; ++day) {
    engine::Random::InitState(day);
    const auto set = DailyCarMissionSet::GenerateDailyCarMissionSet(*car, GameNetwork::GetServerDateTime());
    for (const auto& m : set.missions) {
      const int t = static_cast<int>(m.type);
      // The online kinds are tested by their numeric values 7 to 12, so reordering the enum
      // changes what this checks.
      EXPECT_FALSE(t >= 7 && t <= 12) << "day " << day << ": " << t;
    }
  }
  auto capped = std::make_shared<garage::CarData>(
      nlohmann::json{{"name", "tondar"}, {"engine", 7}, {"gearbox", 7}, {"wheels", 7}, {"nitros", 5}, {"body", 7}});
  // With each upgrade group at its cap there is nothing left to ask for, and the result is empty.
  EXPECT_FALSE(DailyCarMission::GetDailyMissionOfType(*capped, DailyCarMissionType::upgradeCar));
  auto oneLeft = std::make_shared<garage::CarData>(
      nlohmann::json{{"name", "tondar"}, {"engine", 7}, {"gearbox", 3}, {"wheels", 7}, {"nitros", 5}, {"body", 7}});
  // Gearbox at 3 is the one group below its cap, so the draw has a single possible outcome and
  // needs no seed.
  const auto m = DailyCarMission::GetDailyMissionOfType(*oneLeft, DailyCarMissionType::upgradeCar);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->param, "gearbox");
}

TEST_F(DailyMissionTest, UnreadableStoredSetsAreReplacedAndOlderDateFormsStillRead) {
  // Broken in four ways: a syntax error, the wrong kind of root, missing fields, and an unknown
  // mission type together with an unreadable date.
  const char* bad[] = {"{", "[]", "{\"carCodeName\":\"pejvak\"}",
                       "{\"carCodeName\":\"pejvak\",\"dateStr\":\"x\",\"missions\":[{\"type\":99}]}"};
  for (const char* text : bad) {
    GameNetwork::SetString("DailyCarMissionSet.pejvak", text);
    Manager()->Init({cars[0]});
    ASSERT_EQ(Manager()->dailyMissionSet.size(), 1u) << text;
    EXPECT_EQ(Manager()->dailyMissionSet[0].missions.size(), 4u) << text;
    // The replacement is also written back, so the bad text is not met again at the next start.
    EXPECT_NE(GameNetwork::GetString("DailyCarMissionSet.pejvak", ""), text);
  }
  // A set written by an older build, its date in the device culture's form, is today's still.
  auto set = Manager()->dailyMissionSet[0];
  set.missions[0].value = 1;
  set.dateStr = Velmo::Core::ForceFixUtil::DateTimeToString(GameNetwork::GetServerDateTime().Date());
  set.Save();
  Manager()->Init({cars[0]});
  // The 1 put in by hand shows that the stored set was read and not replaced by a new draw.
  EXPECT_FLOAT_EQ(Manager()->dailyMissionSet[0].missions[0].value, 1);
  // No cars: no sets, and every progress step is a no-op.
  Manager()->Init({});
  EXPECT_TRUE(Manager()->dailyMissionSet.empty());
  // With no cars there is no set to count toward, and the step must cope with that.
  Manager()->AddDrift(100);
  EXPECT_EQ(Manager()->GetCarNotifCount(), 0);
}

TEST_F(DailyMissionTest, TheCarOfTheDayFollowsTheServerDayAndLeavesTheGeneratorAlone) {
  engine::Random::InitState(77);
  // The first value of a separate generator with the same seed. Had the car index taken a draw
  // from the shared generator, the check at the end would see a later value.
  const float expected = [] {
    engine::RandomGenerator g(77);
    return g.value();
  }();
  const int today = DailyCarMissionManager::GetTodayCarIndex();
  // The index starts at 1, not 0, and 100 is included.
  EXPECT_GE(today, 1);
  EXPECT_LE(today, 100);
  EXPECT_EQ(DailyCarMissionManager::GetTodayCarIndex(), today);
  EXPECT_FLOAT_EQ(engine::Random::value(), expected);
}

}  // namespace
