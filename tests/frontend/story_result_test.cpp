// The story race's result page over a real race on the local backend: its rows granted once at
// the race's end, the seeded draws, the reveal and totals, the video, and the ways out.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "platform/analytics.h"
#include "frontend/end_game_page.h"
#include "frontend/result_hooks.h"
#include "frontend/result_pages.h"
#include "result_fixture.h"
#include "ui/custom_text_mesh.h"
#include "ui/loading_manager.h"
#include "ui/shadow_text.h"

using namespace frontend_test;
using frontend::EndGamePage;
using frontend::ResultHooks;
using frontend::ResultPages;

namespace {

class StoryResultTest : public ResultWorld {
 protected:
  // A level of one opponent that pays `firstPlace` until it is done.
  void Level(int firstPlace, bool done = false, std::string winClip = "") {
    level_ = [=, this] { Level(firstPlace, done, winClip); };
    race::RaceHooks::Get().getGameLevelData = [=](int, int) {
      race::StoryLevel level;
      level.otherPlayers = {Opponent("pejvak")};
      level.recomandedScore = 60;
      level.firstCointReward = firstPlace;
      level.isDone = done;
      level.winClip = winClip;
      return std::optional<race::StoryLevel>(level);
    };
  }
  void Stats(float drift, float nitro, int objects) {
    ResultHooks::Get().raceStats = [=] {
      frontend::RaceStats s;
      s.driftDistance = drift;
      s.nitroTime = nitro;
      s.destroyedObjects = objects;
      return s;
    };
  }
  // A real story race won (or lost) by moving the racers over the line; the page it opens.
  EndGamePage* RaceTo(bool win) {
    StartStory(StoryRequest(), {Opponent("pejvak")});
    if (level_) level_();  // the level as the test set it, over the race fixture's
    frontend::InstallResultPages();
    race::OfflineGameManager* story = race::OfflineGameManager::p();
    EXPECT_TRUE(StepUntil([&] { return story->isGameRunning; }, 15.0f));
    Step(20);
    auto& players = race::UniversalGameMnager::p()->players;
    if (!win) players[1]->lap = 1;
    Step();
    players[0]->lap = 1;
    EXPECT_TRUE(StepUntil([&] { return ResultPages::Current() != nullptr; }, 8.0f));
    return dynamic_cast<EndGamePage*>(ResultPages::Current());
  }
  // A page opened for a race that ended, without a race scene.
  EndGamePage* OpenWithoutScene(bool win, int place = 1, int seed = 758) {
    Request(race::GameProperty::GameType::offlineRace, 2, seed);
    race::RaceResult r;
    r.mode = race::GameProperty::GameType::offlineRace;
    r.win = win;
    r.place = place;
    auto* page = dynamic_cast<EndGamePage*>(ResultPages::Open(r));
    Step();
    return page;
  }
  static int Sum(const std::vector<frontend::EndGameBonus>& rows, bool coins) {
    int sum = 0;
    for (const auto& r : rows) sum += coins ? r.earnedCoin : r.earnedXp;
    return sum;
  }
  std::function<void()> level_;
};

TEST_F(StoryResultTest, AWinIsGrantedOnceAtTheEndWhateverThePlayerDoesNext) {
  Level(400);
  Stats(300.0f, 25.0f, 17);
  const double coins0 = StoredResource("Coin");
  ASSERT_GT(coins0, 0);  // a new account's starting coins
  EndGamePage* page = RaceTo(true);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isWin);
  EXPECT_EQ(page->place, 1);
  const std::vector<std::string> titles = {"نفر اول",   "مسافت دریفت", "زمان نیترو",
                                           "شروع عالی", "تخریب محیط",  "جایزه"};
  EXPECT_EQ(Titles(*page), titles);
  const auto& rows = page->endBonuses;
  EXPECT_EQ(rows[0].earnedCoin, 400);
  EXPECT_EQ(rows[0].earnedXp, 50);
  EXPECT_EQ(rows[1].earnedCoin, 30);  // 300 m under any drawn bound
  EXPECT_EQ(rows[1].counter, "300 متر");
  EXPECT_EQ(rows[2].earnedCoin, 2);
  EXPECT_EQ(rows[2].counter, "25\"");
  EXPECT_EQ(rows[3].earnedCoin, 0);  // no perfect start known
  EXPECT_EQ(rows[4].earnedCoin, 34);
  EXPECT_EQ(rows[4].earnedXp, 3);
  EXPECT_EQ(rows[4].counter, "17");
  EXPECT_GE(rows[5].earnedCoin, 10);
  EXPECT_LT(rows[5].earnedCoin, 70);
  EXPECT_EQ(page->earnedCoin, Sum(rows, true));
  EXPECT_EQ(page->earnedXp, Sum(rows, false));
  EXPECT_EQ(GameNetwork::GetExperience(), page->earnedXp);
  // Nothing revealed yet, and the backend already holds the grant.
  EXPECT_TRUE(page->shownRows().empty());
  ASSERT_TRUE(StoredBecomes("Coin", coins0 + page->earnedCoin));
  EXPECT_TRUE(StoredBecomes("Xp", page->earnedXp));

