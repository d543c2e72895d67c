// The story race from the count-down to the result, against the real local backend.
#include <cmath>
#include <set>

#include "engine/random.h"
#include "platform/analytics.h"
#include "engine/scene.h"
#include "story_fixture.h"
#include "ui/small_components.h"
#include "vehicle/ai_car.h"

using namespace engine;
using race::GamePlayer;
using race::OfflineGameManager;
using race::UniversalGameMnager;

namespace {

class StoryRaceTest : public race_test::StoryWorld {
 protected:
  struct Opponents {
    std::vector<std::string> names;
    std::vector<std::string> plates;
    std::vector<int> scores;
    bool operator==(const Opponents&) const = default;
  };
  static Opponents Seen() {
    Opponents o;
    const auto& players = UniversalGameMnager::p()->players;
    for (size_t i = 1; i < players.size(); ++i) {
      o.names.push_back(players[i]->nickName);
      o.scores.push_back(static_cast<int>(players[i]->currentCar->GetComponent<vehicle::AICAR>()->_deltaPow));
    }
    for (const auto& record : OfflineGameManager::p()->opponentRecords)
      o.plates.push_back(record.value("pelak", "") + "/" + std::to_string(record.value("pelak.cityNo", 0)));
    return o;
  }
  race::CountDowndEngineGameStarter* Starter() const {
    auto* d = UniversalGameMnager::p();
    return dynamic_cast<race::CountDowndEngineGameStarter*>(d->GetLevel(0)->gameStarter.get());
  }
};

TEST_F(StoryRaceTest, FromTheCountDownToTheResult) {
  StartStory(StoryRequest(), {Opponent("pejvak"), Opponent("tondar")});
  UniversalGameMnager* d = UniversalGameMnager::p();
  ASSERT_NE(d, nullptr);
  OfflineGameManager* story = OfflineGameManager::p();
  ASSERT_NE(story, nullptr);
  ASSERT_EQ(d->players.size(), 3u);
  EXPECT_EQ(Random::seed(), 0 + 758);  // seeded after the mode's set-up, by the layout index

  // The player starts behind the two opponents; the first opponent is tuned to the level.
  const vehicle::Car* me = d->players[0]->currentCar.get();
  EXPECT_LT(Vec3::Distance(me->GetPosition(), d->startPoses[2].position), 1.0f);
  const int s = std::max(60, me->score - 17);
  auto aiScore = [&](size_t slot) {
    return me->score + static_cast<int>(d->players[slot]->currentCar->GetComponent<vehicle::AICAR>()->_deltaPow);
  };
  EXPECT_EQ(aiScore(1), s + 2 * 2 - 10);
  EXPECT_GE(aiScore(2), s - 15);
  EXPECT_LE(aiScore(2), s - 6);
  EXPECT_FLOAT_EQ(me->coliisonMultiplyer, 0.6f);  // level 2 of a chapter
  for (size_t i = 1; i < 3; ++i) EXPECT_EQ(d->players[i]->nickName.rfind("بازیکن ", 0), 0u);
  // Every opponent of a level carries the same plate, drawn from the level's number.
  const Opponents who = Seen();
  ASSERT_EQ(who.plates.size(), 2u);
  EXPECT_EQ(who.plates[0], who.plates[1]);
  EXPECT_GE(who.plates[0].size(), 8u);

  // The count-down waits for the pedal, then counts 3, 2, 1, 0 and launches.
  ui::CountDowner* counter = Starter()->countDowner.get();
  std::vector<int> digits;
  ASSERT_TRUE(StepUntil(
      [&] {
        int shown = -1;
        for (size_t i = 0; i < counter->texts.size(); ++i)
          if (counter->texts[i]->activeSelf()) shown = static_cast<int>(i);
        if (shown >= 0 && (digits.empty() || digits.back() != shown)) digits.push_back(shown);
        return story->isGameRunning;
      },
      15.0f));
  EXPECT_EQ(digits, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_TRUE(UniversalGameMnager::IsGameRunning());
  EXPECT_NE(Starter()->startMode, race::CountDowndEngineGameStarter::StartMode::bad);  // revs kept near the mark

  // The lap: one hurry banner in the last stretch, then the end scene and, 4.35 s later, the result.
  float endedAt = -1.0f;
  ASSERT_TRUE(StepUntil(
      [&] {
        if (endedAt < 0 && story->endPlace != 0) endedAt = Time::time();
        return !results.empty();
      },
      240.0f))
      << "progress " << d->players[0]->GetTotalProgress();
  int hurry = 0;
  for (const auto& b : banners) {
    if (b.title != "عجله کن") continue;
    ++hurry;
    EXPECT_GT(b.progress, 0.6f);
    EXPECT_LT(b.progress, 0.8f);
    EXPECT_EQ(b.text, std::to_string(OfflineGameManager::HurryMetres(b.progress, d->mainWay->lenght)) + "متر تا انتها");
  }
  EXPECT_EQ(hurry, 1);
  ASSERT_EQ(results.size(), 1u);
  const race::RaceResult& r = results[0];
  EXPECT_EQ(r.place, story->endPlace);
  EXPECT_EQ(r.win, r.place == 1);
  EXPECT_NEAR(resultTimes[0] - endedAt, OfflineGameManager::kEndSceneSeconds, 0.05f);
  EXPECT_NEAR(r.playerTime, d->players[0]->time, 1e-4f);
  EXPECT_GT(r.playerTime, 15.0f);
  EXPECT_GT(r.opponentTime, 0.0f);
  // The first best time of the level is kept, and the progression went to the analytics.
  EXPECT_FLOAT_EQ(Zandrel::GameNetwork::GetFloat("TimeScore.Chapter1.Level2", 0.0f), r.playerTime);
  std::set<std::string> progressions;
  for (const auto& e : testing_support::JsonLines(platform::Analytics::kFile))
    if (e.value("kind", "") == "progression" && e.value("progression01", "") == "StoryMode")
      progressions.insert(e.value("status", "") + ":" + e.value("progression02", ""));
  EXPECT_TRUE(progressions.count("start:Ch1L02"));
  EXPECT_TRUE(progressions.count(std::string(r.win ? "complete" : "fail") + ":Ch1L02"));
}

TEST_F(StoryRaceTest, TheSameInputsGiveTheSameRaceFrameByFrame) {
  auto run = [this] {
    StartStory(StoryRequest(), {Opponent("pejvak"), Opponent("tondar")});
    std::vector<Vector3> trace;
    Opponents who = Seen();
    for (int i = 0; i < 1500; ++i) {
      Step();
      for (const auto& racer : UniversalGameMnager::p()->players) trace.push_back(racer->currentCar->GetPosition());
    }
    return std::pair{who, trace};
  };
  const auto [who1, trace1] = run();
  Restart();
  const auto [who2, trace2] = run();
  EXPECT_EQ(who1, who2);
  ASSERT_EQ(trace1.size(), trace2.size());
  size_t firstDiff = trace1.size();
  for (size_t i = 0; i < trace1.size() && firstDiff == trace1.size(); ++i)
    if (trace1[i] != trace2[i]) firstDiff = i;
  EXPECT_EQ(firstDiff, trace1.size()) << "frame " << firstDiff / 3;
  // The cars moved: the race ran, not just the count-down.
  float driven = 0.0f;
  for (size_t i = 3; i < trace1.size(); i += 3) driven += Vec3::Distance(trace1[i], trace1[i - 3]);
  EXPECT_GT(driven, 500.0f);
}

TEST_F(StoryRaceTest, RacersFinishingInThePlayersFrameCountAhead) {
  StartStory(StoryRequest(), {Opponent("pejvak"), Opponent("tondar")});
  OfflineGameManager* story = OfflineGameManager::p();
  ASSERT_TRUE(StepUntil([&] { return story->isGameRunning; }, 15.0f));
  Step(50);
  auto& players = UniversalGameMnager::p()->players;
  players[0]->lap = 1;  // the player and the first opponent reach the line in one frame
  players[1]->lap = 1;
  Step();
  EXPECT_EQ(story->endPlace, 2);
  ASSERT_TRUE(StepUntil([&] { return !results.empty(); }, 6.0f));
  EXPECT_EQ(results[0].place, 2);
  EXPECT_FALSE(results[0].win);
  EXPECT_NEAR(results[0].opponentTime, players[1]->time, 1e-4f);
}

TEST_F(StoryRaceTest, TheBestTimeIsKeptOnlyWhenLower) {
  const std::string key = OfflineGameManager::BestTimeKey(1, 3);
  EXPECT_EQ(key, "TimeScore.Chapter1.Level3");
  struct Case {
    float stored, raced, kept;
  };
  const Case cases[] = {{0.0f, 61.234f, 61.234f}, {61.234f, 70.0f, 61.234f}, {61.234f, 55.5f, 55.5f}};
  for (const Case& c : cases) {
    Zandrel::GameNetwork::SetFloat(key, c.stored);
    OfflineGameManager::KeepBestTime(1, 3, c.raced);
    EXPECT_FLOAT_EQ(Zandrel::GameNetwork::GetFloat(key, 0.0f), c.kept) << c.stored << " " << c.raced;
  }
  EXPECT_EQ(OfflineGameManager::ProgressionName(1, 3), "Ch1L03");
  EXPECT_EQ(OfflineGameManager::ProgressionName(2, 12), "Ch2L12");
  struct Hurry {
    float progress, length;
    int metres;
  };
  for (const Hurry& h :
       {Hurry{0.7f, 2000, 600}, Hurry{0.875f, 2000, 200}, Hurry{0.825f, 2000, 400}, Hurry{0.61f, 1286, 500}})
    EXPECT_EQ(OfflineGameManager::HurryMetres(h.progress, h.length), h.metres) << h.progress;
}

TEST_F(StoryRaceTest, BadLevelsRaceWhatTheyCanAndSayWhy) {
  // No opponents at all: the player races alone and wins.
  StartStory(StoryRequest(), {});
  EXPECT_TRUE(log->Contains("the level has no opponents"));
  ASSERT_EQ(UniversalGameMnager::p()->players.size(), 1u);
  OfflineGameManager* story = OfflineGameManager::p();
  ASSERT_TRUE(StepUntil([&] { return story->isGameRunning; }, 15.0f));
  UniversalGameMnager::p()->players[0]->lap = 1;
  ASSERT_TRUE(StepUntil([&] { return !results.empty(); }, 6.0f));
  EXPECT_EQ(results[0].place, 1);
  EXPECT_EQ(results[0].opponentTime, 0.0f);

  // Opponents whose records name no catalogue car, or are no JSON: left out, the race goes on.
  Restart();
  StartStory(StoryRequest(), {{"ghost", R"({"name": "nosuchcar"})"}, {"junk", "{not json"}, Opponent("pejvak")});
  EXPECT_TRUE(log->Contains("no car \"nosuchcar\" in the catalogue"));
  EXPECT_TRUE(log->Contains("has no readable car record"));
  EXPECT_EQ(UniversalGameMnager::p()->players.size(), 2u);
  ASSERT_TRUE(StepUntil([] { return OfflineGameManager::p()->isGameRunning; }, 15.0f));

  // A player's car naming no catalogue car: no race, a clear error.
  Restart();
  race::OfflineGameManager::myCarData() = {{"name", "nosuchcar"}};
  race::RaceHooks::Get().getGameLevelData = [](int, int) { return std::optional<race::StoryLevel>(); };
  race::UniversalGameMnager::_gameProperty() = StoryRequest();
  race::RegisterRaceScenes();
  SceneManager::LoadScene("City-logic");
  Step(200);
  EXPECT_TRUE(log->Contains("the player's car could not be made"));
  EXPECT_FALSE(UniversalGameMnager::IsGameRunning());
}

TEST_F(StoryRaceTest, ARequestThatSetNoTypeIsAnOnlineRaceAndIsRefusedOffline) {
  race::GameProperty gp;  // a menu that set nothing: an online league race
  gp.targetLaps = 1;
  race::UniversalGameMnager::_gameProperty() = gp;
  race::RegisterRaceScenes();
  SceneManager::LoadScene("City-logic");
  Step(10);
  EXPECT_TRUE(log->Contains("needs a matched session"));
  EXPECT_FALSE(UniversalGameMnager::p()->managerChosen());
  EXPECT_EQ(UniversalGameMnager::p()->players.size(), 0u);
}

}  // namespace
