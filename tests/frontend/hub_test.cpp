// The hub's start-up popups, the league table, and the online track drawn from a session's seed.
#include <algorithm>
#include <optional>
#include <set>

#include "backend/velmo_server.h"
#include "backend/velmo_server_match.h"
#include "backend/velmo_server_resource.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/text_mesh.h"
#include "engine/random.h"
#include "frontend/first_menu.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "frontend/online_league_manager.h"
#include "frontend/online_track.h"
#include "frontend_fixture.h"
#include "platform/notification_service.h"
#include "ui/local_notification_manager.h"
#include "ui/budget_count.h"
#include "ui/custom_text_mesh.h"
#include "ui/shadow_text.h"
#include "ui/seek_bar.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"

using frontend::FirstMenu;
using Popup = frontend::FirstMenu::Popup;
using Zandrel::GameNetwork;

namespace {

// The base SetUp starts the backend that Connect then needs, so the order is fixed. The car is in
// the player's record before a test loads the menu scene.
class HubTest : public frontend_test::MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    Connect();
    GameNetwork::SetPublicObject(frontend::MenuManager::kCarTag, "pejvak", nlohmann::json{{"name", "pejvak"}});
  }
};

TEST_F(HubTest, EachHubShowOpensAtMostOnePopupInOrder) {
  struct Case {
    const char* name;
    // Each of these flags makes one popup due, except claimedToday, which rules the daily reward
    // out.
    bool firstVisitHint;  // the hint not shown yet
    bool returning;
    bool claimedToday;
    bool upgradeArrived;
    Popup expected;
  };
  // Each row but the last also has a popup of lower rank due. In the first, the hint, the return
  // page, the reward and the upgrade all wait at once, so a changed order in the chain shows up as
  // a wrong result.
  const Case cases[] = {
      {"hint before all", true, true, false, true, Popup::FirstVisitHint},
      {"the race's menu before the daily reward", false, true, false, true, Popup::ReturnPage},
      {"the daily reward", false, false, false, true, Popup::DailyReward},
      {"an arrived upgrade", false, false, true, true, Popup::FinishedUpgrade},
      {"nothing", false, false, true, false, Popup::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flags behind these static accessors outlive a scene, so what the case before left in
    // them must be cleared before the menu loads again.
    FirstMenu::hasDailyPrizeShown() = false;
    auto& hooks = frontend::MenuHooks::Get();
    hooks.hasClaimedToday = nullptr;  // the show's own chain finds nothing
    hooks.manageFinishedTimers = nullptr;
    // Marks the hint as seen before loading, so that the hub's own show does not open it. The case
    // sets its real state further down.
    GameNetwork::SetBoolean("Tutorial.first_FirstMenu", true);
    FirstMenu::returninFromGame() = false;
    ASSERT_TRUE(LoadThroughLoading("Menu"));
    StepSeconds(0.2f);  // the show's own chain has run (and found nothing to open)
    FirstMenu* hub = FirstMenu::p();
    ASSERT_TRUE(hub);
    EXPECT_TRUE(hub->popupChainDone);
    EXPECT_EQ(hub->lastPopup, Popup::None);
    int announced = 0;
    // The hooks refer to locals of this turn of the loop. They are cleared before the next scene
    // load and replaced after the loop, before the chain runs again.
    hooks.hasClaimedToday = [&] { return c.claimedToday; };
    hooks.manageFinishedTimers = [&] {
      ++announced;
      return c.upgradeArrived;
    };
    ui::TutorialManager::p()->GetState("first_FirstMenu")->SetShowed(!c.firstVisitHint);
    // The scene's pages the chain may open.
    auto page = [](const char* name) {
      // A bare page that is its own root view is enough for the chain to open it and set its back
      // page.
      engine::Object* o = engine::Object::Create(name);
      auto* p = o->AddComponent<ui::Page>();
      p->rootView = o;
      return p;
    };
    ui::Page* gameMode = page("GameModeMenu");
    hub->gameModeMenu = gameMode;
    hub->dailyRewardMenu = page("DailyReward");
    auto* hint = engine::Object::Create("Hint")->AddComponent<ui::TutorialWindow>();
    hub->tutorials = {hint};
    FirstMenu::returninFromGame() = c.returning;
    FirstMenu::returnPage() = "ShowOnline";
    // The chain is run by hand here, after the hub's own run has ended. The call returns the popup
    // it opened.
    EXPECT_EQ(hub->RunPopupChain(), c.expected);
    EXPECT_EQ(hint->isActive, c.expected == Popup::FirstVisitHint);
    // Opening a page from the hub makes the hub its back page, so the back page tells which of the
    // two was opened.
    EXPECT_EQ(gameMode->backPage.get() == hub, c.expected == Popup::ReturnPage);
    EXPECT_EQ(hub->dailyRewardMenu->backPage.get() == hub, c.expected == Popup::DailyReward);
    EXPECT_EQ(FirstMenu::hasDailyPrizeShown(), c.expected == Popup::DailyReward);
    // The upgrade hook comes last in the chain. It is asked once when nothing before it opened,
    // whatever it answers, and not at all otherwise.
    EXPECT_EQ(announced, c.expected == Popup::FinishedUpgrade || c.expected == Popup::None ? 1 : 0);
    // The race's menu clears the flag, not the hub.
    EXPECT_EQ(FirstMenu::returninFromGame(), c.returning);
    FirstMenu::returninFromGame() = false;
  }
  // The daily reward shows once per run.
  frontend::MenuHooks::Get().hasClaimedToday = [] { return false; };
  frontend::MenuHooks::Get().manageFinishedTimers = [] { return false; };
  // Without a reward page the chain passes over the reward, though it is unclaimed, and goes on to
  // the upgrades, which have nothing to announce either.
  FirstMenu::p()->dailyRewardMenu = nullptr;
  EXPECT_EQ(FirstMenu::p()->RunPopupChain(), Popup::None);
}

TEST_F(HubTest, ThePromotionIconStaysHiddenWithoutABundleWithAReadableEnd) {
  using View = frontend::MenuHooks::PromotionBundleView;
  ASSERT_TRUE(LoadThroughLoading("Menu"));
  FirstMenu* hub = FirstMenu::p();
  ASSERT_TRUE(hub && hub->promotionBundleRemainTxt && hub->dailyCarMissionTxt);
  // The icon has no pointer of its own on the hub here; it is reached as the parent of the
  // remaining-time text.
  engine::Object& icon = hub->promotionBundleRemainTxt->gameObject().transform().parent()->gameObject();
  // Without the progression there is no bundle and no daily-mission car.
  EXPECT_FALSE(icon.activeSelf());
  EXPECT_EQ(hub->dailyCarMissionTxt->GetText(), "");
  const std::string car = R"({"name":"pejvak"})";
  struct Case {
    const char* name;
    std::optional<View> bundle;
    bool shown;
    const char* logged;
  } cases[] = {
      {"a running bundle", View{car, GameNetwork::GetServerDateTime().AddMinutes(90)}, true, nullptr},
      {"an end that cannot be read", View{car, std::nullopt}, false, "end date cannot be read"},
      {"an empty car record", View{"", GameNetwork::GetServerDateTime().AddMinutes(90)}, false, "car record cannot be read"},
      {"none", std::nullopt, false, nullptr},
  };
  for (const Case& c : cases) {
    // The bundle is an optional, and so is its end: no bundle at all is a normal state, while a
    // bundle without an end is an error.
    frontend::MenuHooks::Get().lastPromotionBundle = [&c] { return c.bundle; };
    // A fresh capture in each turn, so the counts below belong to this case alone.
    engine::LogCapture log;
    hub->UpdatePromotionBundleIcon();
    EXPECT_EQ(icon.activeSelf(), c.shown) << c.name;
    // Bad data hides the icon and logs exactly one error. Having no bundle hides it silently.
    EXPECT_EQ(log.Count("Promotion icon", engine::LogLevel::Error), c.logged ? 1u : 0u) << c.name;
    EXPECT_TRUE(!c.logged || log.Contains(c.logged)) << c.name;
  }
}

TEST_F(HubTest, TheRetentionRemindersFireOnTheirOwnDaysOncePerRun) {
  ASSERT_TRUE(LoadThroughLoading("Menu"));
  EXPECT_TRUE(FirstMenu::localNotifManaged());
  const auto& list = FirstMenu::Retentions();
  ASSERT_EQ(list.size(), 5u);
  // Pairs of days from now and hour of the day: {2, 12} is noon two days ahead.
  const std::vector<std::pair<int, int>> expected{{2, 12}, {4, 15}, {7, 18}, {10, 21}, {14, 23}};
  for (size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(std::make_pair(list[i].days, list[i].hour), expected[i]) << list[i].tag;
  // As scheduled: in this order, with these gaps between them.
  const auto reminders = [] {
    std::vector<platform::LocalNotification> found;
    // Other parts of the game may have notifications scheduled too, so the reminders are picked
    // out by how their titles begin.
    for (const auto& n : platform::NotificationService::Scheduled())
      for (const char* prefix : {"کجایی ", "Quenli:", "Tobrin:"})
        if (n.title.rfind(prefix, 0) == 0) found.push_back(n);
    // The gaps below are taken between neighbours, so the list must be in order of firing,
    // whatever order the service returns.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.fireTime < b.fireTime; });
    return found;
  };
  const auto scheduled = reminders();
  ASSERT_EQ(scheduled.size(), 5u);
  const int64_t hour = 3600 * 1000;
  // Worked out from the pairs above, in milliseconds: from day 2 at 12 to day 4 at 15 is 2 days
  // and 3 hours. Five reminders leave four gaps. Comparing gaps keeps the result independent of
  // the moment the test runs.
  const int64_t gaps[] = {(2 * 24 + 3) * hour, (3 * 24 + 3) * hour, (3 * 24 + 3) * hour, (4 * 24 + 2) * hour};
  const char* prefixes[] = {"کجایی ", "Quenli:", "Tobrin:", "کجایی ", "Quenli:"};
  const auto& titles = FirstMenu::p()->retentionTitles;
  for (size_t i = 0; i < scheduled.size(); ++i) {
    EXPECT_EQ(scheduled[i].title.rfind(prefixes[i], 0), 0u) << i;
    // The notification's text may be any entry of retentionTitles, so the test asks for membership
    // and not for a certain one.
    EXPECT_NE(std::find(titles.begin(), titles.end(), scheduled[i].text), titles.end()) << i;
    if (i > 0) {
      // The times may be off by up to a second.
      EXPECT_NEAR(static_cast<double>(scheduled[i].fireTime - scheduled[i - 1].fireTime),
                  static_cast<double>(gaps[i - 1]), 1000.0)
          << i;
    }
  }
  // Another show in the same run schedules nothing again.
  for (const auto& n : scheduled) platform::NotificationService::Cancel(n.id);
  FirstMenu::p()->Show();
  EXPECT_TRUE(reminders().empty());
}

TEST_F(HubTest, TheBadgesShowPositiveCountsOnly) {
  ASSERT_TRUE(LoadThroughLoading("Menu"));
  FirstMenu* hub = FirstMenu::p();
  ASSERT_TRUE(hub && hub->availabeUpgradeBidget && hub->dailyMissionsBudget);
  struct Case {
    int upgrades, missions;
    const char* upgradeText;  // nullptr: the badge hidden
    const char* missionText;
  };
  // Zero and negative counts hide a badge. The mission badge stops at two digits, so 150 reads
  // "99+". The last row has one badge shown and the other hidden, which proves them independent.
  const Case cases[] = {
      {0, 0, nullptr, nullptr}, {-1, -2, nullptr, nullptr}, {3, 2, "3", "2"}, {5, 150, "5", "99+"}, {0, 1, nullptr, "1"}};
  auto& hooks = frontend::MenuHooks::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.upgrades) + " upgrades, " + std::to_string(c.missions) + " missions");
    hooks.availableUpgradeCount = [&c] { return c.upgrades; };
    hooks.dailyMissionNotifCount = [&c] { return c.missions; };
    hub->UpdateBadgets();
    // The two badges are different widgets: the upgrade one reports through its visible flag, the
    // mission one through the active state of its object.
    EXPECT_EQ(hub->availabeUpgradeBidget->visible, c.upgradeText != nullptr);
    if (c.upgradeText) {
      EXPECT_EQ(hub->availabeUpgradeBidget->txt->GetText(), c.upgradeText);
    }
    EXPECT_EQ(hub->dailyMissionsBudget->gameObject().activeSelf(), c.missionText != nullptr);
    if (c.missionText) {
      EXPECT_EQ(hub->dailyMissionsBudget->txt->text(), c.missionText);
    }
  }
}

