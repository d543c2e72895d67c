// The drift, speed-camera and ladder result pages: score targets and ladder steps paid once
// across races (stored through the player's prefs on the local backend and read back).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/end_game_lader_page.h"
#include "frontend/end_game_score_pages.h"
#include "race/online_game_manager.h"
#include "result_fixture.h"
#include "ui/custom_text_mesh.h"
#include "ui/seek_bar.h"

using namespace frontend_test;
using race::GameProperty;

namespace {

class SideResultTest : public ResultWorld {
 protected:
  // Each tier is the score to reach, the coins it pays and whether it is done. Scores of 100, 250
  // and 500 pay 30, 60 and 120.
  static std::vector<race::ScoreReward> Tiers() { return {{100, 30, false}, {250, 60, false}, {500, 120, false}}; }
  frontend::EndGameScorePage* Drift(float metres, GameProperty::GameType type = GameProperty::GameType::offlinedrift) {
    // The tiers are handed over as not done every time, so only the stored count can tell the page
    // which ones were already paid.
    Request(type, 2, 5488, Tiers());
    return dynamic_cast<frontend::EndGameScorePage*>(Open(type, true, metres));
  }
  void Restarted() {
    // Registers the overlay template again after the restart, as SetUp does for the first run.
    Restart();
    RegisterLoadingOverlay();
  }
  // Steps as (reward, done).
  void Ladder(std::vector<std::pair<int, bool>> steps) {
    // The steps are captured by value because the hook is called after Ladder has returned. It
    // ignores chapter and level, so every request gets this ladder.
    race::RaceHooks::Get().getSecondaryGameLevelData = [steps](int, int) {
      race::SideGame side;
      for (const auto& [reward, done] : steps) {
        side.laderGameDatas.emplace_back();
        side.laderGameDatas.back().reward = reward;
        side.laderGameDatas.back().isDone = done;
      }
      return std::optional<race::SideGame>(side);
    };
  }
};

TEST_F(SideResultTest, DriftTargetsArePaidOnceAcrossRaces) {
  const double coins0 = StoredResource("Coin");
  frontend::EndGameScorePage* page = Drift(250.0f);  // exactly the second target reaches it
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->endBonuses.empty());
  const auto& score = page->endBonuses[0];
  EXPECT_EQ(score.title, "دریفت");
  // 250 m reaches the first two targets, so the row pays 30 + 60 = 90 coins and a tenth of that as
  // XP.
  EXPECT_EQ(score.earnedCoin, 90);
  EXPECT_EQ(score.earnedXp, 9);
  EXPECT_EQ(score.counter, " 250.0متر");
  EXPECT_EQ(race::RaceHooks::GetScoreRewardCount(1, 2), 2);
  const std::vector<std::string> rows = {"دریفت", "زمان نیترو", "تخریب محیط", "جایزه"};
  EXPECT_EQ(Titles(*page), rows);
  ASSERT_TRUE(StoredBecomes("Coin", coins0 + page->earnedCoin));
  // The count must be on the server before the restart, since the next run learns from it that two
  // targets are paid.
  ASSERT_TRUE(PrefReachesServer("ScoreRewardSecondary.Chapter1.level2", "2"));
  const int first = page->earnedCoin;

  // A new run of the game with the same request: only the third target is new.
  Restarted();
  page = Drift(600.0f);
  // 600 m passes all three targets, but the stored count of 2 leaves only the last one, worth 120.
  EXPECT_EQ(RowCoins(*page, "دریفت"), 120);
  EXPECT_EQ(race::RaceHooks::GetScoreRewardCount(1, 2), 3);
  // And the request of the next try sees every target done.
  for (const auto& t : *race::UniversalGameMnager::_gameProperty()->scoreRewards) EXPECT_TRUE(t.isDone);
  const int second = page->earnedCoin;
  ASSERT_TRUE(PrefReachesServer("ScoreRewardSecondary.Chapter1.level2", "3"));

  Restarted();
  page = Drift(700.0f);
  EXPECT_EQ(RowCoins(*page, "دریفت"), -1);  // nothing new: no score row, the shared rows still pay
  EXPECT_EQ(page->endBonuses.size(), 3u);
  // The balance is the sum of all three pages' totals, so a target paid twice or a grant lost over
  // a restart would show here.
  ASSERT_TRUE(StoredBecomes("Coin", coins0 + first + second + page->earnedCoin));
}