  // Reported once, as the level's coins.
  auto resources = [] {
    std::vector<nlohmann::json> found;
    for (const auto& e : testing_support::JsonLines(platform::Analytics::kFile))
      if (e.value("kind", "") == "resource") found.push_back(e);
    return found;
  };
  ASSERT_EQ(resources().size(), 1u);
  EXPECT_EQ(resources()[0]["itemType"], "OfflineGame");
  EXPECT_EQ(resources()[0]["itemId"], "stroy.2");
  EXPECT_EQ(resources()[0]["amount"], page->earnedCoin);

  // The outcome entered again, and a second played video: nothing more than one doubling.
  page->Win();
  page->OnAdPlayed();
  page->OnAdPlayed();
  Wait(2.0f);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(StoredResource("Coin"), coins0 + 2 * page->earnedCoin);
  EXPECT_EQ(StoredResource("Xp"), 2 * page->earnedXp);
  ASSERT_EQ(resources().size(), 2u);
  EXPECT_EQ(resources()[1]["itemId"], "2X");

  // Leaving during the reveal keeps what was granted.
  const int granted = page->earnedCoin;
  page->Back();
  EXPECT_EQ(ui::LoadingManager::levelName(), "Menu");
  EXPECT_TRUE(page->shownRows().empty());
  Restart();
  EXPECT_EQ(GameNetwork::GetCoins(), static_cast<int64_t>(coins0) + 2 * granted);
}

TEST_F(StoryResultTest, TheRowsAreDrawnFromTheRacesSeedAndTheTotalShowsTheGrant) {
  Level(9000);  // past the clamp with the other rows
  Stats(1234.0f, 0.0f, 0);
  ResultHooks::Get().playDialogue = [](const std::string&, std::function<void()>) { return false; };
  EndGamePage* page = OpenWithoutScene(true);
  ASSERT_NE(page, nullptr);
  const std::vector<frontend::EndGameBonus> first = page->endBonuses;
  ASSERT_EQ(first.size(), 6u);
  EXPECT_GE(first[1].earnedCoin, 70);  // 123 coins of drift held under R of 70..99
  EXPECT_LE(first[1].earnedCoin, 99);
  EXPECT_EQ(first[1].earnedXp, first[1].earnedCoin);
  EXPECT_EQ(first[2].counter, "\"");  // no nitro: an empty number
  EXPECT_EQ(first[4].counter, "");
  EXPECT_EQ(first[4].earnedCoin, 0);
  EXPECT_EQ(page->earnedCoin, 7000);
  // The reveal: the first row after 9 s, one every 0.3 s, the total counting up to the grant.
  Wait(8.9f);
  EXPECT_TRUE(page->shownRows().empty());
  Wait(0.2f);
  ASSERT_EQ(page->shownRows().size(), 1u);
  EXPECT_EQ(page->shownRows()[0]->earnedCoin->text, "9000");
  Wait(4.0f);
  EXPECT_EQ(page->shownRows().size(), 6u);
  EXPECT_EQ(page->totalPrize, 7000);
  EXPECT_EQ(page->totalCoinTxt->text(), "7000");
  EXPECT_EQ(page->totalXpTxt->text(), std::to_string(page->earnedXp));

  // The same race again draws the same rows; another seed draws its own.
  auto rowsOf = [&](int seed) {
    Restart();
    RegisterLoadingOverlay();
    Level(9000);
    Stats(1234.0f, 0.0f, 0);
    EndGamePage* again = OpenWithoutScene(true, 1, seed);
    std::vector<std::pair<int, int>> amounts;
    for (const auto& r : again->endBonuses) amounts.emplace_back(r.earnedCoin, r.earnedXp);
    return amounts;
  };
  std::vector<std::pair<int, int>> expected;
  for (const auto& r : first) expected.emplace_back(r.earnedCoin, r.earnedXp);
  EXPECT_EQ(rowsOf(758), expected);
  bool differs = false;
  for (int seed = 759; seed < 765 && !differs; ++seed) differs = rowsOf(seed) != expected;
  EXPECT_TRUE(differs);
}

