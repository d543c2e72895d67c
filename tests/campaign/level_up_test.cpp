// Levels and XP against the local backend: thresholds crossed one by one, every level left paid
// at the claim (coins, gems, the first car not owned), the bound on one call, and the page shown
// once per level-up.
#include <gtest/gtest.h>

#include <climits>

#include "campaign/asset_adder.h"
#include "campaign/level_up_menu.h"
#include "campaign/owned_cars.h"
#include "engine/loop.h"
#include "engine/object_template.h"
#include "engine/resources.h"
#include "engine/sprite.h"
#include "garage/car_shop_menu.h"
#include "progression_fixture.h"

using campaign::LevelUpMenu;
using namespace progression_test;

namespace {

// Checks the XP rules, the claim and the level-up page against a small table. AddXP changes level
// and experience at once and notes what was passed in levelsLeft; ShowIfNeed opens the page, and
// ClaimPrizes pays over several frames while claiming() is true. An entry's index is the level it
// belongs to: leaving level 1 takes 100 XP and pays 100 coins and 1 gem, so entry 0 is not used by
// a player who starts at level 1. The table is shared static state, loaded again before each test.
const nlohmann::json kTable = {{"levels",
                                {{{"maxCount", 5}},
                                 {{"maxCount", 100}, {"coinCount", 100}, {"gemCount", 1}},
                                 {{"maxCount", 200}, {"coinCount", 200}, {"gemCount", 2}, {"cars", {"pejvak"}}},
                                 {{"maxCount", 300}, {"coinCount", 300}, {"gemCount", 3}, {"cars", {"Samand"}}}}}};

class LevelTest : public ProgressionWorld {
 protected:
  void SetUp() override {
    ProgressionWorld::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the set-up would go on with no working backend.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LevelUpMenu::LoadTable(kTable));
  }
  LevelUpMenu* MakePage() {
    auto* page = engine::Object::Create("LevelUp")->AddComponent<LevelUpMenu>();
    // Gives the new page a moment of frames before a test uses it.
    Pump(0.1);
    return page;
  }
};

TEST_F(LevelTest, ThresholdsAreCrossedOneByOneAndBeyondTheTableTheLastEntryHolds) {
  ASSERT_EQ(GameNetwork::GetLevel(), 1);
  ASSERT_EQ(GameNetwork::GetExperience(), 0);
  EXPECT_EQ(LevelUpMenu::GetMaxXp(), 1);  // no page made yet
  struct Row {
    int add, level, xp;
    // Holds table entries, not plain level numbers: levels 4 and 5 have no entry of their own and
    // are noted as 3, whose prize they repeat.
    std::vector<int> left;
  } rows[] = {
      {49, 1, 49, {}},
      {51, 2, 0, {1}},                // exactly the threshold
      {500, 4, 0, {1, 2, 3}},         // 200 then 300: each level's own threshold
      {650, 6, 50, {1, 2, 3, 3, 3}},  // beyond the table: the last entry's 300
  };
  for (const Row& r : rows) {
    // The rows build on each other. 49 + 51 meets level 1's 100 exactly and leaves 0; 500 is 200 +
    // 300; 650 is 300 + 300 with 50 left over.
    LevelUpMenu::AddXP(r.add);
    EXPECT_EQ(GameNetwork::GetLevel(), r.level) << "after +" << r.add;
    EXPECT_EQ(GameNetwork::GetExperience(), r.xp) << "after +" << r.add;
    EXPECT_EQ(LevelUpMenu::levelsLeft(), r.left) << "after +" << r.add;
  }
  EXPECT_TRUE(LevelUpMenu::showNeed());
  MakePage();
  EXPECT_EQ(LevelUpMenu::GetMaxXp(), 300);
}

TEST_F(LevelTest, TheClaimPaysEveryLevelLeftOnceAndTheFlyInMovesNoBalance) {
  // With an adder present the claim's fly-in really runs, so the exact balances below also show
  // that the effect adds nothing.
  engine::Object::Create("Adder")->AddComponent<campaign::AssetAdder>();
  LevelUpMenu* page = MakePage();
  EXPECT_FALSE(LevelUpMenu::ShowIfNeed());  // nothing pending
  const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();

  LevelUpMenu::AddXP(100 + 200 + 300);  // leaves levels 1, 2 and 3
  EXPECT_EQ(GameNetwork::GetLevel(), 4);
  // Level and experience move immediately, while the prizes wait for the claim.
  EXPECT_EQ(GameNetwork::GetCoins(), coins);  // nothing is paid before the claim
  ASSERT_TRUE(LevelUpMenu::ShowIfNeed());
  Pump(0.1);
  EXPECT_FALSE(LevelUpMenu::ShowIfNeed());  // shown once per level-up
  EXPECT_TRUE(page->visible);

  page->ClaimPrizes();
  page->ClaimPrizes();  // a second tap during the sequence pays nothing more
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !page->claiming(); }, 30));
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 100 + 200 + 300);
  EXPECT_EQ(GameNetwork::GetGems(), gems + 1 + 2 + 3);
  EXPECT_TRUE(campaign::OwnsCar("pejvak"));
  EXPECT_TRUE(campaign::OwnsCar("Samand"));
  EXPECT_TRUE(LevelUpMenu::levelsLeft().empty());
  EXPECT_FALSE(page->visible);

  // A later claim without a new level-up pays nothing.
  page->ClaimPrizes();
  // The sequence may still run, but with no levels left it has nothing to pay.
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !page->claiming(); }, 30));
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 600);
  // Settled before restarting, so the balances read afterwards are those held by the server.
  ASSERT_TRUE(Settle());
  Restart();
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 600);  // stored on the server
  EXPECT_EQ(GameNetwork::GetLevel(), 4);
}

