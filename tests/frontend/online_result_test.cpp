// The online result pages: league rewards with the first win of the day, league flags and the
// rematch request; the duel's pot; the club friendly and tutorial pages, which grant nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "engine/animation.h"
#include "frontend/duel_online_menu.h"
#include "frontend/end_game_online_pages.h"
#include "frontend/end_game_tutorial_page.h"
#include "race/level_object.h"
#include "result_fixture.h"
#include "ui/custom_text_mesh.h"
#include "ui/farsi_old.h"
#include "ui/shadow_text.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"
#include "ui/ui_services.h"

using namespace frontend_test;
using frontend::EndGamePageOnline;
using frontend::ResultHooks;
using race::GameProperty;

namespace {

class OnlineResultTest : public ResultWorld {
 protected:
  // Opens a league page without a race scene. The fixed seed makes the page's random draws repeat,
  // and the cast gives null if another kind of page opened, so callers check it before the first
  // use.
  EndGamePageOnline* League(bool win) {
    if (auto* old = engine::Object::FindObjectOfType<EndGamePageOnline>(true))
      engine::Object::DestroyImmediate(&old->gameObject());  // the next race's scene
    Request(GameProperty::GameType::onlineLeague, 0, 4242);
    return dynamic_cast<EndGamePageOnline*>(Open(GameProperty::GameType::onlineLeague, win));
  }
  // A story race scene whose racers stand in for the online ones: the first opponent has ended.
  race::GamePlayer* RaceScene() {
    // players[0] is the player and players[1] the opponent. The 71.25 set below is what the page
    // must show as the opponent's record.
    StartStory(StoryRequest(), {Opponent("pejvak")});
    frontend::InstallResultPages();
    auto& players = race::UniversalGameMnager::p()->players;
    players[0]->ended = true;
    players[1]->ended = true;
    players[1]->time = 71.25f;
    return players[1].get();
  }
  // at() throws if a bubble is missing, so a page with too few of them fails the test instead of
  // reading past the end.
  static bool Shown(const std::vector<engine::Ref<engine::Object>>& bubbles, size_t i) {
    return bubbles.at(i)->activeSelf();
  }
};

TEST_F(OnlineResultTest, TheFirstWinOfTheServerDayPaysOnceAndTheDateIsTheWholeDate) {
  EndGamePageOnline* page = League(true);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->endBonuses.at(0).title, "نفر اول");
  EXPECT_EQ(page->endBonuses[0].earnedCoin, 975);  // below the first league
  EXPECT_EQ(page->endBonuses[0].earnedXp, 50);
  EXPECT_EQ(page->endBonuses.at(1).title, "جایزه دشت اول");
  EXPECT_EQ(page->endBonuses[1].earnedCoin, 500);
  // Kept to build last year's key further down. A key is year * 1000 + day of year, so day 45 of
  // 2023 is 2023045; as a day never exceeds 366, two dates cannot share a key.
  const Velmo::Core::DateTime today = GameNetwork::GetServerDateTime();
  EXPECT_EQ(GameNetwork::GetInteger(EndGamePageOnline::kFirstWinPref, -1), EndGamePageOnline::DateKey());
  EXPECT_EQ(page->trophyText->text(), "+0");  // a session result without trophies
  EXPECT_TRUE(page->trophyText->gameObject().activeSelf());

  page = League(true);
  // RowCoins gives -1 when no row has the title, so this asserts that the row is absent, not that
  // it pays 0.
  EXPECT_EQ(RowCoins(*page, "جایزه دشت اول"), -1);
  page = League(false);
  EXPECT_EQ(page->endBonuses.at(0).title, "نفر دوم");
  EXPECT_EQ(page->endBonuses[0].earnedCoin, 100);
  EXPECT_EQ(page->endBonuses[0].earnedXp, 10);
  EXPECT_EQ(RowCoins(*page, "جایزه دشت اول"), -1);
  EXPECT_EQ(page->trophyText->text(), "-0");

  // The same day of the year a year ago is another day.
  GameNetwork::SetInteger(EndGamePageOnline::kFirstWinPref, (today.Year() - 1) * 1000 + today.DayOfYear());
  // League index 4 raises the place reward from 975 to 1100, while the first-win row stays at 500.
  ResultHooks::Get().leagueIndex = [] { return 4; };
  page = League(true);
  EXPECT_EQ(RowCoins(*page, "نفر اول"), 1100);
  EXPECT_EQ(RowCoins(*page, "جایزه دشت اول"), 500);
}

