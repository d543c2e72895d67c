// The race director: set-up by race type, ranking, the wrong-way watch, flags and the end scene.
#include <cmath>

#include "engine/animation.h"
#include "race/game_starter.h"
#include "race_fixture.h"
#include "vehicle/nitro_pickup.h"
#include "vehicle/race_services.h"
#include "vehicle/share_resource.h"

using namespace engine;
using race::GamePlayer;
using race::GameProperty;
using race::UniversalGameMnager;
using Type = race::GameProperty::GameType;

namespace {

// Each test builds a race world with Director, adds cars with GridCar where it needs them, and
// then checks the rules that the director applies. Some tests write lap and progress straight into
// the racers to fix the standings, while others set the input and step the simulation so that the
// state comes about by driving. Results are read back through the UniversalGameMnager statics, the
// RaceServices hooks, or the director's own lists, which share the same racers. Director has to
// come before GridCar, because the cars join the race it has set up.
class DirectorTest : public race_test::RaceWorld {};

TEST_F(DirectorTest, RacersAreRankedByLapThenProgressLaterSlotsWinningTies) {
  Director(TestRace());
  vehicle::Car* cars[3] = {GridCar(0, true), GridCar(1, false), GridCar(2, false)};
  ASSERT_EQ(director->players.size(), 3u);
  struct Case {
    int laps[3];
    float progress[3];
    int ranks[3];
  };
  // Lap and progress add up to one total per slot. In the first row these are 1.2, 0.8 and 1.2, so
  // slot 2 ranks first, slot 0 second and slot 1 third. In the third row 2.0 still beats 1.99.
  const Case cases[] = {
      {{1, 0, 1}, {0.2f, 0.8f, 0.2f}, {2, 3, 1}},  // equal totals: the later slot is ahead
      {{0, 0, 0}, {0.1f, 0.5f, 0.3f}, {3, 1, 2}},
      {{2, 1, 1}, {0.0f, 0.99f, 0.5f}, {1, 2, 3}},  // a lap beats any progress
      {{0, 0, 0}, {0.0f, 0.0f, 0.0f}, {3, 2, 1}},   // on the grid
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) {
      director->players[i]->lap = c.laps[i];
      director->players[i]->normalProgress = c.progress[i];
    }
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(UniversalGameMnager::getRankByCar(*cars[i]), c.ranks[i]) << "slot " << i << " of case " << (&c - cases);
  }
  // Built straight from the factory rather than through GridCar, so no slot of the race holds this
  // car.
  vehicle::Car* outsider =
      vehicle::CarFactory::Create(vehicle::CarFactory::Load("tondar").Item, director->startPoses[5].position, 0);
  // A car without a racer gets rank 1, the same number as the leader. A caller that must tell the
  // two apart has to check GetGamePlayerOfCar for null.
  EXPECT_EQ(UniversalGameMnager::getRankByCar(*outsider), 1);
  EXPECT_EQ(UniversalGameMnager::GetGamePlayerOfCar(*outsider), nullptr);
  // Three racers fill slots 0 to 2, so index 3 is one past the end and gives null instead of
  // failing.
  EXPECT_EQ(UniversalGameMnager::GetGamePlayerCarAt(3), nullptr);
  // The totals are 0.25 and 1.0, so the second car leads by 0.75 of a lap. GetDeltaPos turns that
  // into metres with the track length, and it is positive when the second argument is ahead.
  director->players[0]->lap = 0, director->players[0]->normalProgress = 0.25f;
  director->players[1]->lap = 1, director->players[1]->normalProgress = 0.0f;
  EXPECT_NEAR(UniversalGameMnager::GetDeltaPos(*cars[0], *cars[1]), 0.75f * director->mainWay->lenght, 0.01f);
}

TEST_F(DirectorTest, TheLocalRacerHoldsSlotZero) {
  Director(TestRace());
  vehicle::Car* bot = GridCar(1, false);  // first in: a stand-in racer of the same car takes slot 0
  ASSERT_EQ(director->players.size(), 2u);
  EXPECT_EQ(UniversalGameMnager::GetCurrentCar(), bot);
  vehicle::Car* me = GridCar(0, true);
  ASSERT_EQ(director->players.size(), 2u);
  EXPECT_EQ(UniversalGameMnager::GetCurrentCar(), me);
  EXPECT_EQ(UniversalGameMnager::GetGamePlayerCarAt(1), bot);
  // The nickname is stored without the blanks and the line break around it.
  race::UniversalGameMnager::SetCurrentCar(me, "  Sara \n");
  EXPECT_EQ(UniversalGameMnager::GetCurrentGamePlayer()->nickName, "Sara");
  // The car's hooks answer from the director.
  EXPECT_EQ(vehicle::RaceServices::GetCurrentCar(), me);
  EXPECT_EQ(vehicle::RaceServices::mainWay(), director->mainWay);
  EXPECT_EQ(vehicle::RaceServices::GetGamePlayerOfCar(*bot), director->players[1].get());
}

