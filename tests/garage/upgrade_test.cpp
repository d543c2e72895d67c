// The upgrade road against the local backend: coin purchases and their deliveries on the server
// clock, the one-delivery-at-a-time rule, the arrival announcement, installing with XP, gem
// purchases, the gem skip and the video cut, and deliveries the page can no longer install.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "garage/car_catalog.h"
#include "garage/car_data.h"
#include "garage/car_upgrade.h"
#include "garage/garage_hooks.h"
#include "garage/timer_manager.h"
#include "garage/upgrade_menu.h"
#include "garage/upgrade_timer.h"
#include "garage/upgrade_widgets.h"
#include "garage_fixture.h"
#include "network/online_timer.h"
#include "platform/notification_service.h"
#include "ui/page.h"
#include "ui/step_list.h"
#include "ui/tutorial_window.h"
#include "vehicle/car.h"

using garage::CarData;
using garage::GarageHooks;
using garage::TimerManager;
using garage::UpgradeBTN;
using garage::UpgradeMenu;
using garage::UpgradeTimerName;
using nlohmann::json;
using namespace garage_test;
using State = UpgradeBTN::UpgradeBtnState;

namespace {

constexpr int kEngine = 0, kGearbox = 1, kWheels = 2, kNitros = 3;

class UpgradeRoadTest : public GarageWorld {
 protected:
  void SetUp() override {
    GarageWorld::SetUp();
    if (HasFatalFailure()) return;
    Own("pejvak");
    Own("tondar");
    current = "pejvak";
    GarageHooks::Get().currentCar = [this] { return CarData::LoadPlayerCar(current); };
    GarageHooks::Get().addXP = [this](int xp) { xpGranted.push_back(xp); };
    GameNetwork::EarnCoins(100000);
    GameNetwork::EarnGems(500);
    MakeScene();
    ASSERT_TRUE(Settle());
  }

  void MakeScene() {
    hub = engine::Object::Create("Hub")->AddComponent<ui::Page>();
    page = engine::Object::Create("Upgrade")->AddComponent<UpgradeMenu>();
    page->list = engine::Object::Create("List")->AddComponent<ui::StepList>();
    busy = engine::Object::Create("Busy")->AddComponent<garage::TobrinBusyWindow>();
    busy->upgradeMenu = page;
    page->tobrinBusyWindow = busy;
    for (int g = 0; g < 5; ++g) {
      page->timingIcons[static_cast<size_t>(g)] = engine::Object::Create("Timing");
      page->deliverIcons[static_cast<size_t>(g)] = engine::Object::Create("Delivered");
    }
    watcher = engine::Object::Create("Watcher")->AddComponent<TimerManager>();
    watcher->upgradeMenu = page;
    watcher->messageUpgradeArrived = engine::Object::Create("Arrived")->AddComponent<ui::TutorialWindow>();
    ui::Page::set_backWork(true);  // the menus are up, no window over them
    Frames(0.1);
  }

  static void Own(const std::string& code, json record = json::object()) {
    record["name"] = code;
    GameNetwork::SetPublicObject("CAR", code, record);
  }
  static void Frames(double seconds) {
    testing_support::PumpUntil([] { return false; }, seconds);
  }
  void OpenOn(const std::string& code) {
    current = code;
    page->Show(hub);
    Frames(0.1);
    ASSERT_NE(page->car.get(), nullptr);
    ASSERT_EQ(page->CurrentCodeName(), code);
  }
  void LeavePage() {
    page->Hide();
    hub->Show();
    Frames(0.1);
  }
  garage::UpgradeItemGroup& Group(int g) { return page->car->Group(static_cast<garage::UpgradeGroupId>(g)); }
  static std::shared_ptr<Zandrel::OnlineTimer> Delivery(const std::string& code, const std::string& group, int i) {
    return GameNetwork::GetTimer(UpgradeTimerName::Make(code, group, i));
  }
  static int64_t Remain(const std::shared_ptr<Zandrel::OnlineTimer>& t) {
    return t ? t->RemainTime().TotalSecondes() : -1;
  }
  static std::vector<std::string> Reminders() {
    std::vector<std::string> texts;
    for (const auto& n : platform::NotificationService::Scheduled())
      if (n.title == "دریافت ارتقا") texts.push_back(n.text);
    return texts;
  }
  // Lets an install's animation and its XP run to the end.
  static void WaitInstall() { Frames(3.5); }