TEST_F(HubTest, TheClubHintShowsFromTheClubsLevelUntilSeen) {
  ASSERT_TRUE(LoadThroughLoading("Menu"));
  FirstMenu* hub = FirstMenu::p();
  ASSERT_TRUE(hub && hub->clubUnlockedTutorial);
  ui::TutorialMiniCircleWindow* hint = hub->clubUnlockedTutorial.get();
  EXPECT_FALSE(hint->isActive);  // a new player is below the club's level
  struct Case {
    int level;
    bool seen;
    int iii;
    bool shown;
  };
  // The levels are given relative to the hub's own unlock level, so the cases stay right when that
  // number changes.
  const int unlock = hub->clubUnlockLvl;
  // One level below, the exact level and three above show that the border itself counts as
  // unlocked. In the last two the level is enough, but the seen flag or a non-zero iii keeps the
  // hint closed.
  const Case cases[] = {{unlock - 1, false, 0, false}, {unlock, false, 0, true}, {unlock + 3, false, 0, true},
                        {unlock, true, 0, false},      {unlock, false, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.seen ? ", seen" : "") + ", iii " + std::to_string(c.iii));
    // All cases share one loaded scene, so a hint opened by the case before must be closed first,
    // or it would pass for this one's.
    hint->Hide(false);
    ASSERT_FALSE(hint->isActive);
    backend::VelmoServer::Resource::Set("Level", static_cast<float>(c.level));
    ui::TutorialManager::p()->GetState("clubUnlock_FirstNenu")->SetShowed(c.seen);
    hub->iii = c.iii;
    hub->Show();
    EXPECT_EQ(hint->isActive, c.shown);
  }
}

