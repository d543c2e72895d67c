// The campaign's pages in the menu scene as the game builds it, against the local backend: the
// hub's story page with its chapter buttons, the chapter's list of levels, and the level page's
// header with the current car and its fuel.
#include <gtest/gtest.h>

#include "../frontend/frontend_fixture.h"
#include "campaign/chapter_level_manager.h"
#include "campaign/daily_car_mission_manager.h"
#include "campaign/level_detail_menu.h"
#include "campaign/menu_pages.h"
#include "campaign/mission_manager.h"
#include "campaign/progression_links.h"
#include "campaign/race_link.h"
#include "campaign/story_menu.h"
#include "frontend/first_menu.h"
#include "frontend/menu_manager.h"
#include "garage/car_logo_name_viewer.h"
#include "garage/car_upgrade.h"
#include "garage/upgrade_menu.h"
#include "frontend/menu_hooks.h"
#include "ui/budget_count.h"
#include "garage/race_link.h"
#include "garage/service_car_page.h"
#include "ui/custom_text_mesh.h"
#include "ui/shadow_text.h"

namespace {

using namespace campaign;
using Zandrel::GameNetwork;

// Drives the menu scene through its real pages and reads the outcome from their public fields.
// SetUp installs the hooks, connects, stores two cars and loads the scene, then leaves the hub in
// `hub` and its story page in `story`. The tests act in the player's place by calling the pages'
// own methods, and compare what is shown with the managers and the stored player data. A fatal
// failure in SetUp keeps the test body from running, so the bodies use both pointers without a
// null check.
class CampaignMenuScene : public frontend_test::MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    // A fatal assertion only returns from the function it stands in, so a failure inside the
    // base's SetUp, or inside Connect() below, has to be asked for here before going on.
    if (HasFatalFailure()) return;
    garage::InstallRaceHooks();  // the menu's cars as the game makes them
    InstallRaceHooks();
    InstallMenuPages();
    InstallProgressionHooks();
    Connect();
    if (HasFatalFailure()) return;
    // Both cars are stored, and the replies awaited, before the scene loads. The tests rely on
    // there being two: they switch between index 0 and 1.
    for (const char* car : {"pejvak", "tondar"})
      GameNetwork::SetPublicObject(frontend::MenuManager::kCarTag, car, nlohmann::json{{"name", car}});
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(LoadThroughLoading("Menu"));
    hub = frontend::FirstMenu::p();
    ASSERT_TRUE(hub);
    // The hub's start-up pages have had their turn.
    ASSERT_TRUE(testing_support::PumpUntil([this] { return hub->popupChainDone; }, 20));
    ASSERT_TRUE(Settled());
    // The cast gives null for a page of another type, so the assertion below covers both a missing
    // page and a wrong one.
    story = dynamic_cast<StoryMenu*>(hub->storyMenu.get());
    ASSERT_TRUE(story);
  }
  // Every request sent has its reply.
  static bool Settled() {
    // Gives up after 20 seconds and returns false if a request is still pending, which is why
    // callers assert on it.
    return testing_support::PumpUntil([] { return backend::VelmoServer::Instance()->PendingRequestCount() == 0; }, 20);
  }
  // A null page, or one without a root view, counts as not shown. A false result alone therefore
  // doesn't prove that the page exists.
  static bool Shown(ui::Page* page) { return page && page->rootView && page->rootView->activeSelf(); }
  // Press and release on the same button. Chapter and level buttons both go through this, as they
  // share the base ChapterListButton.
  static void Tap(ChapterListButton& b) {
    b.OnMouseDown();
    b.OnMouseUp();
  }

  frontend::FirstMenu* hub = nullptr;
  StoryMenu* story = nullptr;
};