TEST_F(StoryResultTest, NoFirstPlaceRowForADoneLevelOrALoss) {
  struct Case {
    bool win, done;
    int place;
    bool firstRow;
    int shownPlace;
  } const cases[] = {{true, false, 1, true, 1},
                     {true, true, 1, false, 1},
                     {false, false, 2, false, 2},
                     {false, false, 0, false, 2},  // a place of 0 is held at the nearest loss
                     {false, false, 9, false, 9}};  // no race scene: no racer count to hold it to
  for (const Case& c : cases) {
    Level(400, c.done);
    Stats(-50.0f, -3.0f, -4);  // negative measures pay nothing
    EndGamePage* page = OpenWithoutScene(c.win, c.place);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->place, c.shownPlace);
    EXPECT_EQ(!page->endBonuses.empty() && page->endBonuses[0].title == "نفر اول", c.firstRow)
        << c.win << c.done << c.place;
    for (size_t i = c.firstRow ? 1 : 0; i + 1 < page->endBonuses.size(); ++i)
      EXPECT_EQ(page->endBonuses[i].earnedCoin, 0) << page->endBonuses[i].title;
    Restart();
    RegisterLoadingOverlay();
  }
}

TEST_F(StoryResultTest, ALossInARealRaceHoldsThePlaceToTheRacers) {
  Level(400);
  EndGamePage* page = RaceTo(false);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isWin);
  EXPECT_EQ(page->place, 2);
  EXPECT_NE(page->endBonuses.at(0).title, "نفر اول");
  EXPECT_FALSE(page->win->activeSelf());
  EXPECT_TRUE(page->lose->activeSelf());
  EXPECT_TRUE(page->opponentWinMedal->activeSelf());
}

TEST_F(StoryResultTest, AgainTakesOneFuelAndReloadsOrOpensTheFuelPage) {
  int fuel = 0, taken = 0, fuelPages = 0;
  ui::Page* fuelBack = nullptr;
  race::RaceHooks::Get().getFuel = [&] { return fuel; };
  race::RaceHooks::Get().showCarService = [&](ui::Page* back) {
    ++fuelPages;
    fuelBack = back;
  };
  race::RaceHooks::Get().decreaseFuel = [&](int units) {
    if (fuel < units) return false;
    fuel -= units;
    taken += units;
    return true;
  };
  Level(400);
  EndGamePage* page = OpenWithoutScene(true);
  ASSERT_NE(page, nullptr);
  page->Again();
  EXPECT_EQ(fuelPages, 1);
  EXPECT_EQ(fuelBack, page);
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(ui::LoadingManager::levelName(), "");
  EXPECT_TRUE(page->visible);  // the result page stays under the fuel page

  fuel = 2;
  page->Again();
  page->Again();  // a second press while leaving takes nothing more
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(ui::LoadingManager::levelName(), engine::SceneManager::GetActiveScene().name);
}

TEST_F(StoryResultTest, TheLevelsDialogueRunsBeforeLeavingAndNoDialoguePageLeavesAtOnce) {
  std::vector<std::string> clips;
  std::function<void()> finish;
  ResultHooks::Get().playDialogue = [&](const std::string& clip, std::function<void()> done) {
    clips.push_back(clip);
    finish = std::move(done);
    return true;
  };
  Level(400, false, "win-2");
  EndGamePage* page = OpenWithoutScene(true);
  page->Garage();
  EXPECT_EQ(clips, std::vector<std::string>{"win-2"});
  EXPECT_EQ(ui::LoadingManager::levelName(), "");
  page->Back();  // already on its way out
  EXPECT_EQ(clips.size(), 1u);
  ASSERT_TRUE(finish);
  finish();
  EXPECT_EQ(ui::LoadingManager::levelName(), "Menu");
  EXPECT_EQ(GameNetwork::GetInteger(EndGamePage::kNextArrowPref, 0), 1);

  // A scene without a dialogue page: the buttons leave at once.
  Restart();
  RegisterLoadingOverlay();
  Level(400, false, "win-2");
  page = OpenWithoutScene(true);
  page->Back();
  EXPECT_EQ(ui::LoadingManager::levelName(), "Menu");
}

TEST_F(StoryResultTest, TheGarageArrowStopsAfterFourVisits) {
  Level(400);
  for (int visit = 0; visit < 5; ++visit) {
    EndGamePage* page = OpenWithoutScene(true);
    Wait(11.1f);
    EXPECT_EQ(page->nextArrow->activeSelf(), visit < 4) << visit;
    page->Garage();
    EXPECT_EQ(GameNetwork::GetInteger(EndGamePage::kNextArrowPref, 0), std::min(visit + 1, 4));
    engine::Object::DestroyImmediate(&page->gameObject());  // the next race's scene
  }
}

}  // namespace