TEST_F(LevelTest, ThePageShowsTheLevelsNumberAndAWonCarsPictureForFiveGameSeconds) {
  nlohmann::json table = kTable;
  for (int k = 0; k < 4; ++k) {
    table["levels"][k]["numberSprite"] = "LevelNumbers/" + std::to_string(k);
    engine::Sprites::Register("LevelNumbers", engine::Sprite{std::to_string(k), 64, 64, 100.0f});
  }
  ASSERT_TRUE(LevelUpMenu::LoadTable(table));
  LevelUpMenu* page = MakePage();
  page->levelNumber = engine::Object::Create("Number")->AddComponent<engine::SpriteRenderer>();
  for (int k = 0; k < 2; ++k) {
    auto* effect = engine::Object::Create("Effect")->AddComponent<engine::ParticleSystem>();
    // Stopped first, so a playing effect later was started by the page.
    effect->Stop();
    page->particles.push_back(effect);
  }
  // A factory that builds a fresh popup with its picture plane for each instance, in place of a
  // prepared asset.
  page->unlockCarView = engine::ObjectTemplate([] {
    engine::Object* o = engine::Object::Create("UnlockCar");
    o->AddComponent<garage::UnlockCarView>()->carPlane = o->AddComponent<engine::Renderer>();
    return o;
  });
  // Away from the origin, so a popup at the page's position cannot be there by default.
  page->transform().set_position({3, 4, 0});
  const auto playing = [page] {
    int n = 0;
    for (const auto& e : page->particles) n += e->isPlaying();
    return n;
  };
  const auto popups = [] { return engine::Object::FindObjectsOfType<garage::UnlockCarView>(); };
  // Game seconds only: the wall clock plays no part.
  const auto frames = [](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine::Loop::Frame(1.0f / 60.0f);
  };

  LevelUpMenu::AddXP(100);  // level 2; level 1 left gives no car
  ASSERT_TRUE(LevelUpMenu::ShowIfNeed());
  frames(0.1);
  ASSERT_NE(page->levelNumber->sprite, nullptr);
  // The page shows the level reached, 2, while the prizes paid are those of the level left, 1.
  EXPECT_EQ(page->levelNumber->sprite, engine::Sprites::Load("LevelNumbers/2"));
  EXPECT_EQ(playing(), 2);
  page->ClaimPrizes();
  frames(0.05);
  EXPECT_EQ(playing(), 0);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !page->claiming(); }, 30));
  EXPECT_TRUE(popups().empty());

  LevelUpMenu::AddXP(200);  // level 3; level 2 left gives "pejvak"
  ASSERT_TRUE(LevelUpMenu::ShowIfNeed());
  frames(0.1);
  EXPECT_EQ(page->levelNumber->sprite, engine::Sprites::Load("LevelNumbers/3"));
  EXPECT_EQ(playing(), 2);  // each show celebrates again
  page->ClaimPrizes();
  frames(0.05);
  EXPECT_EQ(playing(), 0);
  EXPECT_TRUE(popups().empty());
  // The prizes come in sequence, so the popup is looked for after the coin and gem steps have had
  // their time.
  frames(0.5 + 1.2 + 1.7);  // the coins, the gems, then the car
  ASSERT_EQ(popups().size(), 1u);
  // A Ref turns false once its object is destroyed, which makes the later checks valid where a
  // plain pointer would dangle.
  engine::Ref<garage::UnlockCarView> popup(popups()[0]);
  EXPECT_NE(popup->carPlane->material.GetTexture("_MainTex"), nullptr);
  EXPECT_EQ(popup->transform().position(), page->transform().position());
  EXPECT_TRUE(campaign::OwnsCar("pejvak"));
  // 4.8 s and then 5.2 s lie on either side of the five seconds the popup stays.
  frames(4.8);
  EXPECT_TRUE(popup);
  frames(0.4);
  EXPECT_FALSE(popup);
}