TEST(LeagueTableTest, TrophiesFindTheirLeagueAndLeaguesPayByIndex) {
  testing_support::TempDir data;
  // This test has no engine fixture, so it starts an engine of its own, which must exist before
  // the first object is created.
  engine::Engine run;
  auto* m = engine::Object::Create("Leagues")->AddComponent<frontend::OnlineLeagueManager>();
  // Each league starts at its third value and ends just before the fourth: 99 is still in "a",
  // while 100 is already in "b".
  m->leagues = {{"a", nullptr, 0, 100}, {"b", nullptr, 100, 300}, {"c", nullptr, 300, 600}};
  struct Case {
    int trophies, index;
  };
  // Counts outside the table go to the nearest league: -5 to the first, and 5000, far past the
  // last end of 600, to the last.
  for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{99, 0}, Case{100, 1}, Case{299, 1}, Case{300, 2}, Case{5000, 2}}) {
    EXPECT_EQ(m->LeagueIndexOf(c.trophies), c.index) << c.trophies;
    EXPECT_EQ(m->GetLeagueByTrohpy(c.trophies).name, m->leagues[c.index].name) << c.trophies;
  }
  EXPECT_EQ(m->GetLeagueIndex(m->leagues[2]), 2);
  EXPECT_EQ(frontend::OnlineLeagueManager::GetLeaguePrize(0), 1000);
  // The prize follows from the index alone: index 4 is answered although the table above has three
  // leagues.
  EXPECT_EQ(frontend::OnlineLeagueManager::GetLeaguePrize(4), 1100);
  // With no league to return, the lookup still gives one that starts at 0, so callers need no
  // check of their own for an empty table.
  m->leagues.clear();  // a table without leagues still answers
  EXPECT_EQ(m->GetLeagueByTrohpy(50).startTrophy, 0);
}

