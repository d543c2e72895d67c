// The start sequence: the revving launch, its grade and speed, and who is told when; the guided
// first race's simpler starter.
#include <string>
#include <vector>

#include "race/game_starter.h"
#include "race/tutorial_game_starter.h"
#include "race_fixture.h"
#include "ui/push_btn.h"
#include "ui/small_components.h"
#include "ui/tutorial_window.h"

using namespace engine;
using race::CountDowndEngineGameStarter;
using Mode = race::CountDowndEngineGameStarter::StartMode;

namespace {

// Notes the calls a mode manager gets from the starter.
class Receiver : public Component {
 public:
  // Holds one entry per launch, in order, with the grade text the starter passed. An empty list
  // means that no launch has happened yet.
  std::vector<std::string> launches;
  // Runs parallel to launches: the game time of entry i there is entry i here.
  std::vector<float> launchTimes;
  int countDowns = 0;
  void SetGameRunning(std::string start) {
    launches.push_back(start);
    launchTimes.push_back(Time::time());
  }
  void StartedCountDown() { ++countDowns; }
  // The starter is given its targets as method names, so the strings registered here must match
  // those passed to SetStartFunc and SetEndFunc. The table extends the base component's and is
  // built once.
  const MethodTable& methods() const override {
    static const MethodTable table = MethodTable(&Component::methods())
                                         .Add("SetGameRunning", &Receiver::SetGameRunning)
                                         .Add("StartedCountDown", &Receiver::StartedCountDown);
    return table;
  }
};

class StarterTest : public race_test::RaceWorld {
 protected:
  // The base set-up and the director come before the car. Digit i is the object at index i of the
  // counter's texts, which is what lets Shown return an index as the digit, and Show(-1) begins
  // with none of them visible.
  void SetUp() override {
    RaceWorld::SetUp();
    Director(TestRace());
    car = GridCar(0, true);
    Object* o = Object::Create("starter");
    starter = o->AddComponent<CountDowndEngineGameStarter>();
    auto* counter = Object::Create("count")->AddComponent<ui::CountDowner>();
    for (int i = 0; i < 4; ++i) counter->texts.emplace_back(Object::Create(std::to_string(i)));
    counter->Show(-1);
    starter->countDowner = counter;
    receiver = Object::Create("mode")->AddComponent<Receiver>();
    starter->SetStartFunc(&receiver->gameObject(), "StartedCountDown");
    starter->SetEndFunc(&receiver->gameObject(), "SetGameRunning");
  }
  // The digit the count-down shows; -1 for none.
  int Shown() const {
    const auto& texts = starter->countDowner->texts;
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i]->activeSelf()) return static_cast<int>(i);
    return -1;
  }
  vehicle::Car* car = nullptr;
  CountDowndEngineGameStarter* starter = nullptr;
  Receiver* receiver = nullptr;
};

// With a best of 4, the perfect rows fit 10 minus 9 times the distance d from it: 3.8 gives 10 - 9
// * 0.2 = 8.2. The good rows fit 6.5 - 5d: 4.64 gives 6.5 - 3.2 = 3.3. A distance of 0.7 is
// already bad and earns no speed. The distance counts the same on both sides of the mark.
TEST_F(StarterTest, TheLaunchGradeAndSpeedFollowTheRevsAtTheLaunch) {
  starter->SetBestRpm(4.0f);
  struct Case {
    float rpm;
    Mode mode;
    float speed;
  };
  const Case cases[] = {
      {4.0f, Mode::perfect, 10.0f}, {3.8f, Mode::perfect, 8.2f}, {4.24f, Mode::perfect, 7.84f},
      {4.5f, Mode::good, 4.0f},     {3.5f, Mode::good, 4.0f},    {4.64f, Mode::good, 3.3f},
      {4.7f, Mode::bad, 0.0f},      {7.0f, Mode::bad, 0.0f},     {1.0f, Mode::bad, 0.0f},
  };
  for (const Case& c : cases) {
    // The revs are set by hand without starting a game, so Grade has to be called here to refresh
    // startMode before it is compared.
    starter->rpm = c.rpm;
    starter->Grade();
    EXPECT_EQ(starter->startMode, c.mode) << c.rpm;
    EXPECT_NEAR(starter->CalculateStartSpeed(), c.speed, 1e-4f) << c.rpm;
    EXPECT_EQ(race::StartModeText(c.mode), std::string(c.mode == Mode::perfect ? "PERFECT"
                                                       : c.mode == Mode::good  ? "GOOD"
                                                                               : "BAD"));
  }
}

