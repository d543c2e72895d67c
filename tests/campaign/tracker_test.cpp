// The in-race mission tracker: the car's events complete the story level's missions the moment
// their threshold is met and store its stars text at once; the place gives the position stars.
#include <gtest/gtest.h>

#include "campaign/chapter_level_manager.h"
#include "campaign/mission_manager.h"
#include "campaign/race_link.h"
#include "campaign/story_menu.h"
#include "engine/physics.h"
#include "network/game_network.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "test_support.h"
#include "vehicle/box.h"
#include "vehicle/car.h"
#include "vehicle/physics_object.h"

namespace {

using campaign::ChapterLevelManager;
using campaign::MissionManager;
using Type = MissionManager::MissionType;
using Zandrel::GameNetwork;

// Plays races without a track: Level prepares a story level, MissionInit starts the tracker for
// the car, raised events stand for the driving, and MissionSetPosition ends the race. The game
// property, the current mission set and the tracker from MissionManager::p() are static state, so
// the order matters: the level is set before MissionInit, and an old tracker is destroyed before
// the next one starts. Results are read from the stored stars text and from the tracker's own
// totals.
class Tracker : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The tests start and finish races through RaceHooks, so the campaign's side has to be
    // connected before the first of those calls.
    campaign::InstallRaceHooks();
    car = engine::Object::Create("Car")->AddComponent<vehicle::Car>();
  }
  // The story level (chapter, level) about to be raced with these two missions.
  campaign::GameLevel& Level(int chapter, int level, MissionManager::Mission a, MissionManager::Mission b) {
    // This is a reference into the shared table, so the missions replaced here are the ones the
    // tracker marks, and the caller can read isDone from the returned level.
    campaign::GameLevel& gl = *ChapterLevelManager::GetGameLevelData(chapter, level);
    gl.missionSet.missions = {a, b};
    race::GameProperty gp;
    gp.type = race::GameProperty::GameType::offlineRace;
    gp.chapter = chapter;
    gp.level = level;
    race::UniversalGameMnager::_gameProperty() = gp;
    // The pointer alone is not enough: in a race of another type the set is dropped, so the game
    // property above has to say offlineRace.
    MissionManager::_missionSet() = &gl.missionSet;
    return gl;
  }
  static std::string Stars(int chapter, int level) {
    return GameNetwork::GetString(MissionManager::MissionSet::Key(chapter, level), "?");
  }
  vehicle::Car* car = nullptr;
};

TEST_F(Tracker, CarEventsCompleteMissionsAndStoreTheStarsAtOnce) {
  // The fields are done, in total, type and threshold. The air mission sums its jumps even with
  // the second flag false.
  Level(1, 0, {false, true, Type::totalDriftDistance, 100}, {false, false, Type::totalAirTime, 1.5f});
  int dailyDrifts = 0;
  // Counts the drifts passed on to the daily missions, which get both drifts whether or not a
  // story mission completes.
  MissionManager::daily().addDrift = [&](float) { ++dailyDrifts; };
  race::RaceHooks::MissionInit(*car);
  MissionManager* tracker = MissionManager::p();
  ASSERT_NE(tracker, nullptr);

  car->onDriftEnd.Raise(60.0f);
  EXPECT_EQ(Stars(1, 0), "?");  // nothing completed, nothing written
  // 60 + 50 = 110 passes the threshold of 100, which sets the fourth character, the first
  // mission's star.
  car->onDriftEnd.Raise(50.0f);
  EXPECT_EQ(Stars(1, 0), "00010");
  car->onAirEnd.Raise(0.8f);
  EXPECT_EQ(Stars(1, 0), "00010");
  car->onAirEnd.Raise(0.7f);  // 1.5 s in total: exactly the threshold
  EXPECT_EQ(Stars(1, 0), "00011");
  EXPECT_EQ(dailyDrifts, 2);
  EXPECT_FLOAT_EQ(tracker->GetTotalDriftDistance(), 110.0f);

  race::RaceHooks::MissionSetPosition(2);
  EXPECT_EQ(Stars(1, 0), "11011");
  // Two stars for second place and two for the missions, none of them held before the race.
  EXPECT_EQ(tracker->GetNewAddedStar(), 4);
  EXPECT_EQ(campaign::StoryMenu::returning().stars, 4);
  EXPECT_EQ(tracker->position, 2);

  // The next race: a worse finish keeps the stars; only what this race adds is new.
  engine::Object::DestroyImmediate(&tracker->gameObject());
  race::RaceHooks::MissionInit(*car);
  tracker = MissionManager::p();
  // The stars held at the start are copied here, and a star counts as new when it is absent from
  // this copy.
  EXPECT_EQ(tracker->beforeStars, (std::vector<bool>{true, true, false, true, true}));
  race::RaceHooks::MissionSetPosition(3);
  EXPECT_EQ(Stars(1, 0), "11011");
  EXPECT_EQ(tracker->GetNewAddedStar(), 0);
  race::RaceHooks::MissionSetPosition(1);
  EXPECT_EQ(Stars(1, 0), "11111");
  // The third position star is the one addition. The count replaces the 4 of the race before;
  // adding to it would give 5.
  EXPECT_EQ(campaign::StoryMenu::returning().stars, 1);
}