TEST(OnlineTrackTest, TheSessionSeedChoosesTheSameTrackOnEveryClient) {
  struct Case {
    int32_t seed;
    bool useNewWorlds;
    int percent;
  };
  std::set<std::string> scenes;
  std::set<int> cityLaps, layouts;
  for (int32_t seed = 1; seed <= 400; ++seed)
    for (const Case c : {Case{seed, false, 0}, Case{seed, true, 0}, Case{seed, true, 50}, Case{seed, true, 100}}) {
      // Two generators with the same seed stand for two clients of one session. Every field of the
      // draw must agree, or the players would race on different tracks.
      engine::RandomGenerator a(c.seed), b(c.seed);
      const auto one = frontend::DrawOnlineTrack(a, c.useNewWorlds, c.percent);
      const auto two = frontend::DrawOnlineTrack(b, c.useNewWorlds, c.percent);
      ASSERT_EQ(one.scene, two.scene);
      ASSERT_EQ(one.levelIndex, two.levelIndex);
      ASSERT_EQ(one.targetLaps, two.targetLaps);
      scenes.insert(one.scene);
      // Both ways of switching the new worlds off, the flag and 0 percent, leave the city as the
      // only scene.
      if (!c.useNewWorlds || c.percent == 0) {
        ASSERT_EQ(one.scene, "City-logic") << seed;
      }
      // At 100 percent the city is never drawn. The other scenes have a single layout, index 0,
      // and take 1 to 3 laps.
      if (c.percent == 100 && c.useNewWorlds) {
        ASSERT_NE(one.scene, "City-logic") << seed;
        ASSERT_EQ(one.levelIndex, 0);
        ASSERT_GE(one.targetLaps, 1);
        ASSERT_LE(one.targetLaps, 3);
      }
      if (one.scene == "City-logic") {
        layouts.insert(one.levelIndex);
        // In the city the lap count depends on the layout: index 3 and those from 6 up run 2 or 3
        // laps, the others exactly one.
        const bool longLayout = one.levelIndex == 3 || one.levelIndex >= 6;
        if (longLayout) {
          ASSERT_GE(one.targetLaps, 2);
          ASSERT_LE(one.targetLaps, 3);
        } else {
          ASSERT_EQ(one.targetLaps, 1) << one.levelIndex;
        }
      }
    }
  // Over 400 seeds each of the four scenes and all ten city layouts must have come up, so none is
  // out of reach of the draw.
  EXPECT_EQ(scenes, (std::set<std::string>{"City-logic", "1", "4", "5"}));
  EXPECT_EQ(layouts.size(), 10u);
  // Without new worlds no percentage is drawn, so the same seed draws a different layout
  // stream than with them on at 0 percent.
  int differ = 0;
  for (int32_t seed = 1; seed <= 50; ++seed) {
    engine::RandomGenerator a(seed), b(seed);
    // Both draws stay in the city, and for some seeds the layouts agree by chance, so one
    // difference in 50 is enough. It follows that clients must share the flag as well as the seed
    // to get the same track.
    differ += frontend::DrawOnlineTrack(a, false, 0).levelIndex != frontend::DrawOnlineTrack(b, true, 0).levelIndex;
  }
  EXPECT_GT(differ, 0);
  engine::RandomGenerator fixed(12345);
  const auto pinned = frontend::DrawOnlineTrack(fixed, true, 100);
  engine::RandomGenerator again(12345);
  EXPECT_EQ(frontend::DrawOnlineTrack(again, true, 100).scene, pinned.scene);
}