TEST_F(StarterTest, AnOfflineRaceCountsDownOnlyAfterThePedalIsPressed) {
  starter->SetBestRpm(4.0f);
  starter->StartGame(car, 0);
  ASSERT_TRUE(StepUntil([&] { return starter->canRev(); }, 4.0f));
  EXPECT_NEAR(Time::time(), 3.6f, 0.1f);  // intro 3.3 s and 0.3 s at the engine
  // The start call arrives when revving opens, not when the first digit appears: no digit is
  // showing even ten seconds later.
  EXPECT_EQ(receiver->countDowns, 1);
  Step(static_cast<int>(10.0f / Time::fixedDeltaTime()));
  EXPECT_EQ(Shown(), -1);
  EXPECT_TRUE(receiver->launches.empty());

  // Revs up while held, then falls after the release; the launch keeps the last grade.
  input->inputMove = 1.0f;
  ASSERT_TRUE(StepUntil([&] { return Shown() == 3; }, 0.5f));
  const float pressed = Time::time();
  ASSERT_TRUE(StepUntil([&] { return starter->rpm >= 4.0f; }, 2.0f));
  input->inputMove = 0.0f;
  // Keeps each change of the shown digit and drops repeats between steps. A blank between two
  // digits would be recorded as -1, so the comparison below also proves that the digits follow
  // each other without a gap.
  std::vector<int> digits;
  ASSERT_TRUE(StepUntil(
      [&] {
        if (digits.empty() || digits.back() != Shown()) digits.push_back(Shown());
        return !receiver->launches.empty();
      },
      5.0f));
  EXPECT_EQ(digits, (std::vector<int>{3, 2, 1, 0}));
  // Four digits at about a second each, counted from the press of the pedal, as 0 is shown for its
  // own second before the launch.
  EXPECT_NEAR(receiver->launchTimes[0] - pressed, 4.0f, 0.1f);
  EXPECT_FALSE(starter->canRev());
  // The revs fell back from about 4 over the count-down: far below the band.
  EXPECT_EQ(receiver->launches[0], "BAD");
  EXPECT_EQ(car->speed, 0.0f);
}

TEST_F(StarterTest, HoldingTheRevsInTheBandLaunchesPerfectly) {
  starter->SetBestRpm(4.0f);
  starter->autoPedal = true;  // what the autoplay does
  starter->StartGame(car, 0);
  ASSERT_TRUE(StepUntil([&] { return !receiver->launches.empty(); }, 10.0f));
  EXPECT_EQ(receiver->launches[0], "PERFECT");
  EXPECT_NEAR(car->speed, starter->CalculateStartSpeed(), 1e-5f);
  // On the slope of the perfect rows, 7.7 is reached about 0.26 away from the best revs, so this
  // keeps the automatic pedal within that distance at the launch.
  EXPECT_GT(car->speed, 7.7f);
}

TEST_F(StarterTest, AnOnlineRaceCountsDownASecondAfterRevvingIsAllowedTouchedOrNot) {
  // The type must change before StartGame, as SetUp made the director with the plain test race. No
  // pedal input is given in this test, so the count-down has to start by itself.
  director->gameProperty.type = race::GameProperty::GameType::onlineDuel;
  starter->StartGame(car, 0);
  ASSERT_TRUE(StepUntil([&] { return starter->canRev(); }, 4.0f));
  const float allowed = Time::time();
  ASSERT_TRUE(StepUntil([&] { return Shown() == 3; }, 2.0f));
  EXPECT_NEAR(Time::time() - allowed, 1.0f, 0.05f);
  ASSERT_TRUE(StepUntil([&] { return !receiver->launches.empty(); }, 5.0f));
  EXPECT_FALSE(starter->pedalClicked());
}