  std::string current;
  std::vector<int> xpGranted;
  ui::Page* hub = nullptr;
  UpgradeMenu* page = nullptr;
  garage::TobrinBusyWindow* busy = nullptr;
  TimerManager* watcher = nullptr;
};

TEST_F(UpgradeRoadTest, ACoinPurchaseIsDeliveredOnTheServerClockAnnouncedOnceAndInstalled) {
  OpenOn("pejvak");
  const int price = Group(kEngine).items[1].cost.GetCoin();
  ASSERT_GT(price, 0);
  const float speedBefore = page->car->me->currentCarStatus.topSpeed;
  const int64_t coins = GameNetwork::GetCoins();

  page->BuyWithCoin(kEngine, "1");
  EXPECT_EQ(GameNetwork::GetCoins(), coins - price);
  const auto timer = Delivery("pejvak", "engine", 1);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->key, "UpgradeTimer_pejvak_engine_1");
  EXPECT_NEAR(Remain(timer), 5 * 60, 2);
  EXPECT_EQ(Reminders(), std::vector<std::string>{"ارتقای سطح 2 برای  موتور  ماشین pejvak  رسید "});
  Frames(0.6);
  ASSERT_NE(page->ButtonOf(1), nullptr);
  EXPECT_EQ(page->ButtonOf(1)->lastState, State::timeRemain);
  EXPECT_TRUE(page->timingIcons[kEngine]->activeSelf());
  EXPECT_EQ(Group(kEngine).selectedIndex, 0);  // nothing installed before the delivery

  // One delivery in the garage at a time, over all cars: the busy window, coins kept.
  OpenOn("tondar");
  const int64_t before = GameNetwork::GetCoins();
  page->BuyWithCoin(kGearbox, "1");
  EXPECT_EQ(GameNetwork::GetCoins(), before);
  EXPECT_EQ(Delivery("tondar", "gearbox", 1), nullptr);
  EXPECT_TRUE(busy->showing);
  EXPECT_EQ(busy->carCodeName, "pejvak");
  EXPECT_EQ(busy->func, "Engine");
  EXPECT_EQ(busy->index, 1);

  // The arrival while the player is elsewhere in the menus: announced once.
  busy->Hide();
  LeavePage();
  AdvanceServer(5 * 60 + 10);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return watcher->announced > 0; }, 5));
  EXPECT_EQ(watcher->messageUpgradeArrived->texts.at(0), "ارتقای سطح 2 برای  موتور  ماشین pejvak  رسید ");
  watcher->messageUpgradeArrived->Hide(false);
  Frames(0.1);
  EXPECT_FALSE(watcher->ManageFinishedTimers());
  EXPECT_EQ(watcher->announced, 1);

  // Its button waits for the install, which writes the record, the stats and grants XP.
  OpenOn("pejvak");
  Frames(0.6);
  EXPECT_EQ(page->ButtonOf(1)->lastState, State::waitForInstall);
  EXPECT_TRUE(page->deliverIcons[kEngine]->activeSelf());
  page->ButtonOf(1)->Install();
  WaitInstall();
  EXPECT_EQ(Group(kEngine).selectedIndex, 1);
  EXPECT_GT(page->car->me->currentCarStatus.topSpeed, speedBefore);
  EXPECT_FALSE(GameNetwork::HasTimer(UpgradeTimerName::Make("pejvak", "engine", 1)));
  EXPECT_TRUE(ServerHas("pejvak", "engine", 1));
  ASSERT_EQ(xpGranted.size(), 1u);
  EXPECT_GE(xpGranted[0], 10);
  EXPECT_LE(xpGranted[0], 24);
  EXPECT_EQ(page->ButtonOf(1)->lastState, State::disabled);
  EXPECT_EQ(page->ButtonOf(2)->lastState, State::normal);
  EXPECT_TRUE(page->canChangeMenu);

  // The garage is free again.
  page->BuyWithCoin(kEngine, "2");
  EXPECT_NE(Delivery("pejvak", "engine", 2), nullptr);
}

