// The duel page against the local backend: its tables from the remote gamble entries, the
// cool-down between duels, the fuel, and a search that finds no one given up after a minute.
#include <algorithm>
#include <chrono>

#include "backend/velmo_server_match.h"
#include "engine/time.h"
#include "frontend/duel_online_menu.h"
#include "frontend/first_menu.h"
#include "frontend/match_online_menu.h"
#include "frontend/match_table_view_item.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "frontend_fixture.h"
#include "network/shop_items.h"
#include "ui/budget_count.h"
#include "ui/shadow_text.h"
#include "ui/step_list.h"

using frontend::DuelOnlineMenu;
using Zandrel::GameNetwork;

namespace {

class DuelTest : public frontend_test::MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    Connect();
    GameNetwork::SetPublicObject(frontend::MenuManager::kCarTag, "pejvak", nlohmann::json{{"name", "pejvak"}});
    frontend::MenuHooks::Get().getFuel = [this] { return fuel; };
    frontend::MenuHooks::Get().increaseFuel = [this](int units) { fuel += units; };
    frontend::MenuHooks::Get().showCarService = [this](ui::Page*) { ++fuelPages; };
    race::RaceHooks::Get().decreaseFuel = [this](int units) {
      if (fuel < units) return false;
      fuel -= units;
      return true;
    };
    ASSERT_TRUE(LoadThroughLoading("Menu"));
    duel = engine::Object::FindObjectOfType<DuelOnlineMenu>(true);
    ASSERT_TRUE(duel);
    duel->Show(nullptr);
  }
  int fuel = 3;
  int fuelPages = 0;
  DuelOnlineMenu* duel = nullptr;
};

TEST_F(DuelTest, TheFirstDuelStartsAtOnceAndANoOneFoundSearchEndsInAMinuteWithoutACoolDown) {
  ASSERT_GE(duel->items.size(), 2u);  // the backend's gamble entries
  EXPECT_EQ(duel->coolDownTimeMin, 240);
  ASSERT_TRUE(duel->StartGame());
  EXPECT_EQ(fuel, 2);
  EXPECT_EQ(DuelOnlineMenu::duelPrize(), 2 * duel->items[0]->coins.GetValue());
  auto* match = frontend::MatchOnlineMenu::p();
  ASSERT_TRUE(match);
  EXPECT_EQ(match->type, Zandrel::MatchType::Duel);
  Step();
  EXPECT_TRUE(match->visible);
  EXPECT_GT(duel->remainTime().TotalSeconds(), 239 * 60.0);

  // No one else asks for a duel (and the backend's bot wait is longer): given up after 60 s.
  StepSeconds(59.0f, 0.05f);
  EXPECT_TRUE(match->visible);
  StepSeconds(1.5f, 0.05f);
  EXPECT_FALSE(match->visible);
  EXPECT_EQ(fuel, 3);  // the fuel of a race that never came is given back
  EXPECT_FALSE(frontend::FirstMenu::returninFromGame());

  // A duel that never happened does not count: the next one may start at once.
  EXPECT_LE(duel->remainTime().TotalSeconds(), 0.0);
  duel->Show(nullptr);
  EXPECT_TRUE(duel->StartGame());
  EXPECT_EQ(fuel, 2);
}

TEST_F(DuelTest, AMatchArrivingJustBeforeTheMinuteIsRacedAndStartsTheCoolDown) {
  ASSERT_TRUE(duel->StartGame());
  auto* match = frontend::MatchOnlineMenu::p();
  ASSERT_TRUE(match);
  const double started = engine::Time::timeAsDouble();
  StepSeconds(59.3f, 0.05f);
  ASSERT_TRUE(match->visible);
  // A bot takes the waiting request now; tiny frames keep the game clock short of the minute.
  backend->service().SetBotWait(std::chrono::milliseconds(0));
  const auto arrived = [this] {
    return std::any_of(design.begin(), design.end(),
                       [](const std::string& id) { return id.rfind("Game:Online:Matched:", 0) == 0; });
  };
  ASSERT_TRUE(testing_support::PumpUntil(arrived, 10, 0.0001f));
  ASSERT_LT(engine::Time::timeAsDouble() - started, 60.0);
  EXPECT_FALSE(match->matched);  // the versus view comes a second later

  StepSeconds(2.0f, 0.05f);
  EXPECT_TRUE(match->matched);
  EXPECT_TRUE(match->visible);
  EXPECT_EQ(fuel, 2);
  EXPECT_TRUE(frontend::FirstMenu::returninFromGame());
  EXPECT_GT(duel->remainTime().TotalSeconds(), 238 * 60.0);
  EXPECT_FALSE(duel->StartGame());  // the cool-down of the duel raced
}