TEST_F(HubTest, AFailedLeagueRequestGivesTheFuelBack) {
  int fuel = 3;
  frontend::MenuHooks::Get().getFuel = [&] { return fuel; };
  frontend::MenuHooks::Get().increaseFuel = [&](int units) { fuel += units; };
  // Takes the fuel only when there is enough, and otherwise returns false and leaves the tank as
  // it is, which is what makes StartGame refuse at the end of the test.
  race::RaceHooks::Get().decreaseFuel = [&](int units) {
    if (fuel < units) return false;
    fuel -= units;
    return true;
  };
  GameNetwork::SetBoolean("FirstSubmit", true);
  ASSERT_TRUE(LoadThroughLoading("Menu"));
  auto* league = engine::Object::FindObjectOfType<frontend::OnlineLeagueMenu>(true);
  ASSERT_TRUE(league);
  ASSERT_TRUE(league->StartGame());
  EXPECT_EQ(fuel, 2);
  EXPECT_TRUE(FirstMenu::returninFromGame());
  EXPECT_EQ(FirstMenu::returnPage(), "ShowOnline");
  // A result left at its defaults counts as failed here. The unit taken by StartGame comes back:
  // 3, then 2, then 3 again.
  backend::MatchResult failed;
  league->OnMatchResult(failed);
  EXPECT_EQ(fuel, 3);
  EXPECT_TRUE(league->visible || league->pageOnlineMatchFailed);
  // An empty tank opens the fuel page instead of asking.
  fuel = 0;
  int fuelPages = 0;
  frontend::MenuHooks::Get().showCarService = [&](ui::Page*) { ++fuelPages; };
  EXPECT_FALSE(league->StartGame());
  EXPECT_EQ(fuelPages, 1);
}