TEST_F(LevelTest, OneCallIsBoundedAndNegativeAmountsAreIgnored) {
  ASSERT_TRUE(LevelUpMenu::LoadTable({{"levels", {{{"maxCount", 0}}, {{"maxCount", 0}}}}}));  // read as 1
  EXPECT_EQ(LevelUpMenu::Entry(1).maxCount, 1);
  // At 1 XP a level the call crosses as many levels as the bound allows and keeps the other 4000
  // as experience.
  LevelUpMenu::AddXP(LevelUpMenu::kMaxLevelUpsPerCall + 4000);
  EXPECT_EQ(GameNetwork::GetLevel(), 1 + LevelUpMenu::kMaxLevelUpsPerCall);
  EXPECT_EQ(GameNetwork::GetExperience(), 4000);  // kept for the next call
  // 4000 is still held, so the sum would not fit an int. The call has to cope with that and stop
  // at the same bound.
  LevelUpMenu::AddXP(INT_MAX);  // returns
  EXPECT_EQ(GameNetwork::GetLevel(), 1 + 2 * LevelUpMenu::kMaxLevelUpsPerCall);
  const int level = GameNetwork::GetLevel();
  // Starting from 0, a negative amount that was applied would show as experience below zero or a
  // lower level.
  GameNetwork::SetExperience(0);
  LevelUpMenu::AddXP(-50);
  EXPECT_EQ(GameNetwork::GetLevel(), level);
  EXPECT_EQ(GameNetwork::GetExperience(), 0);
}

TEST_F(LevelTest, AnUnreadableTableIsRefusedAndTheOldOneKept) {
  // Wrong root, empty list, entries that are not objects, a number for the list, one curve without
  // the other, a curve without keys, and a key that is not a number.
  for (const char* text : {"[]", "{\"levels\": []}", "{\"levels\": [1, 2]}", "{\"levels\": 5}",
                           "{\"levels\": [{}], \"xpCountCurve\": {\"keys\": [[1, 5]]}}",
                           "{\"levels\": [{}], \"xpCountCurve\": {\"keys\": []}, \"coinCurve\": {\"keys\": [[1, 5]]}}",
                           "{\"levels\": [{}], \"xpCountCurve\": {\"keys\": [[1, \"a\"]]}, \"coinCurve\": {\"keys\": [[1, 5]]}}"}) {
    EXPECT_FALSE(LevelUpMenu::LoadTable(nlohmann::json::parse(text))) << text;
    // 200 comes from the table loaded in SetUp, so a refused load must not have changed part of
    // it.
    EXPECT_EQ(LevelUpMenu::Entry(2).maxCount, 200) << text;
  }
}

TEST_F(LevelTest, ThresholdsAndCoinPrizesFollowTheTwoCurves) {
  // The shipped table.
  const auto content = engine::Resources::LoadJson(LevelUpMenu::kContent);
  ASSERT_TRUE(content);
  ASSERT_TRUE(LevelUpMenu::LoadTable(*content));
  const std::vector<int> thresholds = {100,  100,  250,  450,  700,  1000, 1350, 1750,
                                       2200, 2700, 3250, 3850, 4500, 5200, 6000};
  ASSERT_EQ(LevelUpMenu::levels().size(), thresholds.size());
  for (size_t k = 0; k < thresholds.size(); ++k) {
    EXPECT_EQ(LevelUpMenu::levels()[k].maxCount, thresholds[k]) << k;
    // The coin prizes rise by 500 from one entry to the next, starting at 0.
    EXPECT_EQ(LevelUpMenu::levels()[k].coinCount, 500 * static_cast<int>(k)) << k;
  }
  EXPECT_EQ(LevelUpMenu::levels()[3].cars, std::vector<std::string>{"pejvak"});
  // Curve values are truncated, coins rounded down to 50s, a threshold held at 1 at least; the
  // entries' own thresholds and coins give way to the curves, their gems and cars stay.
  ASSERT_TRUE(LevelUpMenu::LoadTable(nlohmann::json::parse(R"({
    "xpCountCurve": {"keys": [[1, 0.6], [3, 240.9]]},
    "coinCurve": {"keys": [[1, 149.9], [2, 49.9], [3, -20]]},
    "levels": [{"maxCount": 7, "coinCount": 7}, {"gemCount": 4, "cars": ["tondar"]}, {}]})")));
  // Entry k takes the curves at k + 1. Thresholds: 0.6 becomes 0 and is held at 1, halfway to
  // 240.9 is 120.75 and becomes 120, and the last becomes 240. Coins: 149.9 becomes 149 and then
  // 100, 49.9 falls below the first 50 and gives 0, and -20 gives 0 rather than a debt.
  struct Row {
    int maxCount, coinCount;
  } rows[] = {{1, 100}, {120, 0}, {240, 0}};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(LevelUpMenu::levels()[k].maxCount, rows[k].maxCount) << k;
    EXPECT_EQ(LevelUpMenu::levels()[k].coinCount, rows[k].coinCount) << k;
  }
  EXPECT_EQ(LevelUpMenu::levels()[1].gemCount, 4);
  EXPECT_EQ(LevelUpMenu::levels()[1].cars, std::vector<std::string>{"tondar"});
}

}  // namespace
