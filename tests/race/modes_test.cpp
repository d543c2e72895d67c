// The side games, the tutorial and the test race from the start to the end, against the real
// local backend where a mode needs the facade.
#include <cmath>
#include <set>

#include "engine/random.h"
#include "engine/scene.h"
#include "network/settings_menu.h"
#include "race/challenge_game_manager.h"
#include "race/challenge_meters.h"
#include "race/game_starter.h"
#include "race/craft_data.h"
#include "race/game_story.h"
#include "race/offline_drift_game_manager.h"
#include "race/offline_lader_game_manager.h"
#include "race/offline_speed_cam_game_manager.h"
#include "race/speed_camera.h"
#include "race/test_game_manager.h"
#include "race/tutorial_game_manager.h"
#include "race_fixture.h"
#include "story_fixture.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"
#include "ui/ui_services.h"
#include "ui/ui_settings.h"
#include "ui/small_components.h"

using namespace engine;
using race::GameProperty;
using race::UniversalGameMnager;
using Type = race::GameProperty::GameType;

namespace {

// Runs a mode as the game would: a test fills a GameProperty, Load hands it to the director's
// static fields and opens the scene, and the hooks collect the results and the design events. The
// tests then step the clock until a result arrives or a state is reached.
class ModesTest : public race_test::StoryWorld {
 protected:
  // Loads the scene for the request with the hooks recording, as a menu would start it.
  void Load(const char* scene, const GameProperty& gp, bool tutorial = false) {
    // The result and its time are stored together, so the same index in both lists belongs to one
    // finish.
    race::RaceHooks::Get().showResult = [this](const race::RaceResult& r) {
      results.push_back(r);
      resultTimes.push_back(Time::time());
    };
    ui::UiServices::Get().designEvent = [this](const std::string& id) { design.push_back(id); };
    race::OfflineGameManager::myCarData() = {{"name", "simorgh"}};
    // The request must stand in the static fields before the scene loads, because the managers in
    // that scene read it as they start.
    UniversalGameMnager::_gameProperty() = gp;
    UniversalGameMnager::_isTutorial() = tutorial;
    race::RegisterRaceScenes();
    // The clock starts from zero just before the load, so a time in resultTimes can be compared
    // directly with a limit in the request.
    ZeroClock();
    SceneManager::LoadScene(scene);
    Step(2);
  }
  // Chapter and level are fixed at 2 and 3, which is why the tests look for best times under
  // BestTimeKey(2, 3). One lap keeps the runs short.
  static GameProperty Request(Type type, int levelIndex) {
    GameProperty gp;
    gp.type = type;
    gp.chapter = 2;
    gp.level = 3;
    gp.levelIndex = levelIndex;
    gp.targetLaps = 1;
    return gp;
  }
  // Builds the rewards in the order given and does not sort them, so a test can also pass falling
  // scores. The coins rise before they are stored: {5, 15} becomes 5 with 200 coins and 15 with
  // 300.
  static std::vector<race::ScoreReward> Targets(std::initializer_list<float> scores) {
    std::vector<race::ScoreReward> t;
    int coin = 100;
    for (float s : scores) t.push_back({s, coin += 100, false});
    return t;
  }
  // Picks the numbers out of the recorded events in the order they were sent. The 17 is the length
  // of the prefix, so "Tutorial:StepNew:12" gives 12; a changed prefix needs a changed offset.
  std::vector<int> FunnelSteps() const {
    std::vector<int> steps;
    for (const auto& id : design)
      if (id.rfind("Tutorial:StepNew:", 0) == 0) steps.push_back(std::stoi(id.substr(17)));
    return steps;
  }
  // Load appends to this list and does not clear it.
  std::vector<std::string> design;
};

// One run of the table: what to load, how to drive and what must come out. The fields are checked
// by the shared loop, and check covers what is special to the mode.
struct ModeRun {
  const char* name;
  const char* scene;
  GameProperty gp;
  bool tutorial;
  std::optional<int32_t> seed;  // none: the mode leaves the generator unseeded
  bool drifting;
  Type resultMode;
  bool win;
  std::function<void(const race::RaceResult&, float endedAt)> check;
};

TEST_F(ModesTest, EachModeRunsFromItsStartToItsEndAndHandsItsResultOn) {
  GameProperty drift = Request(Type::offlinedrift, 1);
  drift.time = 120.0f;
  drift.scoreRewards = Targets({5, 15});
  // The same drift race with a target far out of reach and three seconds to go, so the clock must
  // end it as a loss.
  GameProperty driftOut = drift;
  driftOut.time = 3.0f;
  driftOut.scoreRewards = Targets({5000});
  GameProperty speed = Request(Type::offlineSpeed, 1);
  speed.time = 120.0f;
  speed.scoreRewards = Targets({50, 150});
  GameProperty lader = Request(Type::offlineLader, 1);
  lader.others = std::vector<race::OtherPlayer>{Opponent("pejvak")};
  lader.recomandedScore = 0;
  const GameProperty tutorial = Request(Type::tutorial, 0);

  const std::string best = race::ChallengeGameManager::BestTimeKey(2, 3);
  // The key is spelled out because stored times are found under this exact text; another format
  // would leave the kept ones unread.
  EXPECT_EQ(best, "TimeScoreSecondary.Chapter2.Level3");
  const ModeRun runs[] = {
      {"drift", "1", drift, false, 1 + 5486, true, Type::offlinedrift, true,
       [&](const race::RaceResult& r, float) {
         EXPECT_EQ(r.reachedTargets, 2);
         EXPECT_GT(r.score, 15.0f);
         EXPECT_FLOAT_EQ(Zandrel::GameNetwork::GetFloat(best, 0.0f), r.playerTime);  // the last target: best time
       }},
      {"drift against the clock", "1", driftOut, false, 1 + 5486, false, Type::offlinedrift, false,
       [&](const race::RaceResult& r, float endedAt) {
         EXPECT_EQ(r.reachedTargets, 0);
         // The end is not immediate: the result follows kRunAfter seconds after the clock runs
         // out. The tolerance of 0.1 s is five steps.
         EXPECT_NEAR(endedAt, 3.0f + race::ChallengeGameManager::kRunAfter, 0.1f);
       }},
      {"speed camera", "4", speed, false, 1 + 5864, false, Type::offlineSpeed, true,
       [&](const race::RaceResult& r, float) {
         EXPECT_EQ(r.reachedTargets, 2);
         EXPECT_GT(r.score, 150.0f);
         EXPECT_GT(Zandrel::GameNetwork::GetFloat(best, 0.0f), 0.0f);
       }},
      {"ladder", "5", lader, false, 1 + 1258, false, Type::offlineLader, true,
       [&](const race::RaceResult& r, float) {
         EXPECT_EQ(r.place, 1);
         EXPECT_GT(r.playerTime, 10.0f);
         EXPECT_TRUE(race::OfflineLaderGameManager::p()->won);
       }},
      {"tutorial", "2", tutorial, true, std::nullopt, false, Type::tutorial, true,
       [&](const race::RaceResult& r, float) {
         // A rate of 50 lies above the limit of 40, so the best level, 0, is chosen.
         EXPECT_EQ(r.graphicLevel, 0);  // 50 frames a second in this run
         EXPECT_EQ(r.graphicLvl, "بسیار بالا");
       }},
  };
  bool first = true;
  for (const ModeRun& run : runs) {
    SCOPED_TRACE(run.name);
    // The first run uses the world made by SetUp; later ones need a fresh one, so that no manager
    // or car of the previous mode is left.
    if (!first) Restart();
    first = false;
    results.clear();
    resultTimes.clear();
    // A known seed goes in before the load. A mode that seeds the generator replaces it, for
    // example with 5487 for drift, while the tutorial must leave the 777 in place.
    Random::InitState(777);
    Load(run.scene, run.gp, run.tutorial);
    UniversalGameMnager* d = UniversalGameMnager::p();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->currentManagerPtr());
    EXPECT_EQ(Random::seed(), run.seed.value_or(777));
    // The driver joins after the load, once the director and its players exist. The drifting flag
    // makes it collect drift distance in the one run that needs it.
    engine::Object::Create("Driver")->AddComponent<race_test::ScriptedDriver>()->drifting = run.drifting;
    // The limit of 300 seconds is far above the clocks of 120, so reaching it means the mode is
    // stuck; the progress in the message shows where.
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); }, 300.0f))
        << "progress " << d->players[0]->GetTotalProgress();
    const float endedAt = resultTimes[0];
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].mode, run.resultMode);
    EXPECT_EQ(results[0].win, run.win);
    EXPECT_FALSE(UniversalGameMnager::IsGameRunning());
    run.check(results[0], endedAt);
    // Two more seconds give a repeated end call the time to show itself.
    Step(100);
    EXPECT_EQ(results.size(), 1u);  // handed on once
  }
}