TEST_F(UpgradeRoadTest, AGroupPageShowsInstalledNextAndLockedLevelsAndFocusesTheNext) {
  Own("pejvak", json{{"engine", 3}, {"gearbox", 7}});
  OpenOn("pejvak");
  Frames(0.6);
  ASSERT_EQ(page->list->items.size(), 7u);  // levels 2..8 for the player
  for (int i = 1; i <= 7; ++i) {
    const State expected = i <= 3 ? State::disabled : i == 4 ? State::normal : State::locked;
    EXPECT_EQ(page->ButtonOf(i)->lastState, expected) << i;
  }
  EXPECT_TRUE(page->ButtonOf(4)->focused);
  EXPECT_EQ(Group(kEngine).previewIndex, 4);  // the focused level is previewed

  page->ShowGearBox();  // at the top level nothing is left to buy
  Frames(0.6);
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(page->ButtonOf(i)->lastState, State::disabled) << i;

  // A delivery that arrives while the page is open is not announced; its button turns by itself.
  page->ShowEngine();
  page->BuyWithCoin(kEngine, "4");
  Frames(0.6);
  ASSERT_EQ(page->ButtonOf(4)->lastState, State::timeRemain);
  AdvanceServer(60 * 60 + 10);  // level index 4 takes an hour
  ASSERT_TRUE(testing_support::PumpUntil([&] { return page->ButtonOf(4)->lastState == State::waitForInstall; }, 5));
  EXPECT_TRUE(page->deliverIcons[kEngine]->activeSelf());
  Frames(1.5);
  EXPECT_EQ(watcher->announced, 0);
}

TEST_F(UpgradeRoadTest, AnArrivalWhileTheGameWasClosedIsAnnouncedOnceAtTheHubPerRun) {
  OpenOn("pejvak");
  page->BuyWithCoin(kNitros, "2");
  ASSERT_NE(Delivery("pejvak", "nitros", 2), nullptr);
  ASSERT_TRUE(testing_support::PumpUntil(
      [&] {
        const auto t = Account().value("Client", json::object()).value("Timers", json::object());
        return t.contains("UpgradeTimer_pejvak_nitros_2");
      },
      10));
  backend->service().AdvanceClock(15 * 60 + 30);
  Restart();
  MakeScene();
  EXPECT_TRUE(watcher->ManageFinishedTimers());
  EXPECT_EQ(watcher->finishedUpgradeOTname, "UpgradeTimer_pejvak_nitros_2");
  EXPECT_EQ(watcher->announced, 1);
  EXPECT_FALSE(watcher->ManageFinishedTimers());

  // The message's button opens the upgrade page on that car's nitro page.
  current = "tondar";
  watcher->ShowUpgrade();
  Frames(0.6);
  EXPECT_EQ(ui::Page::currentPage(), page);
  EXPECT_EQ(page->CurrentCodeName(), "pejvak");
  EXPECT_EQ(page->showingPageName, "ShowNitros");
  EXPECT_EQ(page->ButtonOf(2)->lastState, State::waitForInstall);
}

TEST_F(UpgradeRoadTest, GemsBuyALevelOutrightEvenWhileAnotherDeliveryRuns) {
  OpenOn("pejvak");
  page->BuyWithCoin(kEngine, "1");
  ASSERT_NE(Delivery("pejvak", "engine", 1), nullptr);
  const int gold = Group(kWheels).items[1].cost.gold;
  ASSERT_GT(gold, 0);
  const int64_t gems = GameNetwork::GetGems();
  page->BuyWithGold(kWheels, "1");
  WaitInstall();
  EXPECT_EQ(GameNetwork::GetGems(), gems - gold);
  EXPECT_EQ(Group(kWheels).selectedIndex, 1);
  EXPECT_FALSE(GameNetwork::HasTimer(UpgradeTimerName::Make("pejvak", "wheels", 1)));
  EXPECT_TRUE(ServerHas("pejvak", "wheels", 1));
  EXPECT_NE(Delivery("pejvak", "engine", 1), nullptr);

  // Too few gems: the store, nothing spent, nothing installed.
  GameNetwork::UseGems(GameNetwork::GetGems());
  page->BuyWithGold(kWheels, "2");
  WaitInstall();
  EXPECT_EQ(Group(kWheels).selectedIndex, 1);
  EXPECT_TRUE(log->Contains("NotEnoughGold"));
}