// Back from a league race, the page counts from the trophies at the request to the new count:
// within a league, up across its end into the next, and down onto or below a league's start.
TEST_F(HubTest, TheLeaguePageCountsTheLastRacesTrophiesAcrossLeagueBorders) {
  GameNetwork::SetBoolean("FirstSubmit", true);
  ASSERT_TRUE(LoadThroughLoading("Menu"));
  auto* league = engine::Object::FindObjectOfType<frontend::OnlineLeagueMenu>(true);
  ASSERT_TRUE(league && league->myTrophy && league->leagueName && league->trohpyIndicator && league->rootView);
  // Two animations are watched: the indicator grows when the count begins and shrinks when it
  // ends, while the root view turns to the next or previous league.
  auto* indicator = league->trohpyIndicator->GetComponent<engine::Animation>();
  auto* root = league->rootView->GetComponent<engine::Animation>();
  ASSERT_TRUE(indicator && root);
  FirstMenu::p()->Hide();
  // What may open after the count: no level-up here, so the daily-mission banner.
  int levelUps = 0, banners = 0;
  // The comma counts the call and then returns false, meaning no level-up was opened. That answer
  // lets the daily-mission banner have its turn.
  frontend::MenuHooks::Get().showLevelUpIfNeed = [&] { return ++levelUps, false; };
  frontend::MenuHooks::Get().showDailyMissionIfNeed = [&] { return ++banners, true; };
  frontend::MenuHooks::Get().availableUpgradeCount = [] { return 2; };
  // Both ends are included, in either direction. The end is tested after the value is added, so
  // equal ends give a list of one value.
  const auto range = [](int from, int to) {
    std::vector<int> v;
    for (int i = from;; i += from <= to ? 1 : -1) {
      v.push_back(i);
      if (i == to) break;
    }
    return v;
  };
  const auto join = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    int before, after;
    // Going up, the count runs straight on over a border. Reaching exactly 100 from 0 makes no
    // turn and leaves the page in the first league, while 120 turns it. Going down to exactly 100
    // starts again from 299, the last value of the league.
    std::vector<int> shown;  // the count's values in order
    const char* turn;        // the root view's clip, "" for none
    const char* endLeague;
  };
  // Leagues of the menu scene: 0-100, 100-300, 300-600, ...
  const std::vector<Case> cases = {
      {50, 50, {50}, "", "برنز"},
      {0, 100, range(0, 100), "", "برنز"},
      {90, 120, range(90, 120), "GotoNextLeague", "نقره"},
      {120, 80, range(120, 80), "GotoPrevLeague", "برنز"},
      // Onto the league's own start: it still belongs there, so the count runs down from its end.
      {120, 100, join(range(120, 100), range(299, 100)), "GotoPrevLeague", "نقره"},
  };
  // The shortest time a value stays on the page is about 5 ms, so frames of 1 ms see each of them.
  // Longer frames could skip values and break the comparison with the expected list.
  constexpr float dt = 0.001f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
    // The count runs from this stored value to the trophy resource set next, and the return flag
    // tells Show that a race has just ended. All three must be in place before Show.
    frontend::OnlineLeagueMenu::beforeTrophy() = c.before;
    backend::VelmoServer::Resource::Set("Trophy", static_cast<float>(c.after));
    FirstMenu::returninFromGame() = true;
    levelUps = banners = 0;
    league->Show();
    EXPECT_FALSE(FirstMenu::returninFromGame());
    // The total shows the new number at once, while myTrophy has yet to count up or down to it.
    EXPECT_EQ(league->totalTrophyTxt->text(), std::to_string(c.after));
    EXPECT_TRUE(league->availabeUpgradeBidget->visible);
    EXPECT_EQ(league->availabeUpgradeBidget->txt->text, "2");
    std::vector<int> shown;
    std::string turn;
    bool grew = false, emptyBarAtOldEnd = false;
    float t = 0.0f, ended = -1.0f;
    // Reads the page before each frame, so the very first value is caught too. The 30 s are a
    // limit of game time in case the closing clip never plays.
    for (; t < 30.0f && ended < 0; t += dt) {
      const int value = std::stoi(league->myTrophy->text);
      // A value stays for several frames and is noted once, when it changes.
      if (shown.empty() || shown.back() != value) shown.push_back(value);
      for (const char* clip : {"GotoNextLeague", "GotoPrevLeague"})
        if (root->IsPlaying(clip)) turn = clip;
      grew = grew || indicator->IsPlaying("GrowTrophyIndicator");
      // After the turn to the next league the bar starts empty: 100 is the end of the old league
      // but the start of the new one, so the progress must be at its minimum while the count still
      // reads 100.
      emptyBarAtOldEnd = emptyBarAtOldEnd || (value == 100 && turn == "GotoNextLeague" && league->trophyProgress->progress <= league->trophyProgress->min);
      // The shrinking indicator marks the end of a count. With equal trophies no such clip plays,
      // so that case is watched for 3 s and then ended.
      if (indicator->IsPlaying("SmallTrophyIndicator") || (c.before == c.after && t > 3.0f)) ended = t;
      Step(1, dt);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(turn, c.turn);
    EXPECT_EQ(grew, c.before != c.after);
    EXPECT_EQ(league->leagueName->text, c.endLeague);
    if (c.after > 100 && c.before < 100) {
      EXPECT_TRUE(emptyBarAtOldEnd);
    }
    // 2.3 s before the count, then 100 values shown from 5 ms each, 1 ms longer every value.
    if (c.before == 0) {
      // The delays run 5, 6, ... 104 ms, which makes 100 x (5 + 104) / 2 = 5450 ms, added to the
      // 2.3 s of lead-in.
      EXPECT_NEAR(ended, 2.3f + 5.45f, 0.15f);
    }
    StepSeconds(0.5f);  // the indicator's last clip ends
    // The level-up is asked for once after a count that moved, and not when the trophies stayed
    // the same. As it opens nothing, the banner is asked for equally often.
    EXPECT_EQ(levelUps, c.before != c.after ? 1 : 0);
    EXPECT_EQ(banners, levelUps);
    league->Hide();
  }
}

}  // namespace