TEST_F(ModesTest, ChallengeTargetsNeedTheTotalAboveThemAndTheClockDecides) {
  GameProperty gp = Request(Type::offlinedrift, 1);
  gp.time = 60.0f;
  gp.scoreRewards = Targets({100, 200, 300});
  Load("1", gp);
  auto* drift = race::OfflineDriftGameManager::p();
  ASSERT_TRUE(drift && drift->isDrift);
  EXPECT_FLOAT_EQ(drift->driftMeter->targetDistance, 100.0f);
  EXPECT_FLOAT_EQ(UniversalGameMnager::GetCurrentCar()->speed, 20.0f);  // rolling start
  // The target is shown before the race runs, but the clock is checked only after the running flag
  // is up.
  ASSERT_TRUE(StepUntil([&] { return drift->isGameRunning; }, 1.0f));
  EXPECT_TRUE(drift->hudTimer->working);
  EXPECT_EQ(drift->hudTimer->titleText, "زمان باقی مانده");
  drift->driftMeter->totalDistance = 100.0f;  // equal is not above
  Step(3);
  EXPECT_EQ(drift->targetDriftDistanceIndex, 0);
  // No driver is added in this test, so the distance written here remains the final score. 150
  // lies above 100 and below 200, so exactly one target is passed and the meter moves on to the
  // next.
  drift->driftMeter->totalDistance = 150.0f;
  Step(3);
  EXPECT_EQ(drift->targetDriftDistanceIndex, 1);
  EXPECT_FLOAT_EQ(drift->driftMeter->targetDistance, 200.0f);
  EXPECT_EQ(drift->driftMeter->targetColor, drift->drfitTargetTextColors[1]);
  drift->hudTimer->time = 0.0f;  // the clock runs out with one target passed: a win
  Step();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].win);
  EXPECT_EQ(results[0].reachedTargets, 1);
  EXPECT_FLOAT_EQ(results[0].score, 150.0f);
  EXPECT_FALSE(UniversalGameMnager::GetCurrentCar()->canMove);
  // Only passing the last target keeps a best time.
  EXPECT_FLOAT_EQ(Zandrel::GameNetwork::GetFloat(race::ChallengeGameManager::BestTimeKey(2, 3), 0.0f), 0.0f);
}