TEST_F(StarterTest, ThePlainStarterTellsNobody) {
  // The base starter accepts both receivers, yet its StartGame calls neither of them, even after a
  // hundred steps.
  auto* plain = Object::Create("plain")->AddComponent<race::GameStarter>();
  plain->SetStartFunc(&receiver->gameObject(), "StartedCountDown");
  plain->SetEndFunc(&receiver->gameObject(), "SetGameRunning");
  plain->StartGame(car, 0);
  Step(100);
  EXPECT_EQ(receiver->countDowns, 0);
  EXPECT_TRUE(receiver->launches.empty());
  // Without receivers the calls do nothing.
  auto* lonely = Object::Create("lonely")->AddComponent<race::GameStarter>();
  lonely->StartedCountDown();
  lonely->End("GOOD");
  EXPECT_TRUE(receiver->launches.empty());
}

// --- the guided first race's starter ---

class TutorialStarterTest : public race_test::RaceWorld {
 protected:
  // Only the end call is wired here, so countDowns stays 0 in these tests. Of the two hint
  // windows, index 0 opens on the launch view and index 1 when the revs first pass 3.
  void SetUp() override {
    RaceWorld::SetUp();
    Director(TestRace());
    car = GridCar(0, true);
    starter = Object::Create("starter")->AddComponent<race::TutorialGameStarter>();
    auto* counter = Object::Create("count")->AddComponent<ui::CountDowner>();
    for (int i = 0; i < 4; ++i) counter->texts.emplace_back(Object::Create(std::to_string(i)));
    counter->Show(-1);
    starter->countDowner = counter;
    starter->rpmMeter = Object::Create("meter")->AddComponent<race::EngineRPMMeter>();
    starter->engineViewroot = Object::Create("launch view");
    for (int i = 0; i < 2; ++i)
      starter->tutorials.emplace_back(Object::Create("hint " + std::to_string(i))->AddComponent<ui::TutorialWindow>());
    starter->pushGaz = Object::Create("pedal")->AddComponent<ui::PushBTN>();
    receiver = Object::Create("mode")->AddComponent<Receiver>();
    starter->SetEndFunc(&receiver->gameObject(), "SetGameRunning");
  }
  // Gives the lowest active index, or -1 when no digit is visible.
  int Shown() const {
    const auto& texts = starter->countDowner->texts;
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i]->activeSelf()) return static_cast<int>(i);
    return -1;
  }
  vehicle::Car* car = nullptr;
  race::TutorialGameStarter* starter = nullptr;
  Receiver* receiver = nullptr;
};