TEST_F(DirectorTest, DrivingTheWrongWayShowsTheIndicatorThenTurnsTheCarBack) {
  Director(TestRace());
  vehicle::Car* me = GridCar(0, true);
  // The car must be free to move, the race running and the racers' timers started before the watch
  // has anything to measure.
  me->canMove = true;
  mode->isGameRunning = true;
  UniversalGameMnager::StartGamePlayers();
  // Turned round on the first straight, gas on: the car drives back toward the start.
  me->SetRotation(180.0f);
  input->inputMove = 1.0f;
  // Gives the seconds driven until the sign appears, or -1 if ten seconds pass without it. The
  // check for more than 1.0 below rejects the -1 as well.
  const float shownAt = [&] {
    for (float t = 0; t < 10; t += Time::fixedDeltaTime()) {
      if (indicator->showing) return t;
      Step();
    }
    return -1.0f;
  }();
  // Reversing must last more than one second, and it is first noticed at a progress sample, so the
  // sign comes a little after 1.0 s rather than exactly on it.
  ASSERT_GT(shownAt, 1.0f);
  EXPECT_LT(shownAt, 1.6f);
  // Three more seconds of the indicator, then the fade and the turn.
  const float at = Time::time();
  ASSERT_TRUE(StepUntil([&] { return !indicator->showing; }, 6.0f));
  EXPECT_NEAR(Time::time() - at, UniversalGameMnager::kTurnBackAfter, 0.1f);
  ASSERT_TRUE(StepUntil([&] { return std::fabs(Mathf::DeltaAngle(me->GetRotation(), 0.0f)) < 5.0f; }, 2.0f));
  // The gas is released so the car is not driven on while the test waits. The 100 steps are two
  // seconds, long enough for a wrong-way count left running to show the sign a second time.
  input->inputMove = 0.0f;
  Step(100);
  EXPECT_FALSE(indicator->showing);
  EXPECT_EQ(indicator->timesShown, 1);
}

TEST_F(DirectorTest, GoingForwardAgainHidesTheIndicatorAndRestartsTheCount) {
  Director(TestRace());
  vehicle::Car* me = GridCar(0, true);
  me->canMove = true;
  mode->isGameRunning = true;
  UniversalGameMnager::StartGamePlayers();
  me->SetRotation(180.0f);
  input->inputMove = 1.0f;
  ASSERT_TRUE(StepUntil([&] { return indicator->showing; }, 3.0f));
  Step(25);  // half a second of the indicator
  me->SetRotation(0.0f);
  ASSERT_TRUE(StepUntil([&] { return !indicator->showing; }, 1.0f));
  // Hiding the sign must also clear its count. Otherwise the next showing would start part of the
  // way to the turn.
  EXPECT_EQ(director->wrongWaySeconds(), 0.0f);
  me->SetRotation(180.0f);
  ASSERT_TRUE(StepUntil([&] { return indicator->showing; }, 3.0f));
  // The first showing lasted about 0.5 s, so a count carried over would reach 3 s here and turn
  // the car. A rotation still at 180 degrees shows that this showing is counted alone.
  Step(static_cast<int>(2.5f / Time::fixedDeltaTime()));  // not yet 3 s of this showing
  EXPECT_TRUE(indicator->showing);
  EXPECT_NEAR(Mathf::DeltaAngle(me->GetRotation(), 180.0f), 0.0f, 1.0f);
}

TEST_F(DirectorTest, NothingIsWatchedBeforeTheRaceRuns) {
  Director(TestRace());
  vehicle::Car* me = GridCar(0, true);
  me->canMove = true;
  UniversalGameMnager::StartGamePlayers();
  me->SetRotation(180.0f);
  input->inputMove = 1.0f;
  // Five seconds of reversing, far more than the second or so that brings up the sign once a race
  // is running.
  Step(250);
  EXPECT_FALSE(indicator->showing);
  Input::SetKey("escape", true);
  Step();
  Input::SetKey("escape", false);
  Step();
  EXPECT_FALSE(director->paused);  // the back key waits for the race too
}