TEST_F(ModesTest, ChallengesWithoutTargetsOrTimeAreRefusedWithAClearError) {
  struct Case {
    Type type;
    // Missing targets and an empty list are separate cases here, and both must lead to the same
    // message.
    std::optional<std::vector<race::ScoreReward>> targets;
    float time;
    const char* why;
  };
  const Case cases[] = {
      {Type::offlinedrift, std::nullopt, 60.0f, "has no score targets"},
      {Type::offlineSpeed, std::vector<race::ScoreReward>{}, 60.0f, "has no score targets"},
      {Type::offlinedrift, Targets({100}), 0.0f, "time limit is not above 0"},
      {Type::offlineSpeed, Targets({100}), -5.0f, "time limit is not above 0"},
      {Type::offlineSpeed, Targets({200, 100}), 60.0f, "do not rise"},
  };
  bool first = true;
  for (const Case& c : cases) {
    if (!first) Restart();
    first = false;
    GameProperty gp = Request(c.type, 1);
    gp.scoreRewards = c.targets;
    gp.time = c.time;
    Load(c.type == Type::offlinedrift ? "1" : "4", gp);
    // One second is enough for a start that was merely delayed to show up; a refused race must
    // stay without players and without a result.
    Step(50);
    EXPECT_TRUE(log->Contains(c.why)) << c.why;
    EXPECT_TRUE(log->Contains("refused")) << c.why;
    EXPECT_FALSE(UniversalGameMnager::IsGameRunning()) << c.why;
    EXPECT_TRUE(UniversalGameMnager::p()->players.empty()) << c.why;
    EXPECT_TRUE(results.empty()) << c.why;
  }
}