TEST_F(SideResultTest, TheScoreBarFillsAfterTwoAndAHalfSecondsAndLightsEveryReachedMarker) {
  frontend::EndGameScorePage* page = Drift(600.0f, GameProperty::GameType::offlineSpeed);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Titles(*page).front(), "ثبت مجموع سرعت");
  EXPECT_EQ(page->endBonuses.front().counter, "600.0");
  EXPECT_EQ(page->endBonuses.at(1).title, "مسافت دریفت");  // the speed page adds the drift row
  EXPECT_EQ(page->targetText->GetText(), "/ 500");
  // Markers sit at their share of the top target: 250 of 500 puts the second one halfway along the
  // bar.
  EXPECT_FLOAT_EQ(page->rewardsRoot[1]->transform().localPosition().x, 250.0f / 500.0f);
  EXPECT_EQ(page->rewardsRoot[0]->distance->GetText(), " 100km/h");
  // Stops just short of the 2.5 s at which the bar starts to fill, so no marker may be lit yet.
  Wait(2.4f);
  for (const auto& marker : page->rewardsRoot) EXPECT_FALSE(marker->aciveMode);
  Wait(4.0f);
  for (const auto& marker : page->rewardsRoot) {
    EXPECT_TRUE(marker->aciveMode);
    EXPECT_TRUE(marker->particle->activeSelf());
  }
  EXPECT_FLOAT_EQ(page->progress->progress, 500.0f);  // above the top target the bar is full
  EXPECT_EQ(page->scoreRecord->GetText(), " 600.0km/h");
}

TEST_F(SideResultTest, ALadderWinPaysTheNextStepOnceAndALossNothing) {
  Ladder({{100, true}, {200, true}, {350, false}});
  // Two steps count as won beforehand, matching the done flags above. The loss must leave this
  // count at 2.
  race::RaceHooks::SetLaderCount(1, 2, 2);
  Request(GameProperty::GameType::offlineLader, 2, 1260);
  auto* page = dynamic_cast<frontend::EndGameLaderPage*>(Open(GameProperty::GameType::offlineLader, false));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(RowCoins(*page, "نفر اول"), -1);
  EXPECT_EQ(race::RaceHooks::GetLaderCount(1, 2), 2);
  ASSERT_TRUE(PrefReachesServer("LaderSecondary.Chapter1.level2", "2"));

  Restarted();
  Ladder({{100, true}, {200, true}, {350, false}});
  Request(GameProperty::GameType::offlineLader, 2, 1260);
  page = dynamic_cast<frontend::EndGameLaderPage*>(Open(GameProperty::GameType::offlineLader, true));
  ASSERT_EQ(page->endBonuses.at(0).title, "نفر اول");
  // With two steps won, the third is next: 350 coins and a tenth of that, 35, as XP. The count
  // then moves to 3.
  EXPECT_EQ(page->endBonuses[0].earnedCoin, 350);
  EXPECT_EQ(page->endBonuses[0].earnedXp, 35);
  EXPECT_EQ(race::RaceHooks::GetLaderCount(1, 2), 3);
  ASSERT_TRUE(PrefReachesServer("LaderSecondary.Chapter1.level2", "3"));

  // Every step won: a win runs the same race again and names no step.
  Restarted();
  Ladder({{100, true}, {200, true}, {350, true}});
  Request(GameProperty::GameType::offlineLader, 2, 1260);
  page = dynamic_cast<frontend::EndGameLaderPage*>(Open(GameProperty::GameType::offlineLader, true));
  EXPECT_EQ(RowCoins(*page, "نفر اول"), -1);
  // The count stays at 3, the number of steps, instead of growing with each further win. The page
  // still makes its grant, only without a step row.
  EXPECT_EQ(race::RaceHooks::GetLaderCount(1, 2), 3);
  EXPECT_TRUE(page->granted());
}

TEST_F(SideResultTest, ThePerfectStartRowReadsTheOnlineRaceManagersFlag) {
  Ladder({{100, false}});
  for (const bool perfect : {false, true}) {
    // The manager has to exist with its flag set before the page opens, because the page's rows
    // are read right after opening.
    auto* online = engine::Object::Create("Online")->AddComponent<race::OnlineGameManager>();
    online->perfectStart = perfect;
    Request(GameProperty::GameType::offlineLader, 1, 1260);
    auto* page = dynamic_cast<frontend::EndGameLaderPage*>(Open(GameProperty::GameType::offlineLader, false));
    ASSERT_NE(page, nullptr);
    // The row is there in both cases: 0 means it pays nothing, whereas a missing row would give
    // -1.
    EXPECT_EQ(RowCoins(*page, "شروع عالی"), perfect ? 100 : 0);
    engine::Object::DestroyImmediate(&page->gameObject());
    // Page and manager both go, so the second round cannot pick up the first round's flag.
    engine::Object::DestroyImmediate(&online->gameObject());
  }
}

}  // namespace