TEST_F(OnlineResultTest, FlagsAreCountedAfterALossTooAndTheRematchFollowsBothSides) {
  race::GamePlayer* opponent = RaceScene();
  race::UniversalGameMnager* director = race::UniversalGameMnager::p();
  director->allFlags.clear();
  for (int i = 0; i < 4; ++i) {
    auto* flag = engine::Object::Create("flag")->AddComponent<race::FlagCheckPoint>();
    // Flags 0 to 2 belong to the player and the last to the opponent, so a correct count is 3
    // although four flags exist.
    flag->owner = i < 3 ? director->players[0].get() : opponent;
    director->allFlags.emplace_back(flag);
  }
  const int64_t flags0 = GameNetwork::GetLeagueFlag();
  int fuel = 0, fuelPages = 0;
  // The hook reads fuel by reference, so changing the variable later refills the tank for the open
  // page.
  race::RaceHooks::Get().getFuel = [&] { return fuel; };
  race::RaceHooks::Get().showCarService = [&](ui::Page*) { ++fuelPages; };
  auto* page = dynamic_cast<EndGamePageOnline*>(Open(GameProperty::GameType::onlineLeague, false));
  ASSERT_NE(page, nullptr);
  // The clip is far longer than the 0.4 s waited between the checks below, so an animation that
  // has started still counts as playing.
  for (const auto& f : page->Flags) f->AddComponent<engine::Animation>()->AddClip("Take", 5.0f);
  for (const auto& f : page->Flags) {
    auto* anim = f->GetComponent<engine::Animation>();
    // With automatic play off, an animation runs only once something starts it, which lets
    // playing() count the flags shown so far.
    anim->playAutomatically = false;
    anim->defaultClip = "Take";
  }
  EXPECT_EQ(page->OpponentRecord->text(), "71.25\"");
  auto playing = [&] {
    int n = 0;
    for (const auto& f : page->Flags) n += f->GetComponent<engine::Animation>()->isPlaying() ? 1 : 0;
    return n;
  };
  // Brackets the moment of the count: flagsEarned is still -1 here and holds the total 0.1 s
  // later. The stored flags are compared with flags0, so what the account held before does not
  // matter.
  Wait(2.45f);
  EXPECT_EQ(page->flagsEarned, -1);
  Wait(0.1f);
  EXPECT_EQ(page->flagsEarned, 3);
  EXPECT_EQ(GameNetwork::GetLeagueFlag(), flags0 + 3);
  EXPECT_EQ(playing(), 1);  // then one every 0.2 s
  Wait(0.4f);
  EXPECT_EQ(playing(), 3);

  // The opponent asks first; the player's answer needs fuel but takes none.
  race::RaceHooks::RematchRequested(7);  // as the online race passes it on
  EXPECT_TRUE(Shown(page->otherRematchDialouge, 0));
  // With an empty tank the press opens the fuel page and leaves againClicked false, so the same
  // button still works after refuelling.
  page->Again();
  EXPECT_EQ(fuelPages, 1);
  EXPECT_FALSE(page->againClicked);
  fuel = 1;
  page->Again();
  // Bubble 1 is the answer to an opponent who asked first. Bubble 0 is the player's own request,
  // as the friendly page shows it.
  EXPECT_TRUE(Shown(page->myRematchDialouge, 1));
  EXPECT_FALSE(Shown(page->myRematchDialouge, 0));
  EXPECT_TRUE(page->againClicked);
  EXPECT_FLOAT_EQ(page->rematchButton->color.a, 0.3f);
  EXPECT_EQ(fuel, 1);

  // An opponent who left: no rematch, and the view says so.
  opponent->ended = false;
  opponent->left = true;
  // The page is already open, so the opponent's changed state reaches it through this refresh.
  race::RaceHooks::RefreshResult();
  EXPECT_FALSE(page->CanRematch());
  EXPECT_EQ(page->OpponentRecord->text(), ui::Farsi_old::ToFarsi_old("ترک بازی"));
  int leaves = 0;
  ResultHooks::Get().leaveSession = [&] { ++leaves; };
  // Both exits are pressed, yet the session must be left only once.
  page->Garage();
  page->Back();
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(ui::LoadingManager::levelName(), "Menu");
}