TEST_F(ModesTest, TheLaunchGradeSetsTheOpponentsSpeedAndATieIsALoss) {
  struct Case {
    const char* start;
    // The limits are inclusive. For PERFECT both are 0, which fixes the speed, while GOOD and BAD
    // overlap from 5 to 6, so a speed in that range does not tell the grade.
    float lo, hi;
  };
  const Case cases[] = {{"PERFECT", 0.0f, 0.0f}, {"GOOD", 3.0f, 6.0f}, {"BAD", 5.0f, 10.0f}};
  for (const Case& c : cases) {
    Restart();
    GameProperty gp = Request(Type::offlineLader, 1);
    gp.others = std::vector<race::OtherPlayer>{Opponent("pejvak")};
    gp.recomandedScore = 120;
    Load("5", gp);
    auto* lader = race::OfflineLaderGameManager::p();
    ASSERT_TRUE(lader && lader->isLader);
    // The grade is passed straight to the start call, so the test need not play the count-down to
    // earn it.
    lader->SetGameRunning(c.start);
    EXPECT_GE(lader->launchSpeed, c.lo) << c.start;
    EXPECT_LE(lader->launchSpeed, c.hi) << c.start;
    // The better the player's launch, the slower the opponent at index 1 sets off.
    EXPECT_FLOAT_EQ(UniversalGameMnager::GetGamePlayerCarAt(1)->speed, lader->launchSpeed);
    EXPECT_EQ(lader->opponentScores, (std::vector<int>{120}));
    // The opponent appears under a made-up player name. Searching backwards from position 0 tests
    // for the prefix alone.
    EXPECT_EQ(UniversalGameMnager::p()->players[1]->nickName.rfind("بازیکن ", 0), 0u);
  }
  // Both reach the line in one frame: the player has not beaten anyone.
  auto& players = UniversalGameMnager::p()->players;
  // The world of the last case is used further. These 0.4 s let some race time build up before the
  // finish.
  Step(20);
  // Both laps are set between two steps, so the manager sees both cars finished in the same
  // update.
  players[0]->lap = 1;
  players[1]->lap = 1;
  Step();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].win);
  EXPECT_EQ(results[0].mode, Type::offlineLader);
  // The best time is kept after a loss too.
  EXPECT_GT(Zandrel::GameNetwork::GetFloat(race::ChallengeGameManager::BestTimeKey(2, 3), 0.0f), 0.0f);
}