TEST_F(UpgradeRoadTest, TheGemSkipCostsOneGemPerStartedQuarterHour) {
  OpenOn("pejvak");
  page->BuyWithCoin(kGearbox, "3");  // a 30-minute delivery
  AdvanceServer(60);
  // The client's clock follows the server's within a few seconds.
  ASSERT_NEAR(Remain(Delivery("pejvak", "gearbox", 3)), 29 * 60, 10);

  const int64_t gems = GameNetwork::GetGems();
  GameNetwork::UseGems(gems - 1);  // one gem is not enough for 29 minutes
  page->BuyTimeWithGold(kGearbox, "3");
  EXPECT_EQ(GameNetwork::GetGems(), 1);
  EXPECT_NE(Delivery("pejvak", "gearbox", 3), nullptr);

  GameNetwork::EarnGems(9);
  page->BuyTimeWithGold(kGearbox, "3");
  WaitInstall();
  EXPECT_EQ(GameNetwork::GetGems(), 10 - 2);
  EXPECT_EQ(Group(kGearbox).selectedIndex, 3);
  EXPECT_EQ(Delivery("pejvak", "gearbox", 3), nullptr);
  EXPECT_TRUE(ServerHas("pejvak", "gearbox", 3));
}

TEST_F(UpgradeRoadTest, EachVideoCutsASixthOfTheLastTotalAndAnInstalledDeliveryIgnoresOne) {
  OpenOn("pejvak");
  page->BuyWithCoin(kEngine, "4");  // a one-hour delivery
  AdvanceServer(15 * 60);
  const auto timer = Delivery("pejvak", "engine", 4);
  ASSERT_NEAR(Remain(timer), 2700, 10);  // the client's clock follows within a few seconds

  // Each cut is a sixth of the total the timer was last started with; it restarts with the rest.
  page->ReduceTimeWithVideo(kEngine, "4");
  page->OnAdPlayed();  // the rewarded video watched to its reward
  const int64_t first = timer->time;
  EXPECT_NEAR(first, 2700 - 600, 10);
  EXPECT_NEAR(Remain(timer), first, 2);
  page->OnAdPlayed();
  EXPECT_NEAR(Remain(timer), first - first / 6, 2);
  page->OnAdPlayed();  // under half an hour left: the delivery is complete
  EXPECT_LE(Remain(timer), 0);

  page->InstallDelivered(kEngine, "4");
  WaitInstall();
  EXPECT_EQ(Group(kEngine).selectedIndex, 4);
  ASSERT_EQ(xpGranted.size(), 1u);

  // A late video callback finds nothing to shorten: no timer comes back, nothing changes.
  page->OnAdPlayed();
  WaitInstall();
  EXPECT_FALSE(GameNetwork::HasTimer(UpgradeTimerName::Make("pejvak", "engine", 4)));
  EXPECT_EQ(Group(kEngine).selectedIndex, 4);
  EXPECT_EQ(xpGranted.size(), 1u);
}

TEST_F(UpgradeRoadTest, TheBusyWindowsGemSkipSwitchesToItsCarAndFinishesIt) {
  OpenOn("tondar");
  page->BuyWithCoin(kWheels, "2");
  OpenOn("pejvak");
  page->BuyWithCoin(kEngine, "1");
  ASSERT_TRUE(busy->showing);
  const int64_t gems = GameNetwork::GetGems();
  busy->BuyTimeWithGold();
  Frames(1.2);
  EXPECT_EQ(page->CurrentCodeName(), "tondar");
  EXPECT_EQ(page->showingPageName, "ShowWheels");
  WaitInstall();
  EXPECT_LT(GameNetwork::GetGems(), gems);
  EXPECT_EQ(Delivery("tondar", "wheels", 2), nullptr);
  EXPECT_TRUE(ServerHas("tondar", "wheels", 2));
}