TEST_F(CampaignMenuScene, AChapterButtonListsItsLevelsAndALevelButtonOpensTheLevelPage) {
  hub->ShowStory();
  ASSERT_TRUE(Shown(story));
  const auto& chapters = ChapterLevelManager::GetInstance()->chapters;
  ASSERT_GE(chapters.size(), 2u);
  // Buttons and chapters are matched by index below, so the counts must agree first.
  ASSERT_EQ(story->chapterButtons.size(), chapters.size());
  ChapterBTN& first = *story->chapterButtons[0];
  ChapterBTN& second = *story->chapterButtons[1];
  EXPECT_TRUE(first.normalView->activeSelf());
  EXPECT_FALSE(second.normalView->activeSelf());  // a fresh player has no stars for it
  EXPECT_TRUE(second.lockedView->activeSelf());
  EXPECT_EQ(second.unlockStars->text, std::to_string(chapters[1].unlockStars));

  Tap(second);  // locked: nothing opens
  EXPECT_TRUE(Shown(story));
  Tap(first);
  ChapterMenu* list = story->chapterMenu.get();
  ASSERT_TRUE(list);
  EXPECT_FALSE(Shown(story));
  ASSERT_TRUE(Shown(list));
  EXPECT_EQ(list->number->GetText(), "Chapter 1");
  EXPECT_EQ(list->title->GetText(), chapters[0].title);
  // The total comes from the chapter data: with a totalStars of 15 the text must be "0/15".
  EXPECT_EQ(list->starsCompleted->text, "0/" + std::to_string(chapters[0].totalStars));
  ASSERT_EQ(list->list->items.size(), chapters[0].levels.size());
  // The list holds plain row objects, and the button is looked up on the row as a component.
  const auto button = [list](size_t i) { return list->list->items[i]->GetComponent<LevelBTN>(); };
  EXPECT_EQ(button(0)->number->GetText(), "Level 1");
  EXPECT_EQ(button(0)->starsCompleted->text, "0/5");
  EXPECT_TRUE(button(0)->normalView->activeSelf());
  EXPECT_FALSE(button(1)->normalView->activeSelf());

  Tap(*button(1));  // locked
  EXPECT_TRUE(Shown(list));
  LevelDetailMenu* level = story->levelDetail.get();
  Tap(*button(0));
  EXPECT_FALSE(Shown(list));
  ASSERT_TRUE(Shown(level));
  // The page keeps zero-based indices, while the button that opened it reads "Level 1" under the
  // heading "Chapter 1".
  EXPECT_EQ(level->chapter, 0);
  EXPECT_EQ(level->level, 0);
  level->Back();  // back to the list it was opened from
  EXPECT_TRUE(Shown(list));
}

TEST_F(CampaignMenuScene, TheLevelPageHeaderShowsTheCurrentCarAndItsFuel) {
  // Stored before the level page opens, so the gauge has 3 to read when first shown and 2 to reach
  // once StartGame() has taken one.
  GameNetwork::SetInteger(garage::ServiceCarPage::FuelPref, 3);
  hub->ShowStory();
  story->ShowLevel("0");
  LevelDetailMenu* level = story->levelDetail.get();
  ASSERT_TRUE(Shown(level));
  garage::CarLogoNameViewer* header = level->logoNameViewer.get();
  ASSERT_TRUE(header);
  vehicle::Car* car = header->car.get();
  ASSERT_TRUE(car);
  EXPECT_EQ(car, frontend::MenuManager::p()->currentCar.get());
  // An empty code name would let the comparison below pass on a blank label.
  ASSERT_FALSE(frontend::MenuManager::currentCarCodeName().empty());
  EXPECT_EQ(header->nameText->text(), frontend::MenuManager::currentCarCodeName());
  EXPECT_EQ(header->scoreTxt->text(), std::to_string(car->score));
  EXPECT_TRUE(header->isUserCar);
  const int max = garage::ServiceCarPage::GetMaxFuel();
  ASSERT_GT(max, 0);
  EXPECT_TRUE(header->fuelProgress->gameObject().activeSelf());
  EXPECT_FALSE(header->InfinityFuelProgress->activeSelf());
  EXPECT_EQ(header->fuelProgress->value, 3);
  EXPECT_EQ(header->fuelProgress->max, max);

  // A score raised on the shown car counts up to its new value.
  const int before = car->score;
  // Only the field is written and nothing tells the header, so it must notice the change in its
  // own updates during the two seconds stepped. From a score of 120 the text must end at "160".
  car->score = before + 40;
  StepSeconds(2.0f);
  EXPECT_EQ(header->scoreTxt->text(), std::to_string(before + 40));
  EXPECT_TRUE(header->upgradeEffect->activeSelf());

  level->StartGame();  // one fuel taken: the gauge follows at once
  EXPECT_EQ(garage::ServiceCarPage::GetFuel(), 2);
  // No frame is stepped between StartGame() and this read, so the gauge has to change within that
  // call.
  EXPECT_EQ(header->fuelProgress->value, 2);
}