TEST_F(DirectorTest, WithoutAConnectionOnlyATestRaceIsSetUp) {
  struct Case {
    Type type;
    bool login;
  };
  const Case cases[] = {
      {Type::offlineRace, true},   // not connected: back to the login scene
      {Type::onlineLeague, true},  // the request's default type, the same
      {Type::tutorial, true},
      {Type::testMode, false},  // playable without a connection
  };
  for (const Case& c : cases) {
    // The fixture's SetUp runs once per test, so each further case rebuilds the world by hand,
    // dropping the old run and log first.
    run.reset();
    log.reset();
    SetUp();
    // The login scene here creates one named object, so finding that object shows that the scene
    // was loaded.
    SceneManager::Register("Login", [] { Object::Create("LoginPage"); });
    GameProperty gp = TestRace();
    gp.type = c.type;
    Director(gp);
    Step(2);
    EXPECT_EQ(Object::Find("LoginPage") != nullptr, c.login) << race::GameTypeName(c.type);
    // The login scene replaced the race scene, its mode with it; a test race was handed on.
    if (c.login)
      EXPECT_FALSE(mode) << race::GameTypeName(c.type);
    else
      EXPECT_EQ(mode ? mode->inits : 0, 1) << race::GameTypeName(c.type);
  }
}

TEST_F(DirectorTest, BadLayoutsAreLoggedNotRaced) {
  GameProperty gp = TestRace();
  gp.levelIndex = 7;  // the scene has one layout
  Director(gp);
  EXPECT_TRUE(log->Contains("no track layout 7"));
  EXPECT_NE(director->mainWay, nullptr);  // layout 0 instead
  EXPECT_EQ(mode->inits, 1);

  // A fresh world and an empty log, so the second half cannot pass on messages or state from the
  // first.
  run.reset();
  log.reset();
  SetUp();
  gp.levelIndex = 0;
  // With an empty layout list there is no layout 0 to fall back on, so the mode is not initialised
  // and the queries answer null and false.
  Director(gp, {});
  EXPECT_TRUE(log->Contains("the scene has no track layout"));
  EXPECT_EQ(mode->inits, 0);
  Step(10);  // nothing to step, nothing breaks
  EXPECT_EQ(UniversalGameMnager::GetCurrentCar(), nullptr);
  EXPECT_FALSE(UniversalGameMnager::IsGameRunning());
}

TEST_F(DirectorTest, LeagueFlagsStandAtEvenTotalProgressAndAreTakenOnce) {
  GameProperty gp = TestRace();
  gp.targetLaps = 2;
  Director(gp);
  vehicle::Car* me = GridCar(0, true);
  GridCar(1, false);
  // The template makes a new object for each flag. The FlagCheckPoint component has to be on it,
  // since allFlags holds those components.
  director->flagTemplate = ObjectTemplate([] {
    Object* o = Object::Create("flag");
    o->AddComponent<race::FlagCheckPoint>();
    return o;
  });
  director->CreateFlags(3);
  ASSERT_EQ(director->allFlags.size(), 3u);
  // Two laps divided by 3 + 1 give steps of 0.5, which keeps flags off both the start at 0 and the
  // finish at 2.0.
  const float expected[] = {0.5f, 1.0f, 1.5f};
  for (int i = 0; i < 3; ++i) {
    race::FlagCheckPoint* f = director->allFlags[i].get();
    EXPECT_FLOAT_EQ(f->posTotalProgress, expected[i]);
    // Flags start hidden. The first one appears after a delay, and each later one when the flag
    // before it is taken.
    EXPECT_FALSE(f->gameObject().activeSelf());
    EXPECT_EQ(f->gameObject().name(), "FlagCheckPoint " + std::to_string(i + 1));
  }
  // Half a lap and one and a half laps are the same place; one lap is the start line.
  EXPECT_NEAR(
      Vec3::Distance(director->allFlags[0]->transform().position(), director->allFlags[2]->transform().position()),
      0.0f, 0.01f);
  EXPECT_NEAR(Vec3::Distance(director->allFlags[1]->transform().position(), director->mainWay->ProgressToPos(0)), 0.0f,
              0.5f);
  Step(static_cast<int>(1.1f / Time::fixedDeltaTime()));
  EXPECT_TRUE(director->allFlags[0]->gameObject().activeSelf());

  // The opponent takes the first: the next shows, no banner. A second racer changes nothing.
  GamePlayer* opponent = director->players[1].get();
  GamePlayer* local = director->players[0].get();
  director->allFlags[0]->Pick(opponent);
  // The owner is set by the first pick only, so this second call must neither replace it nor
  // advance the flags again.
  director->allFlags[0]->Pick(local);
  EXPECT_EQ(director->allFlags[0]->owner, opponent);
  EXPECT_FALSE(director->allFlags[0]->gameObject().activeSelf());
  EXPECT_TRUE(director->allFlags[1]->gameObject().activeSelf());
  // The car's flag hook reaches the flag through its trigger's parent.
  vehicle::RaceServices::PickFlag(director->allFlags[1]->gameObject(), local);
  EXPECT_EQ(director->allFlags[1]->owner, local);
  EXPECT_TRUE(director->allFlags[2]->gameObject().activeSelf());
  EXPECT_EQ(UniversalGameMnager::GetCurrentCar(), me);
}