TEST_F(ModesTest, LadderOpponentsFollowTheStepsSeedAndStrength) {
  // Loads the ladder step and returns all that a player would see of the opponents, so two loads
  // can be compared as a whole.
  auto seen = [this] {
    GameProperty gp = Request(Type::offlineLader, 1);
    gp.others = std::vector<race::OtherPlayer>{Opponent("pejvak"), Opponent("tondar"), Opponent("pejvak")};
    gp.recomandedScore = 120;
    Load("5", gp);
    auto* lader = race::OfflineLaderGameManager::p();
    std::vector<std::string> names;
    // Counting starts at 1 because index 0 is the player.
    for (size_t i = 1; i < UniversalGameMnager::p()->players.size(); ++i)
      names.push_back(UniversalGameMnager::p()->players[i]->nickName);
    return std::tuple{names, lader->opponentAvatars, lader->opponentScores};
  };
  const auto a = seen();
  const auto& scores = std::get<2>(a);
  ASSERT_EQ(scores.size(), 3u);
  // The first opponent gets the recommended score itself; the others are spread around it, from
  // 100 to 124 for a score of 120.
  EXPECT_EQ(scores[0], 120);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_GE(scores[i], 100);
    EXPECT_LE(scores[i], 124);
  }
  for (const auto& avatar : std::get<1>(a)) EXPECT_EQ(avatar.rfind("default:", 0), 0u);
  Restart();
  // The tuples are compared element by element, so names, avatars and scores must match in order
  // too. Drawing from an unseeded generator would break this.
  EXPECT_EQ(seen(), a);  // the same step, the same opponents
  // A step without opponents is refused.
  Restart();
  Load("5", Request(Type::offlineLader, 1));
  EXPECT_TRUE(log->Contains("a ladder step without an opponent is refused"));
  // A refused step leaves the manager in the scene with its mode flag down, so the flag has to be
  // tested and not just the pointer.
  EXPECT_FALSE(race::OfflineLaderGameManager::p()->isLader);
}