TEST_F(OnlineResultTest, TheDuelPotGoesToTheWinnerWithinTheClamp) {
  // The place row carries the whole pot on a win, and only the page's total is held at 7000: a pot
  // of 9000 gives a row of 9000 and a total of 7000. A loss pays no coins, keeps 10 XP and mirrors
  // the flying coins with a scale of -1.
  struct Case {
    bool win;
    int pot, placeCoins, placeXp;
    float coinScale;
  } const cases[] = {{true, 1000, 1000, 100, 1.0f}, {false, 1000, 0, 10, -1.0f}, {true, 9000, 9000, 100, 1.0f}};
  for (const Case& c : cases) {
    frontend::DuelOnlineMenu::duelPrize() = c.pot;  // as the duel menu staked it
    Request(GameProperty::GameType::onlineDuel, 0, 77);
    auto* page = dynamic_cast<frontend::EndGamePageOnlineDuel*>(Open(GameProperty::GameType::onlineDuel, c.win));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->endBonuses.at(0).title, c.win ? "نفر اول" : "نفر دوم");
    EXPECT_EQ(page->endBonuses[0].earnedCoin, c.placeCoins);
    EXPECT_EQ(page->endBonuses[0].earnedXp, c.placeXp);
    EXPECT_LE(page->earnedCoin, 7000);
    if (c.pot > 7000) {
      EXPECT_EQ(page->earnedCoin, 7000);
    }
    EXPECT_EQ(page->duelPrizeTxt->GetText(), c.pot == 1000 ? "1,000" : "9,000");
    // By now the shown pot has counted down to zero, which reads "000" rather than "0".
    Wait(4.3f);
    EXPECT_EQ(page->duelPrizeTxt->GetText(), "000");
    EXPECT_EQ(page->flownCoins, 10);
    for (auto* t : page->rootView->transform().children())
      if (t->gameObject().name() == "duelCoin") {
        EXPECT_FLOAT_EQ(t->localScale().x, c.coinScale);
      }
    page->Again();  // the duel has no rematch
    EXPECT_FALSE(page->againClicked);
    EXPECT_FALSE(page->rematchRequest);
    // Removes this case's page before the next case opens its own.
    engine::Object::DestroyImmediate(&page->gameObject());
  }
}

TEST_F(OnlineResultTest, TheFriendlyPageGrantsNothingAndAsksARematchOnAnEmptyTank) {
  RaceScene();
  // The tank is empty on purpose: unlike the league page, this one must accept the rematch without
  // opening the fuel page.
  race::RaceHooks::Get().getFuel = [] { return 0; };
  int fuelPages = 0;
  race::RaceHooks::Get().showCarService = [&](ui::Page*) { ++fuelPages; };
  const double coins0 = StoredResource("Coin");
  auto* page = dynamic_cast<frontend::EndGamePageFriendly*>(Open(GameProperty::GameType::onlineFriendly, true));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->win->activeSelf());
  page->Again();
  EXPECT_TRUE(page->againClicked);
  EXPECT_TRUE(Shown(page->myRematchDialouge, 0));
  EXPECT_EQ(fuelPages, 0);
  Wait(12.0f);
  EXPECT_TRUE(page->endBonuses.empty());
  EXPECT_TRUE(page->shownRows().empty());
  EXPECT_FALSE(page->granted());
  // Waits until no request is pending, so a grant still on its way would show in the balance read
  // next.
  ASSERT_TRUE(Settle());
  EXPECT_EQ(StoredResource("Coin"), coins0);
}

TEST_F(OnlineResultTest, TheTutorialPageWinsReportsItsStepsOnceAndGoesToTheFirstCar) {
  std::vector<std::string> events;
  ui::TutorialManager::set_tutorialCompleted(false);
  // Collects every reported event, so count() can tell a step reported once from one reported
  // twice or not at all.
  ui::UiServices::Get().designEvent = [&](const std::string& id) { events.push_back(id); };
  race::RaceResult r;
  r.mode = GameProperty::GameType::tutorial;
  r.win = false;  // whatever the race's outcome
  r.graphicLvl = "متوسط";
  auto* page = dynamic_cast<frontend::EndGamePageTutorial*>(frontend::ResultPages::Open(r));
  ASSERT_NE(page, nullptr);
  Step();
  EXPECT_TRUE(page->win->activeSelf());
  EXPECT_FALSE(page->lose->activeSelf());
  auto count = [&](const std::string& id) { return std::count(events.begin(), events.end(), id); };
  // Step 21 is due between 4.7 and 5 s after the page opens. The further 3 s show that later
  // frames do not report it again.
  Wait(4.7f);
  EXPECT_EQ(count("Tutorial:StepNew:21"), 0);
  Wait(0.3f);
  EXPECT_EQ(count("Tutorial:StepNew:21"), 1);
  Wait(3.0f);
  EXPECT_EQ(count("Tutorial:StepNew:21"), 1);

  // Claiming reports step 22 at once, but step 23 only on the following frame, hence the Step()
  // between the checks.
  page->ClaimPrizes();
  EXPECT_EQ(count("Tutorial:StepNew:22"), 1);
  EXPECT_EQ(count("Tutorial:StepNew:23"), 0);
  Step();
  EXPECT_EQ(count("Tutorial:StepNew:23"), 1);
  ASSERT_FALSE(page->endTutorial->texts.empty());
  EXPECT_NE(page->endTutorial->texts[0].find("\"متوسط\""), std::string::npos);
  EXPECT_EQ(page->earnedCoin, 0);
  page->TutorialGotoMenu();
  EXPECT_EQ(count("Tutorial:StepNew:24"), 1);
  EXPECT_EQ(ui::LoadingManager::levelName(), "AutoShow");
}

}  // namespace