// Follows one guided launch from start to finish. The stages depend on each other: the first hint,
// revving allowed by message, the pause past 3, revving allowed again, and then a count-down that
// needs both its own message and enough revs.
TEST_F(TutorialStarterTest, TheRevsPauseAtThreeForAHintAndTheCountDownWaitsForThem) {
  starter->StartGame(car, 0);
  ASSERT_TRUE(StepUntil([&] { return starter->tutorials[0]->isActive; }, 6.0f));
  EXPECT_NEAR(Time::time(), 4.6f, 0.1f);  // intro, engine camera, then a second on the launch view
  EXPECT_TRUE(starter->engineViewroot->activeSelf());
  EXPECT_FLOAT_EQ(starter->bestRpm, 3.0f);
  EXPECT_FLOAT_EQ(starter->rpmMeter->bestRpm, 3.0f);

  // The pedal does nothing until scene data allows revving.
  starter->pushGaz->SetTouched(true);
  Step(25);
  EXPECT_FLOAT_EQ(starter->rpm, 1.0f);
  EXPECT_FALSE(starter->pushGaz->enabled());
  // Messages are found by name, so this stands in for the scene data that would send it. The pedal
  // was touched while disabled, and that touch is dropped, which is why it is touched again below.
  starter->gameObject().SendMessage("CanAddGaz");
  Step();
  EXPECT_TRUE(starter->pushGaz->enabled());
  EXPECT_FLOAT_EQ(starter->rpm, 1.0f);  // the earlier touch did not count
  starter->pushGaz->SetTouched(true);
  Step();
  // One step of revving at 7 per second from the idle value of 1. At that rate 3 is reached after
  // about 0.29 seconds, well inside the one-second limit of the next wait.
  EXPECT_NEAR(starter->rpm, 1.0f + 7.0f * Time::fixedDeltaTime(), 1e-4f);
  // Past 3 the revving stops once, for the launch hint.
  ASSERT_TRUE(StepUntil([&] { return starter->tutorials[1]->isActive; }, 1.0f));
  EXPECT_FALSE(starter->canAddGaz);
  const float held = starter->rpm;
  EXPECT_GT(held, 3.0f);
  EXPECT_TRUE(starter->rpmMeter->lightOn);
  EXPECT_TRUE(starter->rpmMeter->targetHighlighted);
  // The pedal is still touched here, so the revs neither rise nor fall while canAddGaz is off.
  Step(25);
  EXPECT_FLOAT_EQ(starter->rpm, held);

  // Released and allowed again: the revs fall, the meter's light goes out.
  starter->tutorials[1]->Hide(false);
  // The release comes before the message: with the pedal still down, allowing revving again would
  // send the revs up instead of down.
  starter->pushGaz->SetTouched(false);
  starter->gameObject().SendMessage("CanAddGaz");
  // An exact comparison works because the falling revs stop at exactly 1.
  ASSERT_TRUE(StepUntil([&] { return starter->rpm == 1.0f; }, 1.0f));
  EXPECT_FALSE(starter->rpmMeter->lightOn);
  // The count-down waits for the revs to reach 3 again; the hint is not shown a second time.
  starter->gameObject().SendMessage("StartCoundDown");
  Step(100);
  EXPECT_EQ(Shown(), -1);
  starter->pushGaz->SetTouched(true);
  ASSERT_TRUE(StepUntil([&] { return Shown() == 3; }, 1.0f));
  const float counted = Time::time();
  EXPECT_FALSE(starter->tutorials[1]->isActive);
  EXPECT_TRUE(starter->canAddGaz);
  starter->pushGaz->SetTouched(false);
  std::vector<int> digits;
  ASSERT_TRUE(StepUntil(
      [&] {
        if (digits.empty() || digits.back() != Shown()) digits.push_back(Shown());
        // Runs once, when 0 first shows: the revs then equal the same float literal, so the
        // condition stays false unless something moves them. The fixed value makes the launch
        // speed predictable: 0.1 from the mark of 3 gives 7 - 12.5 * 0.1 = 5.75.
        if (Shown() == 0 && starter->rpm != 3.1f) {
          EXPECT_FALSE(starter->canAddGaz);
          EXPECT_FALSE(starter->rpmMeter->gameObject().activeSelf());
          starter->rpm = 3.1f;  // revving stopped: the revs stay where they are until the launch
        }
        return !receiver->launches.empty();
      },
      5.0f));
  EXPECT_EQ(digits, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_NEAR(receiver->launchTimes[0] - counted, 4.0f, 0.1f);
  EXPECT_EQ(receiver->launches[0], "GOOD");  // whatever the revs
  EXPECT_NEAR(car->speed, 5.75f, 1e-4f);
  EXPECT_FALSE(starter->engineViewroot->activeSelf());
}

// Up to 0.2 from the mark the rows fit 7 - 12.5d, and beyond it 6 - 7.5d; both give 4.5 at 0.2. So
// 3.35 gives 6 - 2.625 = 3.375 and 2.6 gives 3, while at 0.5 the speed is already 0.
TEST_F(TutorialStarterTest, TheLaunchSpeedFallsWithTheDistanceFromTheMark) {
  // StartGame does not run in this test, so the mark it would set is given by hand.
  starter->bestRpm = 3.0f;
  const std::pair<float, float> cases[] = {{3.0f, 7.0f}, {3.1f, 5.75f}, {2.9f, 5.75f},  {3.2f, 4.5f},
                                           {3.35f, 3.375f}, {2.6f, 3.0f}, {3.5f, 0.0f}, {7.0f, 0.0f}};
  for (const auto& [rpm, speed] : cases) {
    starter->rpm = rpm;
    EXPECT_NEAR(starter->LaunchSpeed(), speed, 1e-4f) << rpm;
  }
}

}  // namespace