TEST_F(ModesTest, TheTutorialRecordsItsFunnelIgnoresADisconnectAndSetsTheGraphics) {
  quickGiveUp = true;
  Restart();
  // The stored settings start far from the ones expected at the end: level 3 and no lens flare
  // against level 0 with flare. The final values therefore cannot be leftovers.
  Zandrel::GameNetwork::SetInteger("Settings.graphicLevel", 3);
  Zandrel::GameNetwork::SetBoolean("Settings.lensFlareEffect", false);
  Zandrel::GameNetwork::SetInteger("Settings.resoulationStatus", 3);
  // The interface reads the live settings, as the app wires it.
  ui::UiSettingsSource::Set([]() -> std::optional<ui::UiSettings> {
    const auto s = Zandrel::SettingsMenu::GetSettings();
    // Settings that are not there are passed on as none, since the next line reads through the
    // pointer.
    if (!s) return std::nullopt;
    return ui::UiSettings{s->musicStatus, s->fxSoundStatus, s->graphicLevel, s->resoulationStatus};
  });
  ui::TutorialManager::TutorialStart("FirstSession");  // a new player, as the login page starts it
  Load("2", Request(Type::tutorial, 0), true);
  auto* tutorial = race::TutorialGameManager::p();
  ASSERT_TRUE(tutorial && tutorial->isTutorial);
  // The main camera draws at the lowered resolution (level 1: the whole screen) onto the quad.
  const engine::Camera* mainCamera = engine::Camera::main();
  ASSERT_TRUE(mainCamera && mainCamera->targetTexture);
  EXPECT_EQ(mainCamera->targetTexture->width, engine::Screen::width());
  ASSERT_TRUE(tutorial->screenView);
  // Camera and quad must share one texture, or the quad would show something other than the
  // picture being drawn.
  EXPECT_EQ(tutorial->screenView->GetComponent<engine::Renderer>()->material.GetTexture("_MainTex"),
            mainCamera->targetTexture);
  EXPECT_EQ(Zandrel::GameNetwork::GetEventHandler() != nullptr, true);
  const auto settings = Zandrel::SettingsMenu::GetSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->graphicLevel, 2);  // lowered for the race
  EXPECT_FALSE(settings->motionBlurStatus);
  EXPECT_FLOAT_EQ(tutorial->currentCar->currentCarStatus.topSpeed, 35.0f);
  EXPECT_EQ(UniversalGameMnager::p()->players[1]->nickName, "بازیکن 1");
  engine::Object::Create("Driver")->AddComponent<race_test::ScriptedDriver>();
  ASSERT_TRUE(StepUntil([&] { return tutorial->isGameRunning; }, 15.0f));
  // Code that asks the director whether a race is running gets no for the whole tutorial; the
  // tutorial's own flag has to be used, as in the wait above.
  EXPECT_FALSE(UniversalGameMnager::IsGameRunning());  // the director's flag stays down in the tutorial
  EXPECT_TRUE(tutorial->tutorials[0]->isActive);       // the count-down's hint
  // The control page must open within 3.5 s of the start, and the display of the race is hidden
  // while it is up.
  ASSERT_TRUE(StepUntil([&] { return tutorial->selectCtrlPage->visible; }, 3.5f));
  EXPECT_FALSE(UniversalGameMnager::p()->hud->visible);

  // The connection goes: logged only, the race goes on in its scene.
  ASSERT_TRUE(StepUntil([&] { return UniversalGameMnager::GetCurrentGamePlayer()->normalProgress > 0.2f; }, 60.0f));
  backend->Stop();
  ASSERT_TRUE(testing_support::PumpUntil(
      [] { return Zandrel::GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Disconnected; }, 20,
      Time::fixedDeltaTime()));
  EXPECT_TRUE(log->Contains("OnDisconnected"));
  EXPECT_EQ(SceneManager::GetActiveScene().name, "2");
  // The same manager object is still in place, so the scene was not loaded again under the same
  // name.
  EXPECT_EQ(race::TutorialGameManager::p(), tutorial);

  ASSERT_TRUE(StepUntil([&] { return !results.empty(); }, 200.0f));
  // 9 to 12 are the starter's.
  EXPECT_EQ(FunnelSteps(), (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  // The run's 50 frames a second select level 0. It must also reach the stored settings, although
  // the backend was stopped during the race.
  EXPECT_EQ(race::TutorialGameManager::graphicLevel(), 0);
  EXPECT_EQ(Zandrel::GameNetwork::GetInteger("Settings.graphicLevel", -1), 0);
  EXPECT_TRUE(Zandrel::GameNetwork::GetBoolean("Settings.lensFlareEffect", false));
  EXPECT_TRUE(results[0].win);  // the player is the winner of the end scene, whatever the places
}

TEST(TutorialGraphicsTest, TheMeasuredFrameRateChoosesTheGraphics) {
  // The rates sit on both sides of each limit: 41 and 40, 25 and 24, 19 and 18. Level 0 is thus
  // for more than 40 frames, 1 for 25 to 40, 2 for 19 to 24 and 3 for the rest, down to 0.
  struct Case {
    int fps, level, resolution;
    bool blur, flare;
    int rate;
  };
  const Case cases[] = {{60, 0, 0, true, true, 60},   {41, 0, 0, true, true, 60},   {40, 1, 0, true, false, 30},
                        {25, 1, 0, true, false, 30},  {24, 2, 1, false, false, 30}, {19, 2, 1, false, false, 30},
                        {18, 3, 1, false, false, 30}, {0, 3, 1, false, false, 30}};
  for (const Case& c : cases) {
    const auto g = race::TutorialGameManager::GraphicsFor(c.fps);
    EXPECT_EQ(g.graphicLevel, c.level) << c.fps;
    EXPECT_EQ(g.resoulationStatus, c.resolution) << c.fps;
    EXPECT_EQ(g.motionBlur, c.blur) << c.fps;
    EXPECT_EQ(g.lensFlare, c.flare) << c.fps;
    EXPECT_EQ(g.fps, c.rate) << c.fps;
  }
  // The metres left, rounded to tens: 0.3 x 1217 = 365.1 gives 370.
  EXPECT_EQ(race::TutorialGameManager::HurryMetres(0.7f, 1217.0f), 370);
  EXPECT_EQ(race::TutorialGameManager::HurryMetres(0.75f, 1220.0f), 300);  // 305: halves to the even ten
}

// --- without a backend ---

class OfflineModesTest : public race_test::RaceWorld {};

TEST_F(OfflineModesTest, TheTestRaceStartsUnconnectedAndNeverEndsByItself) {
  ASSERT_NE(Zandrel::GameNetwork::GetStatus(), Zandrel::GameNetoworkStatus::Connected);
  std::vector<race::RaceResult> results;
  race::RaceHooks::Get().showResult = [&](const race::RaceResult& r) { results.push_back(r); };
  // The seed of 99 is there to be replaced: the test race sets its own seed of 0.
  Random::InitState(99);
  GameProperty gp;
  gp.type = Type::testMode;
  UniversalGameMnager::_gameProperty() = gp;
  race::RegisterRaceScenes();
  SceneManager::LoadScene("City-logic");
  Step(2);
  EXPECT_EQ(Random::seed(), 0);
  auto* test = race::TestGameManager::p();
  ASSERT_TRUE(test && test->isTutorial);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "City-logic");
  // The request names no opponents, yet the mode fills a grid of two by itself.
  ASSERT_EQ(UniversalGameMnager::p()->players.size(), 2u);
  EXPECT_EQ(UniversalGameMnager::p()->players[0]->nickName, "Player");
  EXPECT_EQ(test->currentCar->score, vehicle::Car::GetCarStatusScore(test->currentCar->currentCarStatus));
  ASSERT_TRUE(StepUntil([&] { return test->isGameRunning; }, 0.2f));  // no count-down
  vehicle::InputManager::p()->inputMove = 1.0f;                       // the scene's own input
  race::GamePlayer* me = UniversalGameMnager::GetCurrentGamePlayer();
  // Laps come and go; nothing ends the race.
  me->lap = 5;
  // These 3000 steps are a minute of race with the lap count already far past a normal finish.
  Step(3000);
  EXPECT_TRUE(UniversalGameMnager::IsGameRunning());
  EXPECT_TRUE(results.empty());
  // Leaving through the pause page reaches only the base's end call.
  UniversalGameMnager::p()->SetGameEnd();
  EXPECT_TRUE(test->isGameRunning);
  // Its own end, reached by name, sets the lowest graphics and says so.
  test->gameObject().SendMessage("SetGameEnd");
  EXPECT_FALSE(test->isGameRunning);
  EXPECT_FALSE(test->currentCar->canMove);
  EXPECT_EQ(test->endTutorial->texts.at(1), race::TestGameManager::kLowGraphicsText);
  EXPECT_TRUE(test->endTutorial->isActive);
  // Read with -1 as the default, so a setting that was never written would fail the check.
  EXPECT_EQ(Zandrel::GameNetwork::GetInteger("Settings.graphicLevel", -1), 3);
  EXPECT_EQ(Zandrel::GameNetwork::GetInteger("Settings.resoulationStatus", -1), 2);
}