TEST_F(DuelTest, AFailedRequestGivesTheFuelBackAndStartsNoCoolDown) {
  ASSERT_TRUE(duel->StartGame());
  Step();
  backend::MatchResult failed;
  failed.Status = backend::VelmoServer::Status::Faild;
  duel->OnMatchResult(failed);
  duel->OnMatchResult(failed);  // a second answer gives nothing more
  Step(2);
  EXPECT_EQ(fuel, 3);
  EXPECT_FALSE(frontend::MatchOnlineMenu::p()->visible);
  EXPECT_LE(duel->remainTime().TotalSeconds(), 0.0);
  // Its give-up timer is gone too: nothing more is given back a minute later.
  StepSeconds(61.0f, 0.05f);
  EXPECT_EQ(fuel, 3);
}

TEST_F(DuelTest, AStartWithoutFuelOpensTheFuelPageAndStillStartsTheCoolDown) {
  fuel = 0;
  EXPECT_FALSE(duel->StartGame());
  EXPECT_EQ(fuelPages, 1);
  EXPECT_GT(duel->remainTime().TotalSeconds(), 0.0);
  EXPECT_FALSE(frontend::MatchOnlineMenu::p()->visible);
}

TEST_F(DuelTest, EachEntryIsATableAndTheOneInTheMiddleGrowsAndDecidesTheStartButton) {
  ASSERT_TRUE(duel->list && duel->startBtn && duel->remainRoot);
  ASSERT_EQ(duel->list->items.size(), duel->items.size());
  ASSERT_GE(duel->items.size(), 2u);
  std::vector<frontend::MatchTableViewItem*> tables;
  for (size_t i = 0; i < duel->items.size(); ++i) {
    auto* t = duel->list->items[i]->GetComponent<frontend::MatchTableViewItem>();
    ASSERT_TRUE(t && t->costTxt && t->prizeTxt && t->unlockLevelText && t->lockView);
    const auto& entry = *duel->items[i];
    EXPECT_EQ(t->index, static_cast<int>(i));
    EXPECT_EQ(t->costTxt->text(), DuelOnlineMenu::StakeText(entry.coins.GetValue()));
    EXPECT_EQ(t->prizeTxt->text(), DuelOnlineMenu::StakeText(2 * entry.coins.GetValue()));
    EXPECT_EQ(t->unlockLevelText->text(), std::to_string(entry.level.GetValue()));
    EXPECT_EQ(t->locked, GameNetwork::GetLevel() < entry.level.GetValue());
    EXPECT_EQ(t->lockView->activeSelf(), t->locked);
    tables.push_back(t);
  }
  ASSERT_FALSE(tables[0]->locked);
  ASSERT_TRUE(tables[1]->locked);  // the backend's second entry wants a higher level
  EXPECT_FALSE(duel->remainRoot->activeSelf());  // no duel yet

  const auto scale = [](const frontend::MatchTableViewItem* t) { return t->rootView->transform().localScale().x; };
  StepSeconds(2.0f);
  EXPECT_NEAR(scale(tables[0]), frontend::MatchTableViewItem::kFocusedScale, 0.01f);
  EXPECT_NEAR(scale(tables[1]), frontend::MatchTableViewItem::kUnfocusedScale, 0.01f);
  EXPECT_TRUE(duel->startBtn->activeSelf());
  // The list moves on to the locked table: it grows, the first shrinks, and the start is hidden.
  duel->list->ShowIndex(1, true);
  StepSeconds(2.0f);
  EXPECT_EQ(duel->showingIndex, 1);
  EXPECT_NEAR(scale(tables[1]), frontend::MatchTableViewItem::kFocusedScale, 0.01f);
  EXPECT_NEAR(scale(tables[0]), frontend::MatchTableViewItem::kUnfocusedScale, 0.01f);
  EXPECT_FALSE(duel->startBtn->activeSelf());
  EXPECT_FALSE(duel->StartGame());
  EXPECT_EQ(fuel, 3);

  // Back from a duel, the page shows the cool-down's time left, the banner of a pending daily
  // mission when no level-up opened, and the upgrade badge.
  duel->list->ShowIndex(0, false);
  StepSeconds(0.2f);
  ASSERT_TRUE(duel->StartGame());
  frontend::MatchOnlineMenu::p()->Back();
  duel->Hide();
  int banners = 0;
  frontend::MenuHooks::Get().showDailyMissionIfNeed = [&] { return ++banners, true; };
  frontend::MenuHooks::Get().availableUpgradeCount = [] { return 0; };
  frontend::FirstMenu::returninFromGame() = true;  // as the hub's return from the race leaves it
  duel->Show(nullptr);
  EXPECT_FALSE(frontend::FirstMenu::returninFromGame());
  EXPECT_EQ(banners, 1);
  EXPECT_FALSE(duel->availabeUpgradeBidget->visible);
  EXPECT_TRUE(duel->remainRoot->activeSelf());
  EXPECT_FALSE(duel->remainTimeTxt->text().empty());
}

TEST(DuelStakeTest, StakesShowWithAtLeastThreeDigitsAndGrouping) {
  struct Case {
    int coins;
    const char* text;
  };
  for (const Case c : {Case{50, "050"}, Case{250, "250"}, Case{1000, "1,000"}, Case{2000, "2,000"}, Case{0, "000"}})
    EXPECT_EQ(DuelOnlineMenu::StakeText(c.coins), c.text);
}

}  // namespace
