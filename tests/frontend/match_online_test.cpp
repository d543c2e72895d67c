// The matched screen against the local backend: a duel's bet taken as the coins fly, with its
// sink event, the pot counted up, and the opponent's power held to its car's score range.
#include <vector>

#include "frontend/match_online_menu.h"
#include "frontend/menu_manager.h"
#include "frontend_fixture.h"
#include "network/game_session.h"
#include "platform/analytics.h"
#include "ui/custom_text_mesh.h"

using frontend::MatchOnlineMenu;
using Zandrel::GameNetwork;

namespace {

// Each test starts logged in, with one published car and the menu scene loaded. It opens the match
// screen, hands it a session from BotSession through OnMathed, then steps time and reads the
// coins, the analytics file and the screen's texts.
class MatchOnlineTest : public frontend_test::MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    platform::Analytics::Initialize();
    Connect();
    // Published before the scene loads, so that the menu already finds a car when it comes up.
    GameNetwork::SetPublicObject(frontend::MenuManager::kCarTag, "pejvak", nlohmann::json{{"name", "pejvak"}});
    ASSERT_TRUE(LoadThroughLoading("Menu"));
    match = MatchOnlineMenu::p();
    ASSERT_TRUE(match);
  }
  // Player 1 owns the session and player 2 is the opponent. The power is passed on as given, so a
  // test can choose one outside the car's range.
  static std::shared_ptr<Zandrel::GameNetwork::GameSession> BotSession(int carPower) {
    auto s = std::make_shared<Zandrel::GameNetwork::GameSession>();
    s->type = Zandrel::MatchType::Duel;
    s->seed = 7;
    s->ownerPlayerId = 1;
    s->players.push_back(Zandrel::ZandrelPlayer::FromJson({{"playerId", 1}, {"nickname", "me"}}));
    s->players.push_back(Zandrel::ZandrelPlayer::FromJson({{"playerId", 2},
                                                           {"type", 1},
                                                           {"nickname", " bot "},
                                                           {"car", {{"name", "pejvak"}}},
                                                           {"carPower", carPower}}));
    return s;
  }
  // Counts over the whole analytics file, so an expected 1 also proves that the bet was not
  // reported twice. The fields are checked for each event found, which ties this helper to duels
  // with a bet of 250.
  static int BetSinks() {
    int n = 0;
    for (const auto& e : testing_support::JsonLines(platform::Analytics::kFile))
      if (e.value("kind", "") == "resource" && e.value("itemId", "") == "Bet") {
        EXPECT_EQ(e.value("flow", ""), "sink");
        EXPECT_EQ(e.value("currency", ""), "Coin");
        EXPECT_EQ(e.value("amount", 0.0), 250.0);
        EXPECT_EQ(e.value("itemType", ""), "DuelGame");
        ++n;
      }
    return n;
  }
  MatchOnlineMenu* match = nullptr;
};

TEST_F(MatchOnlineTest, ADuelTakesTheBetAsTheCoinsFlyAndCountsThePotUpToTwiceIt) {
  GameNetwork::EarnCoins(1000);
  const int64_t coins = GameNetwork::GetCoins();
  match->ShowMatchScreen(Zandrel::MatchType::Duel, 250, nullptr);
  Step();
  match->OnMathed(BotSession(10'000'000));
  ASSERT_TRUE(match->opponentCar);

  StepSeconds(3.4f, 0.02f);
  EXPECT_EQ(GameNetwork::GetCoins(), coins);  // nothing taken before the coins fly
  EXPECT_EQ(BetSinks(), 0);
  StepSeconds(0.4f, 0.02f);
  // The bet must leave between 3.4 and 3.8 s after the match, together with its event.
  EXPECT_EQ(GameNetwork::GetCoins(), coins - 250);
  EXPECT_EQ(BetSinks(), 1);
  // The count from "000" to "500", every text of three digits.
  std::vector<std::string> texts;
  // 75 steps of 0.02 s watch 1.5 s of the count. A text is kept only when it differs from the last
  // one kept, so the list holds changes and not frames.
  for (int i = 0; i < 75; ++i) {
    Step(1, 0.02f);
    const std::string& t = match->duelPrizeTxt->text;
    if (!t.empty() && (texts.empty() || texts.back() != t)) texts.push_back(t);
  }
  // Stops the test before front() and back() could touch an empty list, and rules out a jump
  // straight from "000" to "500".
  ASSERT_GE(texts.size(), 10u);
  EXPECT_EQ(texts.front(), "000");
  EXPECT_EQ(texts.back(), "500");
  for (const std::string& t : texts) EXPECT_EQ(t.size(), 3u) << t;
  EXPECT_EQ(BetSinks(), 1);
}

TEST_F(MatchOnlineTest, ABetThePlayerCanNoLongerCoverIsNotReportedAsSpent) {
  GameNetwork::UseCoins(GameNetwork::GetCoins());
  match->ShowMatchScreen(Zandrel::MatchType::Duel, 250, nullptr);
  Step();
  match->OnMathed(BotSession(0));
  // Past the 3.8 s by which a covered bet is gone, so zero sinks means the bet was refused and not
  // merely still due.
  StepSeconds(4.0f, 0.02f);
  EXPECT_EQ(GameNetwork::GetCoins(), 0);
  EXPECT_EQ(BetSinks(), 0);
}

TEST_F(MatchOnlineTest, TheOpponentsPowerIsHeldToItsCarsScoreRange) {
  match->ShowMatchScreen(Zandrel::MatchType::Leauge, 0, nullptr);
  Step();
  match->OnMathed(BotSession(10'000'000));
  const vehicle::Car* car = match->opponentCar.get();
  ASSERT_TRUE(car);
  const int lo = car->GetMinScore(), hi = car->GetMaxScore();
  // With lo equal to hi the cases below would all expect one number and show nothing about the
  // limits.
  ASSERT_LT(lo, hi);
  EXPECT_EQ(match->shownPower, hi);

  struct Case {
    int power, shown;
  };
  const int mid = (lo + hi) / 2;
  for (const Case c : {Case{-5, lo}, Case{lo, lo}, Case{mid, mid}, Case{hi, hi}, Case{hi + 1, hi}})
    EXPECT_EQ(MatchOnlineMenu::ShownPower(c.power, car), c.shown) << c.power;
  EXPECT_EQ(MatchOnlineMenu::ShownPower(1234, nullptr), 1234);  // no car to hold it to
}

TEST(MatchPotTest, ThePotShowsAtLeastThreeDigitsWithGrouping) {
  struct Case {
    int prize, step;
    const char* text;
  };
  // The cases follow prize * step / 30, rounded down and padded with zeros: 100 * 1 / 30 gives 3,
  // shown as "003". For the last case that product is 60,000,000,000, which does not fit a 32-bit
  // int.
  for (const Case c : {Case{500, 0, "000"}, Case{500, 15, "250"}, Case{500, 30, "500"}, Case{2000, 30, "2,000"},
                       Case{100, 1, "003"}, Case{2'000'000'000, 30, "2,000,000,000"}})
    EXPECT_EQ(MatchOnlineMenu::PotText(c.prize, c.step), c.text) << c.prize << " " << c.step;
}

}  // namespace