TEST_F(OfflineModesTest, ASpeedCameraRecordsAPassOnceAndReArmsAtTwiceItsRadius) {
  Director(TestRace());
  vehicle::Car* car = GridCar(0, true);
  car->set_enabled(false);  // moved by hand below
  auto* cam = engine::Object::Create("Cam")->AddComponent<race::SpeedCamera>();
  cam->transform().set_position({500, 0, 500});
  // A camera enters the shared list when it is created, without a call from the test.
  ASSERT_EQ(race::SpeedCamera::allSpeedCams().size(), 1u);
  std::vector<float> captured;
  std::vector<std::string> banners;
  cam->Subscribe([&](float kmh) { captured.push_back(kmh); });
  // Puts the car at a distance from the camera along x, gives it a speed and runs one update. Car
  // speed is in metres a second, so 120.46 km/h is stored as about 33.46.
  auto pass = [&](float distance, float kmh) {
    car->transform().set_position({500 + distance, 0, 500});
    car->speed = kmh / 3.6f;
    Step();
  };
  pass(50, 200);  // far away
  pass(5, 79);    // too slow
  EXPECT_TRUE(captured.empty());
  pass(5, 120.46f);
  ASSERT_EQ(captured.size(), 1u);
  // The speed goes to metres a second and back, which costs some rounding.
  EXPECT_NEAR(captured[0], 120.46f, 1e-3f);
  EXPECT_EQ(race::SpeedCamera::SpeedText(captured[0]) + " km/h", "120.5 km/h");
  EXPECT_FALSE(cam->armed());
  // The next three passes are fast enough but find the camera disarmed. Re-arming at the radius
  // itself would let a car near the edge be recorded again and again.
  pass(0, 150);   // still inside
  pass(15, 150);  // out of the radius, not yet twice it
  pass(3, 150);
  EXPECT_EQ(captured.size(), 1u);
  pass(21, 150);  // beyond twice the radius: armed again
  EXPECT_TRUE(cam->armed());
  // 79 did not record and 80 does, so the limit is inclusive.
  pass(2, 80);  // the set speed itself records
  EXPECT_EQ(captured.size(), 2u);
  // Setting the handler replaces every other one.
  std::vector<float> mission;
  // The first subscriber is dropped by this call: its list stays at two while the new one receives
  // the next pass.
  cam->SetOnMaxSpeedReached([&](float kmh) { mission.push_back(kmh); });
  EXPECT_TRUE(log->Contains("speeed Reachhhh"));
  // The pass at 80 km/h disarmed the camera, so the car must first go beyond twice the radius.
  pass(30, 100);
  pass(1, 100);
  EXPECT_EQ(captured.size(), 2u);
  EXPECT_EQ(mission.size(), 1u);
  // The text keeps at most one decimal and drops a zero on either side of the point: 99.96 rounds
  // up to "100" and 0.5 becomes ".5".
  for (const auto& [kmh, text] :
       std::vector<std::pair<float, std::string>>{{80.0f, "80"}, {99.96f, "100"}, {0.5f, ".5"}})
    EXPECT_EQ(race::SpeedCamera::SpeedText(kmh), text) << kmh;
  // The list is static and outlives a scene, so a destroyed camera has to take itself out of it;
  // the check follows one step later.
  engine::Object::Destroy(&cam->gameObject());
  Step();
  EXPECT_TRUE(race::SpeedCamera::allSpeedCams().empty());
}