TEST_F(CampaignMenuScene, TheCarChosenInTheShowroomIsTheOneWhoseDailyMissionsARaceCounts) {
  DailyCarMissionManager* missions = DailyCarMissionManager::p();
  ASSERT_TRUE(missions);
  ASSERT_TRUE(missions->currentCarDailyMissionSet());
  EXPECT_EQ(missions->currentCarDailyMissionSet()->carCodeName, frontend::MenuManager::currentCarCodeName());
  frontend::MenuManager* menu = frontend::MenuManager::p();
  menu->ShowMyCar(menu->currentCarIndex == 0 ? 1 : 0);
  // Fetched again because the set read before the switch belongs to the other car.
  DailyCarMissionSet* set = missions->currentCarDailyMissionSet();
  ASSERT_TRUE(set);
  EXPECT_EQ(set->carCodeName, frontend::MenuManager::currentCarCodeName());
  // Overwrites the first slot with a known drift mission, so the result doesn't depend on which
  // missions the set was given.
  set->missions[0] = {DailyCarMissionType::totalDriftDistance, 0, 500, "", 0, 500, false};

  auto* car = engine::Object::Create("RaceCar")->AddComponent<vehicle::Car>();
  // Must come before the event is raised: this call ties the car's drift event to the missions.
  // The race car is a bare object with no code name given here, so the set counted is that of the
  // car chosen in the menu.
  race::RaceHooks::MissionInit(*car);
  car->onDriftEnd.Raise(75.0f);
  EXPECT_FLOAT_EQ(set->missions[0].value, 75.0f);
}

TEST_F(CampaignMenuScene, TheHubsCarHeaderFollowsTheShownCar) {
  ASSERT_TRUE(hub->logoNameViewer);
  // The hub's field holds an object on which the viewer is looked up; the level page's field is
  // the viewer itself.
  auto* header = hub->logoNameViewer->GetComponent<garage::CarLogoNameViewer>();
  ASSERT_TRUE(header);
  frontend::MenuManager* menu = frontend::MenuManager::p();
  ASSERT_EQ(menu->myCarsData.size(), 2u);
  hub->Show();  // in front again, whatever its start-up chain opened
  ASSERT_TRUE(hub->isActive);
  const int first = menu->currentCarIndex;
  // Starting at index 0, the checks see cars 0, 1 and 0, and the switches go next, previous, next.
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(header->car.get());
    EXPECT_EQ(header->car.get(), menu->currentCar.get());
    EXPECT_EQ(header->nameText->text(), frontend::MenuManager::currentCarCodeName());
    EXPECT_TRUE(header->isUserCar);
    if (menu->currentCarIndex == 0)
      hub->NextCar();
    else
      hub->PrevCar();
  }
  // Three switches between two cars end on the other one. Without this, a hub that never changed
  // its car would pass each check in the loop.
  EXPECT_NE(menu->currentCarIndex, first);
}

