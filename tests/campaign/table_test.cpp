// The campaign table: the shipped content, the rules it is held to at load, the stored stars
// and side-game progress, unlocks, bosses and the derived rewards.
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "campaign/chapter_level_manager.h"
#include "engine/resources.h"
#include "garage/design_manager.h"
#include "network/game_network.h"
#include "test_support.h"

namespace {

using campaign::ChapterLevelManager;
using campaign::GameLevel;
using Zandrel::GameNetwork;
using nlohmann::json;
using GameType = race::GameProperty::GameType;

// Checks the campaign table from two sides: some tests read the table that GetInstance gives,
// others edit a copy of the JSON from Shipped and pass it to FromJson on a new component. Shipped
// gives a null value when the resource does not load. The star and progress tests change mission
// sets and side games through the table's own objects, then compare the texts and numbers kept in
// GameNetwork, so the stored formats are held fixed too. The difficulty test runs without the
// engine fixture, on plain integers.
json Shipped() {
  const auto j = engine::Resources::LoadJson(ChapterLevelManager::kResource);
  return j ? *j : json();
}

class Table : public testing_support::EngineTest {
 protected:
  // Uses EXPECT, since ASSERT returns without a value and does not compile in a function that
  // returns a pointer. A refused load is therefore reported with its message, and the test goes on
  // with the component it gets.
  ChapterLevelManager* Load(const json& j) {
    auto* t = engine::Object::Create("ChapterLevelManager")->AddComponent<ChapterLevelManager>();
    std::string error;
    EXPECT_TRUE(t->FromJson(j, error)) << error;
    return t;
  }
};

TEST_F(Table, ShippedCampaignIsPlayable) {
  auto* t = ChapterLevelManager::GetInstance();
  // Other tests index chapters 0 to 2 directly, so fewer than three chapters would put them out of
  // range.
  ASSERT_GE(t->chapters.size(), 3u);
  std::set<GameType> kinds;
  for (const auto& ch : t->chapters) {
    EXPECT_TRUE(std::any_of(ch.levels.begin(), ch.levels.end(), [](const GameLevel& l) { return l.IsBoss(); }));
    int stars = 0;
    for (const auto& l : ch.levels) {
      EXPECT_EQ(l.missionSet.missions.size(), 2u);
      EXPECT_FALSE(l.otherPlayers.empty());
      EXPECT_GT(l.firstCointReward, 0);
      // Together with the check above, this means a first win pays at least 500 coins.
      EXPECT_EQ(l.firstCointReward % 500, 0);
      EXPECT_GT(l.recomandedScore, 0);
      stars += l.gettotalStars();
    }
    EXPECT_EQ(ch.totalStars, stars);
    // The map has one marker for a level and one for a star: five levels of five stars give 5 + 25
    // = 30 markers in chapter 0, and the refusal test below uses 29 as one too few.
    EXPECT_EQ(ch.mapStages, static_cast<int>(ch.levels.size()) + stars);
    for (const auto& s : ch.secondaryGames) {
      kinds.insert(s.type);
      for (const auto& r : s.scoreRewards) EXPECT_GT(r.rewardCoin, 0);
      for (const auto& r : s.laderGameDatas) EXPECT_GT(r.reward, 0);
    }
  }
  // The set drops repeats, so this fails both when a kind is absent from the campaign and when
  // another kind appears. The extra parentheses keep the commas in the braces from splitting the
  // macro's arguments.
  EXPECT_EQ(kinds, (std::set<GameType>{GameType::offlineSpeed, GameType::offlinedrift, GameType::offlineLader}));
  // A new player: only what needs no stars is open.
  EXPECT_EQ(ChapterLevelManager::getEarnedStars(), 0);
  // With no stars earned, IsUnlocked can be compared with a plain test for a zero requirement, for
  // chapters and levels alike.
  for (const auto& ch : t->chapters) {
    EXPECT_EQ(ch.IsUnlocked(), ch.unlockStars == 0);
    for (const auto& l : ch.levels) EXPECT_EQ(l.IsUnlocked(), l.unlockStars == 0);
  }
  // Every dialogue a level names exists.
  for (const auto& ch : t->chapters)
    for (const auto& l : ch.levels)
      for (const auto* clip : {&l.beforeLevelClip, &l.winClip, &l.loseClip}) {
        // A clip name is optional, so a level without one is skipped and does not count as a
        // missing dialogue.
        if (!clip->empty()) {
          EXPECT_NE(ChapterLevelManager::GetDialogue(*clip), nullptr) << *clip;
        }
      }
}

TEST_F(Table, ContentBreakingARuleIsRefusedNamingTheEntry) {
  const json base = Shipped();
  // On a null value the edits below would mislead: erase throws, and indexing quietly builds empty
  // entries, so the errors would no longer be about the rule under test.
  ASSERT_TRUE(base.is_object());
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    std::string error;  // a part of the message
  };
  // The numbers sit one step past what is allowed. Chapter 0 offers 25 stars, so 26 for chapter 1
  // cannot be reached; level 1 has a single five-star level ahead of it, so 6 is out of reach too.
  const std::vector<Case> cases = {
      {"a level with one mission", [](json& j) { j["chapters"][1]["levels"][2]["missions"].erase(1); },
       "chapter 1 level 2: a story level needs exactly two missions, it has 1"},
      {"a side game without score targets", [](json& j) { j["chapters"][0]["secondaryGames"][1]["scoreRewards"] = json::array(); },
       "chapter 0 side game 1: a drift or speed game needs score targets"},
      {"a ladder of one race",
       [](json& j) {
         auto& races = j["chapters"][2]["secondaryGames"][2]["laderGameDatas"];
         // Keeps the first race and drops the rest, one short of the two a ladder needs.
         races.erase(races.begin() + 1, races.end());
       },
       "chapter 2 side game 2: a ladder needs at least two races"},
      {"a chapter opening before the one ahead", [](json& j) { j["chapters"][2]["unlockStars"] = 10; },
       "chapter 2: opens at 10 stars, before chapter 1"},
      {"a chapter out of reach", [](json& j) { j["chapters"][1]["unlockStars"] = 26; },
       "chapter 1: needs 26 stars"},
      {"a level out of reach", [](json& j) { j["chapters"][0]["levels"][1]["unlockStars"] = 6; },
       "chapter 0 level 1: needs 6 stars"},
      {"an unknown mission type", [](json& j) { j["chapters"][0]["levels"][0]["missions"][0]["type"] = 11; },
       "chapter 0 level 0 mission 0: \"type\""},
      {"an unknown scene", [](json& j) { j["chapters"][0]["levels"][0]["levelName"] = "../x"; },
       "chapter 0 level 0: \"../x\" is no race scene"},
      {"a missing dialogue", [](json& j) { j["chapters"][0]["levels"][0]["beforeLevelClip"] = "nope"; },
       "chapter 0 level 0: the dialogue \"nope\" does not exist"},
      {"a chapter without a boss",
       [](json& j) {
         // A level is a boss by having this name, so taking it from the whole chapter leaves no
         // boss.
         for (auto& l : j["chapters"][0]["levels"]) l.erase("charachterName");
       },
       "chapter 0: has no boss level"},
      {"map markers short of the stars", [](json& j) { j["chapters"][0]["mapStages"] = 29; },
       "chapter 0: the map has 29 markers"},
      {"an opponent without a car", [](json& j) { j["chapters"][0]["levels"][0]["otherPlayers"][0] = json::object(); },
       "chapter 0 level 0 opponent 0: needs a car record"},
      {"too many levels", [](json& j) {
         // Stops at one entry more than kMaxEntries, which gives the 65 in the message.
         auto& levels = j["chapters"][0]["levels"];
         while (levels.size() <= ChapterLevelManager::kMaxEntries) levels.push_back(levels.back());
       },
       "chapter 0: \"levels\" holds 65 entries"},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps an earlier edit from causing the error that a later case
    // looks for.
    json j = base;
    c.edit(j);
    auto* t = engine::Object::Create("T")->AddComponent<ChapterLevelManager>();
    std::string error;
    EXPECT_FALSE(t->FromJson(j, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    // A refused load leaves no partial table, even when the broken entry is in chapter 2, behind
    // two good chapters.
    EXPECT_TRUE(t->chapters.empty()) << c.what;
  }
}

TEST_F(Table, StoredStarsTextsAreReadSafely) {
  struct Case {
    std::string text;
    int positionStars;
    bool mission0, mission1;
  };
  // The first three characters are position stars, the fourth and fifth the two missions. Missing
  // characters count as not earned, and those past the fifth are ignored. In "1x1a1" the letters
  // count as nothing, which leaves two position stars and the second mission; a 9 counts like a 1.
  const std::vector<Case> cases = {
      {"", 0, false, false},      {"11010", 2, true, false}, {"11110", 3, true, false},
      {"1", 1, false, false},     {"111", 3, false, false},  {"1x1a1", 2, false, true},
      {"999", 3, false, false},   {"00011", 0, true, true},  {"0001111111", 0, true, true},
  };
  for (const Case& c : cases) {
    GameNetwork::SetString("Stars.Chapter0.level1", c.text);
    campaign::MissionManager::MissionSet set;
    // The missions must exist before Init, which sets their isDone from the stored text.
    set.missions.resize(2);
    set.Init(0, 1);
    EXPECT_EQ(set.positionStars, c.positionStars) << c.text;
    EXPECT_EQ(set.missions[0].isDone, c.mission0) << c.text;
    EXPECT_EQ(set.missions[1].isDone, c.mission1) << c.text;
  }
}

TEST_F(Table, PositionStarsNeverGoDown) {
  campaign::MissionManager::MissionSet set;
  set.missions.resize(2);
  set.Init(1, 3);
  // The fallback tells a key that was not written from one that holds a text.
  const auto stored = [] { return GameNetwork::GetString("Stars.Chapter1.level3", "?"); };
  set.SetPosition(2);
  EXPECT_EQ(stored(), "11000");
  // Third place is worth less than the two stars already held, so both the count and the text stay
  // as they were.
  set.SetPosition(3);
  EXPECT_EQ(set.positionStars, 2);
  EXPECT_EQ(stored(), "11000");
  set.SetMissionDone(set.missions[1], true);
  EXPECT_EQ(stored(), "11001");
  set.SetPosition(1);
  EXPECT_EQ(stored(), "11101");
  set.SetPosition(6);
  EXPECT_EQ(set.positionStars, 3);
  campaign::MissionManager::Mission stranger;
  // missions[0] was left at its defaults like this one, so a match by value would mark it and
  // store "11111". The mission has to be found as the set's own object.
  set.SetMissionDone(stranger, true);  // not of this set
  EXPECT_EQ(stored(), "11101");
  EXPECT_EQ(set.GetStarsArray(), (std::vector<bool>{true, true, true, false, true}));
  set.Clear();
  EXPECT_EQ(stored(), "");
  EXPECT_EQ(set.GetEarnedStarsCount(), 0);
}

TEST_F(Table, UnlocksBossesAndProgressFollowTheStars) {
  auto* t = ChapterLevelManager::GetInstance();
  auto& ch = t->chapters[1];
  // Boss gate: chapter 1 has bosses at levels 2 and 4.
  ASSERT_TRUE(ch.levels[2].IsBoss());
  ASSERT_TRUE(ch.levels[4].IsBoss());
  // The gate looks at bosses before the given level, so the boss at level 2 does not block itself.
  // For level 5 both bosses are ahead, and the index returned is that of the first.
  EXPECT_EQ(ChapterLevelManager::GetRemaininBossNames(1, 2), "");
  EXPECT_EQ(ChapterLevelManager::GetRemaininBossNames(1, 5), ch.levels[2].charachterName + " و " + ch.levels[4].charachterName);
  EXPECT_EQ(ChapterLevelManager::GetRemaininBossIndex(1, 5), 2);
  ch.levels[2].missionSet.SetPosition(2);
  // Second place does not beat a boss. First place does, and then -1 means that no boss is left
  // before level 3, while level 5 still waits for the one at level 4.
  EXPECT_EQ(ChapterLevelManager::GetRemaininBossIndex(1, 3), 2);
  ch.levels[2].missionSet.SetPosition(1);
  EXPECT_EQ(ChapterLevelManager::GetRemaininBossIndex(1, 3), -1);
  EXPECT_EQ(ChapterLevelManager::GetRemaininBossIndex(1, 5), 4);

  // Chapter 1 opens at its stars earned anywhere; its levels at stars earned in it.
  auto& first = t->chapters[0];
  EXPECT_FALSE(ch.IsUnlocked());
  // Before this loop the three stars from the beaten boss are not enough to open chapter 1. Five
  // wins of three stars add 15, for 18 in total.
  for (auto& l : first.levels) l.missionSet.SetPosition(1);  // 15 stars
  EXPECT_EQ(first.getEarnedStars(), 15);
  EXPECT_TRUE(ch.IsUnlocked());
  EXPECT_EQ(ch.levels[1].IsUnlocked(), ch.getEarnedStars() >= ch.levels[1].unlockStars);

  // Side-game progress is shared by the same index of every chapter (the stored keys say so).
  auto& speed0 = first.secondaryGames[0];
  // The argument is how many targets were reached, not an index: the full size completes the game,
  // and 1 marks entry 0 alone. A lower number also takes back targets marked before.
  speed0.SetScoreRewardData(speed0.scoreRewards.size());
  EXPECT_TRUE(speed0.IsCompleted());
  // The text names the side game's index but no chapter's, which is why chapters share the
  // progress. Changing it would lose what players have stored.
  EXPECT_EQ(GameNetwork::GetInteger("ScoreRewardSecondary.ChapterChapterLevelManager+GameChapter.level0", -1),
            static_cast<int>(speed0.scoreRewards.size()));
  speed0.SetScoreRewardData(1);
  EXPECT_FALSE(speed0.IsCompleted());
  EXPECT_TRUE(speed0.scoreRewards[0].isDone);
  EXPECT_FALSE(speed0.scoreRewards[1].isDone);
  auto& ladder = first.secondaryGames[2];
  ladder.SetLaderData(2);
  EXPECT_EQ(t->chapters[2].secondaryGames[2].GetLastLaderIndex(), 2);
  EXPECT_EQ(ladder.GetCodeName(), "2:offlineLader");
}

TEST_F(Table, RewardsComeFromTheDesignCurves) {
  auto* design = engine::Object::Create("Design")->AddComponent<garage::DesignManager>();
  // The flat curve gives 1.9995 thousand, cut to 1,999 coins before the side-game factors apply. A
  // factor of 2 then pays 3,998; multiplying first would give 3,999.
  design->star2Y = engine::AnimationCurve::Linear(0.0f, 1.9995f, 100.0f, 1.9995f);
  design->star2RecomndScre = engine::AnimationCurve::Linear(0.0f, 100.0f, 100.0f, 200.0f);
  design->scoreReward2Y = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 2.0f);
  design->ladderIndex2Y = engine::AnimationCurve::Linear(0.0f, 0.5f, 1.0f, 1.5f);
  json j = Shipped();
  // A single target has no first-to-last span to place it on the curve, so it takes the value at
  // the end, 2.
  j["chapters"][0]["secondaryGames"][0]["scoreRewards"] = json::array({{{"score", 10}}});  // one entry
  auto* t = Load(j);
  t->Init();
  const GameLevel& l = t->chapters[0].levels[2];
  EXPECT_EQ(l.firstCointReward, 1500);  // 1,999 rounded down to a multiple of 500
  EXPECT_EQ(l.recomandedScore, 100 + l.unlockStars);
  EXPECT_EQ(t->chapters[0].secondaryGames[0].scoreRewards[0].rewardCoin, 3998);  // the curve's end
  const auto& drift = t->chapters[0].secondaryGames[1].scoreRewards;
  EXPECT_EQ(drift.front().rewardCoin, 1999);
  EXPECT_EQ(drift.back().rewardCoin, 3998);
  const auto& ladder = t->chapters[0].secondaryGames[2].laderGameDatas;
  // The ladder curve runs from 0.5 to 1.5: 999.5 and 2,998.5 coins, both cut down to whole coins.
  EXPECT_EQ(ladder.front().reward, 999);
  EXPECT_EQ(ladder.back().reward, 2998);
}

TEST(Difficulty, ByHowFarTheCarIsFromTheRecommendedScore) {
  // The result depends on car minus recommended: 3 or more gives 0, 0 to 2 gives 1, -1 to -3 gives
  // 2, and -4 or less gives 3. The last case differs by -4,000,000,000, which a 32-bit int cannot
  // hold; wrapped round it would be positive and give 0.
  const std::vector<std::tuple<int, int, int>> cases = {
      {100, 103, 2}, {100, 104, 3}, {102, 100, 1}, {103, 100, 0}, {100, 100, 1}, {99, 100, 2}, {-2000000000, 2000000000, 3}};
  for (const auto& [car, recommended, d] : cases)
    EXPECT_EQ(ChapterLevelManager::CalculateDifficulty(car, recommended), d) << car << " vs " << recommended;
}

}  // namespace