TEST_F(UpgradeRoadTest, ADeliveryThePageCannotInstallGoesIntoTheRecordOrIsPaidBack) {
  // "ghost" is neither owned nor sold; "relic" is owned but no longer sold.
  Own("relic", json{{"nitros", 1}});
  // Level 2 of the default gearbox: 20000 / (the curve's sum 23.4) x 1.5, truncated.
  constexpr int paid = 1282;
  for (const char* code : {"ghost", "relic"}) {
    SCOPED_TRACE(code);
    const std::string group = std::string(code) == "ghost" ? "gearbox" : "nitros";
    TimerManager::AddTimer(GameNetwork::AddTimer(UpgradeTimerName::Make(code, group, 2), 60));
    const int64_t coins = GameNetwork::GetCoins();
    AdvanceServer(70);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return !Delivery(code, group, 2); }, 5));
    if (std::string(code) == "ghost") {
      EXPECT_EQ(GameNetwork::GetCoins(), coins + paid);
    } else {
      EXPECT_EQ(GameNetwork::GetCoins(), coins);
      EXPECT_TRUE(ServerHas("relic", "nitros", 2));
    }
  }
  EXPECT_EQ(watcher->announced, 0);
}

TEST_F(UpgradeRoadTest, TheTutorialPurchaseInstallsTheFirstNitroOrLeavesThePageUsable) {
  Own("Samand");
  for (const bool rich : {false, true}) {
    SCOPED_TRACE(rich);
    if (!rich) GameNetwork::UseCoins(GameNetwork::GetCoins());
    if (rich) GameNetwork::EarnCoins(10000);
    OpenOn("Samand");
    const int64_t coins = GameNetwork::GetCoins();
    page->gameObject().SendMessage("TutorialFirstEngineUpdate");
    Frames(4.5);
    ui::Page::set_backWork(true);  // the tutorial's closing window
    WaitInstall();
    EXPECT_TRUE(page->canChangeMenu);
    EXPECT_EQ(Group(kNitros).selectedIndex, rich ? 1 : 0);
    EXPECT_EQ(GameNetwork::GetCoins(), rich ? coins - Group(kNitros).items[1].cost.GetCoin() : coins);
  }
}

TEST(UpgradeTimerNameTest, NamesOfAnyCodeNameSplitBackFromTheirStoredForm) {
  struct Case {
    std::string code, group;
    int index;
  } cases[] = {{"206", "nitros", 3},       {"old blue car", "engine", 1}, {"a_b", "wheels", 7},
               {"x.y/z", "body", 0},       {"50%", "gearbox", 12},        {"%41", "engine", 2}};
  for (const Case& c : cases) {
    const std::string stored = Zandrel::OnlineTimerList::NormaliseKey(UpgradeTimerName::Make(c.code, c.group, c.index));
    const auto back = UpgradeTimerName::Parse(stored);
    ASSERT_TRUE(back) << stored;
    EXPECT_EQ(back->codeName, c.code) << stored;
    EXPECT_EQ(back->group, c.group);
    EXPECT_EQ(back->index, c.index);
  }
  // Plain names keep the stored form every other reader knows.
  EXPECT_EQ(Zandrel::OnlineTimerList::NormaliseKey(UpgradeTimerName::Make("206", "nitros", 3)),
            "UpgradeTimer_206_nitros_3");
  for (const char* bad : {"FuelTimer", "UpgradeTimer_206_nitros", "UpgradeTimer_206_nitros_x",
                          "UpgradeTimer_206_nitros_-1", "UpgradeTimer_206_nitros_3_4", "UpgradeTimer__nitros_3"})
    EXPECT_FALSE(UpgradeTimerName::Parse(bad)) << bad;
  EXPECT_EQ(TimerManager::GetUpgradeMessage(
                Zandrel::OnlineTimerList::NormaliseKey(UpgradeTimerName::Make("old blue", "body", 0))),
            std::string("ارتقای سطح ") + "1" + " برای " + " بدنه " + " ماشین " + "old blue" + "  رسید ");
  EXPECT_EQ(TimerManager::GetUpgradeMessage("UpgradeTimer_206_nitros_3"),
            std::string("ارتقای سطح ") + "4" + " برای " + " نیترو " + " ماشین " + "206" + "  رسید ");
}

}  // namespace