TEST_F(CampaignMenuScene, TheHubsBadgesCountTheUpgradesTheCoinsBuyAndTheMissionsToClaim) {
  // The garage's count on the shown car, as the game's start-up hands it over.
  frontend::MenuHooks::Get().availableUpgradeCount = [] {
    // Looks the shown car up on each call, so the count follows a change of car. No car, or one
    // without CarUpgrade, counts 0.
    vehicle::Car* car = frontend::MenuManager::p()->currentCar.get();
    auto* upgrade = car ? car->gameObject().GetComponent<garage::CarUpgrade>() : nullptr;
    return upgrade ? garage::UpgradeMenu::GetAvailableUpgradeCount(*upgrade) : 0;
  };
  vehicle::Car* car = frontend::MenuManager::p()->currentCar.get();
  ASSERT_TRUE(car);
  auto* upgrade = car->gameObject().GetComponent<garage::CarUpgrade>();
  ASSERT_TRUE(upgrade);
  // Each group's next level costs 1000 coins more than the one before; the body is at its top.
  for (int g = 0; g < 5; ++g) {
    garage::UpgradeItemGroup& group = upgrade->Group(static_cast<garage::UpgradeGroupId>(g));
    ASSERT_GE(group.items.size(), 2u) << g;
    // Groups 0 to 3 stand at their first item, so items[1] is their next level. Group 4 stands at
    // its last and has none, so the price written to it below must never count.
    group.selectedIndex = g == 4 ? static_cast<int>(group.items.size()) - 1 : 0;
    garage::Cost& next = group.items[1].cost;
    next.type = garage::Enums::CostType::coin;
    next.coin = (g + 1) * 1000;
    next.newCoin = 0;
  }
  ui::BudgetCount* badge = hub->availabeUpgradeBidget.get();
  ASSERT_TRUE(badge);
  struct Case {
    int64_t coins;
    const char* text;  // nullptr: hidden
  };
  // Each upgrade is weighed alone against the balance, not as a running total: 3500 covers 1000,
  // 2000 and 3000 singly, giving 3, though together they cost 6000. 999 is one coin short of the
  // cheapest, and 100000 gives 4 because the fifth group has nothing left to buy.
  for (const Case c : {Case{0, nullptr}, Case{999, nullptr}, Case{1000, "1"}, Case{3500, "3"}, Case{100000, "4"}}) {
    SCOPED_TRACE(c.coins);
    // Emptying the balance first makes the cases independent: the 1000 is spent before 3500 is
    // earned, leaving 3500 and not 4500.
    GameNetwork::UseCoins(GameNetwork::GetCoins());
    GameNetwork::EarnCoins(c.coins);
    ASSERT_EQ(GameNetwork::GetCoins(), c.coins);
    hub->UpdateBadgets();
    EXPECT_EQ(badge->visible, c.text != nullptr);
    if (c.text) {
      EXPECT_EQ(badge->txt->GetText(), c.text);
    }
  }

  // The mission badge counts the shown car's missions done and not yet claimed.
  ui::SimpleBudget* missions = hub->dailyMissionsBudget.get();
  ASSERT_TRUE(missions);
  DailyCarMissionSet* set = DailyCarMissionManager::p()->currentCarDailyMissionSet();
  ASSERT_TRUE(set);
  ASSERT_GE(set->missions.size(), 2u);
  // Clears earlier progress, so that only the two missions filled below can count as done.
  for (auto& m : set->missions) m.value = 0.0f;
  hub->UpdateBadgets();
  EXPECT_FALSE(missions->gameObject().activeSelf());
  set->missions[0].value = static_cast<float>(set->missions[0].total);
  set->missions[1].value = static_cast<float>(set->missions[1].total);
  hub->UpdateBadgets();
  EXPECT_TRUE(missions->gameObject().activeSelf());
  EXPECT_EQ(missions->txt->text(), "2");
  // The value stays at its total; the claimed flag alone takes the mission out of the count.
  set->missions[0].claimed = true;
  hub->UpdateBadgets();
  EXPECT_EQ(missions->txt->text(), "1");
}

}  // namespace