TEST_F(ModesTest, TheCutSceneDrivesTheCarThenHandsItToThePlayer) {
  StartStory(StoryRequest(), {Opponent("pejvak")});
  race::GameStory* cut = nullptr;
  for (race::GameStory* s : engine::Object::FindObjectsOfType<race::GameStory>()) cut = s;
  ASSERT_TRUE(cut);
  ASSERT_TRUE(cut->player.craftDataHolder);
  // The cut-scene camera is off before and after the scene, and on just while the recording plays.
  EXPECT_FALSE(cut->cutCamera()->enabled());
  cut->gameObject().SendMessage("Play");
  vehicle::Car* car = UniversalGameMnager::GetCurrentCar();
  ASSERT_TRUE(cut->player.craft);
  EXPECT_EQ(cut->player.craft->mode, race::Craft::CraftMode::Play);
  // While the recorded path moves the car, the control type is craft and canMove is down, so the
  // player's input cannot pull it off the path.
  EXPECT_EQ(car->ctrlType, vehicle::Car::CarCtrlType::craft);
  EXPECT_FALSE(car->canMove);
  EXPECT_TRUE(cut->cutCamera()->enabled());
  // The last key of the x curve gives the length of the recording. The wait adds two seconds to
  // it, so a longer or shorter recording needs no change here.
  const float length = cut->player.craftDataHolder->data.posX.keys().back().time;
  ASSERT_TRUE(StepUntil([&] { return car->ctrlType == vehicle::Car::CarCtrlType::player; }, length + 2.0f));
  EXPECT_EQ(cut->player.craft->mode, race::Craft::CraftMode::Stop);
  EXPECT_TRUE(car->canMove);
  EXPECT_FALSE(cut->cutCamera()->enabled());
  // Handing the car over also leaves the race running, so the player can drive on at once.
  EXPECT_TRUE(race::OfflineGameManager::p()->isGameRunning);
}

}  // namespace
