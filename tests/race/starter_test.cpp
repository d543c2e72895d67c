// The start sequence: the revving launch, its grade and speed, and who is told when.
#include <string>
#include <vector>

#include "race/game_starter.h"
#include "race_fixture.h"
#include "ui/small_components.h"

using namespace engine;
using race::CountDowndEngineGameStarter;
using Mode = race::CountDowndEngineGameStarter::StartMode;

namespace {

// Notes the calls a mode manager gets from the starter.
class Receiver : public Component {
 public:
  std::vector<std::string> launches;
  std::vector<float> launchTimes;
  int countDowns = 0;
  void SetGameRunning(std::string start) {
    launches.push_back(start);
    launchTimes.push_back(Time::time());
  }
  void StartedCountDown() { ++countDowns; }
  const MethodTable& methods() const override {
    static const MethodTable table = MethodTable(&Component::methods())
                                         .Add("SetGameRunning", &Receiver::SetGameRunning)
                                         .Add("StartedCountDown", &Receiver::StartedCountDown);
    return table;
  }
};

class StarterTest : public race_test::RaceWorld {
 protected:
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
  std::vector<int> digits;
  ASSERT_TRUE(StepUntil(
      [&] {
        if (digits.empty() || digits.back() != Shown()) digits.push_back(Shown());
        return !receiver->launches.empty();
      },
      5.0f));
  EXPECT_EQ(digits, (std::vector<int>{3, 2, 1, 0}));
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
  EXPECT_GT(car->speed, 7.7f);
}

TEST_F(StarterTest, AnOnlineRaceCountsDownASecondAfterRevvingIsAllowedTouchedOrNot) {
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

}  // namespace