TEST_F(Tracker, EachKindOfEventCompletesItsOwnMission) {
  struct Case {
    MissionManager::Mission mission;
    std::function<void(vehicle::Car&, MissionManager&)> event;
    bool done;
  };
  // Thresholds are inclusive: 3.0 s of nitro completes a mission of 3 and 2.9 s does not, and a
  // lap of exactly 40 s still counts as under 40. A nitro mission needs its own level, so starting
  // level 2 does not complete reachNitro1. Laps and speed cameras are reported to the tracker
  // directly, not through a car event.
  const std::vector<Case> cases = {
      {{false, false, Type::totalNitroTime, 3}, [](vehicle::Car& c, MissionManager&) { c.onNitroEnd.Raise(3.0f); }, true},
      {{false, false, Type::totalNitroTime, 3}, [](vehicle::Car& c, MissionManager&) { c.onNitroEnd.Raise(2.9f); }, false},
      {{false, false, Type::reachNitro1, 0}, [](vehicle::Car& c, MissionManager&) { c.onNitroStart.Raise(1); }, true},
      {{false, false, Type::reachNitro1, 0}, [](vehicle::Car& c, MissionManager&) { c.onNitroStart.Raise(2); }, false},
      {{false, false, Type::reachNitro2, 0}, [](vehicle::Car& c, MissionManager&) { c.onNitroStart.Raise(2); }, true},
      {{false, false, Type::lapTimeLessThan, 40}, [](vehicle::Car&, MissionManager& m) { m.OnLapFinished(40.0f); }, true},
      {{false, false, Type::lapTimeLessThan, 40}, [](vehicle::Car&, MissionManager& m) { m.OnLapFinished(40.01f); }, false},
      {{false, false, Type::perfectLaunch, 0}, [](vehicle::Car&, MissionManager&) { race::RaceHooks::MissionPerfectLaunch(); }, true},
      {{false, false, Type::speedRecord, 90}, [](vehicle::Car&, MissionManager& m) { m.OnSpeedCamCaptured(90.0f); }, true},
      {{false, false, Type::speedRecord, 90}, [](vehicle::Car&, MissionManager& m) { m.OnSpeedCamCaptured(89.0f); }, false},
      // No race event completes these two.
      {{false, false, Type::completeSafe, 0}, [](vehicle::Car& c, MissionManager&) { c.onDriftEnd.Raise(500.0f); }, false},
      {{false, false, Type::dontJarime, 0}, [](vehicle::Car&, MissionManager& m) { m.OnSpeedCamCaptured(300.0f); }, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    campaign::GameLevel& gl = Level(2, 1, c.mission, {false, false, Type::completeSafe, 0});
    // The cases share one level, so stars left by the case before are cleared first.
    gl.missionSet.Clear();
    // In the first case there is no tracker yet, hence the null check.
    if (MissionManager* old = MissionManager::p()) engine::Object::DestroyImmediate(&old->gameObject());
    race::RaceHooks::MissionInit(*car);
    c.event(*car, *MissionManager::p());
    EXPECT_EQ(gl.missionSet.missions[0].isDone, c.done) << "case " << i << ": " << c.mission.ToString();
  }
}

TEST_F(Tracker, ObjectsHitCountOnceWhicheverWayTheyAreReached) {
  Level(1, 1, {false, false, Type::destroyObjects, 2}, {false, false, Type::completeSafe, 0});
  race::RaceHooks::MissionInit(*car);
  MissionManager* tracker = MissionManager::p();
  engine::Object* prop = engine::Object::Create("Prop");
  // The Box makes this object a track prop for the trigger path; the wall has none.
  prop->AddComponent<vehicle::Box>();
  engine::Object* wall = engine::Object::Create("Wall");
  engine::Collision hit;
  hit.gameObject = prop;
  // Two collider hits and one trigger contact with the same prop add up to one, below the
  // threshold of 2, so nothing is stored yet.
  tracker->CarCollidPhysics_onCollisionEnter(hit);
  tracker->CarCollidPhysics_onCollisionEnter(hit);
  vehicle::CustomCollisionData contact;
  contact.otherObject = prop;
  car->onTriggerObjects.Raise(contact);
  contact.otherObject = wall;  // a contact counts only with a track prop
  car->onTriggerObjects.Raise(contact);
  EXPECT_EQ(tracker->GetTotalDestroyObjectsCount(), 1);
  EXPECT_EQ(Stars(1, 1), "?");
  hit.gameObject = wall;  // the car's own collider counts anything it hits
  // The wall's ignored trigger contact did not mark it as counted, so this hit still brings the
  // total to 2.
  tracker->CarCollidPhysics_onCollisionEnter(hit);
  EXPECT_EQ(tracker->GetTotalDestroyObjectsCount(), 2);
  EXPECT_EQ(Stars(1, 1), "00010");
}

TEST_F(Tracker, RaceWithoutAStorySetChangesNoLevel) {
  race::GameProperty gp;
  gp.type = race::GameProperty::GameType::offlinedrift;
  race::UniversalGameMnager::_gameProperty() = gp;
  MissionManager::_missionSet() = &ChapterLevelManager::GetGameLevelData(0, 0)->missionSet;  // a stale story set
  race::RaceHooks::MissionInit(*car);
  race::RaceHooks::MissionSetPosition(1);
  // The stale pointer is cleared, which keeps this win from giving stars to level 0. The tracker
  // still runs and records the place.
  EXPECT_EQ(MissionManager::_missionSet(), nullptr);
  EXPECT_EQ(Stars(0, 0), "?");
  EXPECT_EQ(MissionManager::p()->position, 1);
}

TEST_F(Tracker, TheFirstLevelsEndWithEveryMissionDone) {
  // Driving events complete neither of these missions, so their stars come from the finish itself.
  // Fourth place adds no position stars, which leaves "00011".
  Level(0, 2, {false, false, Type::completeSafe, 0}, {false, false, Type::dontJarime, 0});
  race::RaceHooks::MissionInit(*car);
  race::RaceHooks::MissionSetPosition(4);
  EXPECT_EQ(Stars(0, 2), "00011");
  Level(0, 4, {false, false, Type::completeSafe, 0}, {false, false, Type::dontJarime, 0});
  engine::Object::DestroyImmediate(&MissionManager::p()->gameObject());
  race::RaceHooks::MissionInit(*car);
  race::RaceHooks::MissionSetPosition(4);
  // Level 4 no longer gets its missions for finishing. The text is still written, as zeros, so the
  // key exists after a race without stars.
  EXPECT_EQ(Stars(0, 4), "00000");
}

TEST(MissionText, FromTypeAndValue) {
  // Whole values print without decimals and 150.5 keeps its own. The nitro text is one above the
  // event's level: reachNitro1, completed by level 1, reads as level 2. A number outside the enum
  // gives an empty text.
  const std::vector<std::tuple<Type, float, bool, std::string>> cases = {
      {Type::totalNitroTime, 3, false, " 3 ثانیه نیتروژن بزن"},
      {Type::totalDriftDistance, 150.5f, true, "در مجموع  150.5 متر دریفت بکش"},
      {Type::reachNitro1, 0, true, "به نیتروژن سطح 2 برس"},
      {Type::perfectLaunch, 2, true, "در مجموع 2 شروع عالی داشته باش"},
      {Type::speedRecord, 120, true, "در کل 120 بار سرعت 120 در دوربین سرعت، ثبت کن"},
      {Type::lapTimeLessThan, 45, false, "یک دور را در کمتر از 45 ثانیه تموم کن"},
      {static_cast<Type>(42), 1, false, ""},
  };
  for (const auto& [type, value, inTotal, text] : cases)
    EXPECT_EQ((MissionManager::Mission{false, inTotal, type, value}.ToString()), text);
}

}  // namespace