TEST_F(DirectorTest, TheEndSceneKeepsBothCarsWhenTheWinnerIsClose) {
  Director(TestRace());
  vehicle::Car* me = GridCar(0, true);
  vehicle::Car* bot = GridCar(1, false);
  Object* animObj = Object::Create("EndAnim");
  auto* anim = animObj->AddComponent<Animation>();
  anim->AddClip("Anim2", 4.0f);
  anim->AddClip("Anim3", 4.0f);
  auto* end = animObj->AddComponent<race::EndAnim>();
  GamePlayer* winner = director->players[0].get();
  GamePlayer* loser = director->players[1].get();
  const float length = director->mainWay->lenght;
  struct Case {
    float ahead;
    const char* clip;
    bool loserShown;
  };
  // The two gaps sit on either side of 150 m. At 149 m both cars stay in the scene, at 151 m the
  // loser is hidden and another clip plays.
  for (const Case& c : {Case{149.0f, "Anim2", true}, Case{151.0f, "Anim3", false}}) {
    winner->lap = 0, winner->normalProgress = 0.5f;
    // Progress is a fraction of a lap, so the gap in metres is divided by the track length.
    loser->lap = 0, loser->normalProgress = 0.5f - c.ahead / length;
    end->StartAnim(winner, loser);
    EXPECT_EQ(end->playedClip(), c.clip) << c.ahead;
    EXPECT_EQ(bot->gameObject().activeSelf(), c.loserShown) << c.ahead;
    EXPECT_EQ(me->gameObject().name(), "Car");
    EXPECT_EQ(bot->gameObject().name(), "CarLoser");
    EXPECT_FALSE(me->enabled());
  }
  // The opponent won: a close finish keeps its name "Car", a distant one "CarWinned".
  GamePlayer* mine = director->players[0].get();
  GamePlayer* theirs = director->players[1].get();
  // The roles are now swapped, and the positions stay as the last case left them. Only the times
  // differ between the two runs: 52 - 50 is a gap of 2 s and 54 - 50 one of 4 s.
  mine->ended = true;
  theirs->time = 50.0f;
  for (const auto& [time, name] : {std::pair{52.0f, "Car"}, std::pair{54.0f, "CarWinned"}}) {
    // StartAnim renames the object, so the name is reset to keep an earlier run's result from
    // satisfying the check.
    bot->gameObject().set_name("bot");
    mine->time = time;
    end->StartAnim(theirs, mine);
    EXPECT_EQ(end->playedClip(), "Anim2");
    EXPECT_EQ(bot->gameObject().name(), name) << time;
  }
}

TEST_F(DirectorTest, ANitroPickupComesBackAfterFiveSecondsWithABurst) {
  int bursts = 0;
  // The template counts how often it is used, which shows that one pick creates exactly one burst.
  vehicle::ShareResource::instance().nitroParticleTemplate = ObjectTemplate([&bursts] {
    ++bursts;
    return Object::Create("burst");
  });
  Object* o = Object::Create("pickup");
  auto* pickup = o->AddComponent<vehicle::NitroPickup>();
  pickup->view = Object::Create("view");
  pickup->view->transform().SetParent(&o->transform());
  o->SendMessage("Pick");
  EXPECT_FALSE(pickup->view->activeSelf());
  EXPECT_EQ(bursts, 1);
  // The two runs end at 4.9 s and 5.1 s, just before and just after the five-second return.
  Loop::RunSeconds(4.9, 0.02f);
  EXPECT_FALSE(pickup->view->activeSelf());
  Loop::RunSeconds(0.2, 0.02f);
  EXPECT_TRUE(pickup->view->activeSelf());
  EXPECT_EQ(Object::Find("burst"), nullptr);  // gone after 2 s
}

TEST_F(DirectorTest, TheSharedResourceKnowsItsStore) {
  const auto& share = vehicle::ShareResource::instance();
  EXPECT_EQ(share.marketType, vehicle::ShareResource::MarketType::Cafebazaar);
  EXPECT_FALSE(share.shareTitleCafe.empty());
  EXPECT_FALSE(share.shareTitleMyket.empty());
  EXPECT_GT(share.inputExpo.length(), 0);
  // Compares addresses, so a second instance with equal contents would fail.
  EXPECT_EQ(&vehicle::ShareResource::instance(), &share);
}

}  // namespace
