// Fuel against the local backend: a race start takes one unit, the tank refills one unit per
// "fuelTimer" seconds on the server clock (caught up at menu start after an absence), infinite
// fuel, and the reminders scheduled when the app goes to the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "core/force_fix_util.h"
#include "garage/garage_hooks.h"
#include "garage/service_car_page.h"
#include "garage_fixture.h"
#include "network/online_timer.h"
#include "platform/notification_service.h"
#include "race/race_hooks.h"

using garage::ServiceCarPage;
using namespace garage_test;

namespace {

class FuelTest : public GarageWorld {
 protected:
  // The remote "FuelCount" and "fuelTimer" of the local backend's catalogue.
  static constexpr int kMax = 5;
  static constexpr int kInterval = 720;

  static std::vector<std::string> Reminders() {
    std::vector<std::string> texts;
    for (const auto& n : platform::NotificationService::Scheduled())
      if (n.title == "Tobrin") texts.push_back(n.text);
    return texts;
  }
  static int64_t RemainOf(const char* timer) {
    auto t = GameNetwork::GetTimer(timer);
    return t ? t->RemainTime().TotalSecondes() : -1;
  }
};

TEST_F(FuelTest, ARaceStartTakesOneAndAFullTankStartsAFullInterval) {
  EXPECT_EQ(ServiceCarPage::GetMaxFuel(), kMax);
  EXPECT_EQ(ServiceCarPage::GetFuel(), kMax);  // a fresh player
  EXPECT_FALSE(GameNetwork::HasTimer("FuelTimer"));

  ASSERT_TRUE(race::RaceHooks::DecreaseFuel(1));
  EXPECT_EQ(ServiceCarPage::GetFuel(), kMax - 1);
  EXPECT_EQ(ServiceCarPage::timerTime(), kInterval);
  EXPECT_NEAR(RemainOf("FuelTimer"), kInterval, 1);

  // Not enough: refused, nothing taken.
  GameNetwork::SetInteger("Fuel", 1);
  EXPECT_FALSE(ServiceCarPage::DecreaseFuel(2));
  EXPECT_EQ(ServiceCarPage::GetFuel(), 1);
  EXPECT_TRUE(ServiceCarPage::DecreaseFuel(1));
  EXPECT_FALSE(race::RaceHooks::DecreaseFuel(1));
  EXPECT_EQ(ServiceCarPage::GetFuel(), 0);
}

TEST_F(FuelTest, TheTankRefillsOneUnitPerIntervalOnTheServerClock) {
  GameNetwork::SetInteger("Fuel", 2);
  ServiceCarPage::EnableTimer();
  ASSERT_TRUE(GameNetwork::HasTimer("FuelTimer"));
  AdvanceServer(kInterval + 2);
  ASSERT_TRUE(testing_support::PumpUntil([] { return ServiceCarPage::GetFuel() == 3; }, 5));
  // The timer starts over for the next unit; one interval gives one unit, not more.
  EXPECT_NEAR(RemainOf("FuelTimer"), kInterval, 2);
  testing_support::PumpUntil([] { return false; }, 1);
  EXPECT_EQ(ServiceCarPage::GetFuel(), 3);
}

TEST_F(FuelTest, AnAbsenceIsCaughtUpAtMenuStartAndCappedAtTheMaximum) {
  struct Case {
    int away, expected;
  } cases[] = {{1900, 0 + 1 + 1900 / kInterval}, {6000, kMax}};
  for (const Case& c : cases) {
    GameNetwork::SetInteger("Fuel", 0);
    GameNetwork::RemoveTimer("FuelTimer");
    ServiceCarPage::EnableTimer();
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] {
          const auto t = Account().value("Client", nlohmann::json::object()).value("Timers", nlohmann::json::object());
          if (!t.contains("FuelTimer") || !t["FuelTimer"].value("exist", false)) return false;
          const auto at = Velmo::Core::ForceFixUtil::TryDateTimeParse(t["FuelTimer"].value("startTime", ""));
          return at && std::abs((*at - GameNetwork::GetTimer("FuelTimer")->startDateTime).TotalSeconds()) < 1.0;
        },
        10));
    // The game is closed while the server's clock runs past the timer by `away` seconds.
    backend->service().AdvanceClock(kInterval + c.away);
    Restart();
    ServiceCarPage::EnableTimer();  // the menu starts
    EXPECT_EQ(ServiceCarPage::GetFuel(), c.expected) << c.away;
    EXPECT_NEAR(RemainOf("FuelTimer"), kInterval, 2) << c.away;
  }
}

TEST_F(FuelTest, InfiniteFuelIsFreeAndADayBoughtWhileRunningIsAdded) {
  GameNetwork::EarnGems(1000);
  GameNetwork::SetInteger("Fuel", 2);
  auto* page = engine::Object::Create("Service")->AddComponent<ServiceCarPage>();
  testing_support::PumpUntil([] { return false; }, 0.1);  // the page starts
  const int64_t gems = GameNetwork::GetGems();
  page->BuyInfinityFuel();
  EXPECT_EQ(GameNetwork::GetGems(), gems - page->infinityFuelCost);
  ASSERT_TRUE(ServiceCarPage::IsInfinityFuel());
  EXPECT_EQ(ServiceCarPage::GetFuel(), kMax);
  EXPECT_TRUE(ServiceCarPage::DecreaseFuel(1));
  EXPECT_EQ(GameNetwork::GetInteger("Fuel", -1), 2);
  EXPECT_FALSE(GameNetwork::HasTimer("FuelTimer"));

  AdvanceServer(3600);
  page->BuyInfinityFuel();
  EXPECT_EQ(GameNetwork::GetGems(), gems - 2 * page->infinityFuelCost);
  EXPECT_NEAR(RemainOf("InfinityFuel"), 2 * 86400 - 3600, 2);

  // Once over, it is gone and the stored tank counts again.
  AdvanceServer(2 * 86400);
  ASSERT_TRUE(testing_support::PumpUntil([] { return !ServiceCarPage::IsInfinityFuel(); }, 5));
  EXPECT_EQ(ServiceCarPage::GetFuel(), 2);
}

TEST_F(FuelTest, GemPurchasesRaiseTheTankOrShowTheStoreWithoutSpending) {
  auto* page = engine::Object::Create("Service")->AddComponent<ServiceCarPage>();
  testing_support::PumpUntil([] { return false; }, 0.1);
  GameNetwork::SetInteger("Fuel", 1);
  const int64_t gems = GameNetwork::GetGems();  // a new account's 20
  page->RepairGold();
  EXPECT_EQ(ServiceCarPage::GetFuel(), 2);
  EXPECT_EQ(GameNetwork::GetGems(), gems - page->gemCount);

  std::vector<std::string> asked;
  garage::GarageHooks::Get().showStoreMenu = [&](ui::Page*, const std::string& which) { asked.push_back(which); };
  // Three units short at 5 gems each: exactly the 15 left.
  ASSERT_EQ(GameNetwork::GetGems(), page->gemCount * (kMax - 2));
  page->FillGold();
  EXPECT_EQ(ServiceCarPage::GetFuel(), kMax);
  EXPECT_EQ(GameNetwork::GetGems(), 0);
  EXPECT_TRUE(asked.empty());

  GameNetwork::SetInteger("Fuel", 0);
  page->RepairGold();
  EXPECT_EQ(ServiceCarPage::GetFuel(), 0);
  EXPECT_EQ(GameNetwork::GetGems(), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.back(), "ShowGems");
  // A full tank takes nothing.
  GameNetwork::EarnGems(100);
  ServiceCarPage::FillFuel();
  page->RepairGold();
  EXPECT_EQ(GameNetwork::GetGems(), 100);
}

TEST_F(FuelTest, RemindersAreReplacedByTagNeverStacked) {
  ServiceCarPage::OnAppPause(true);  // a full tank
  ServiceCarPage::OnAppPause(true);
  auto texts = Reminders();
  EXPECT_EQ(texts.size(), 4u);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "رفیق باک ماشینت پر شد"), 3);
  ServiceCarPage::OnAppPause(false);
  EXPECT_TRUE(Reminders().empty());

  GameNetwork::SetInteger("Fuel", 3);
  ServiceCarPage::OnAppPause(true);
  ServiceCarPage::OnAppPause(true);
  ASSERT_EQ(Reminders().size(), 1u);
  ServiceCarPage::OnAppPause(false);

  // Infinite fuel with 90 minutes left: the one- and half-hour notices only.
  GameNetwork::AddTimer("InfinityFuel", 90 * 60);
  ServiceCarPage::OnAppPause(true);
  texts = Reminders();
  ASSERT_EQ(texts.size(), 2u);
  for (const auto& t : texts)
    EXPECT_TRUE(t.find("1 ساعت") != std::string::npos || t.find("نیم ساعت") != std::string::npos) << t;
}

// A backend whose remote "fuelTimer" is 0: the interval keeps its default.
class FuelZeroIntervalTest : public GarageWorld {
 protected:
  void SetUp() override {
    std::ofstream(serverData.path() / "catalog.json") << R"({"Entities": [{"name": "Params", "group": "Global",
        "properties": [{"name": "fuelTimer", "type": "Int", "data": "0"}]}]})";
    GarageWorld::SetUp();
  }
};

TEST_F(FuelZeroIntervalTest, AZeroRefillIntervalKeepsTheDefault) {
  ASSERT_EQ(GameNetwork::RemoteKeyValueInt("FuelMax"), 0);  // this backend's catalogue is in use
  ServiceCarPage::timerTime() = ServiceCarPage::kDefaultTimerTime;
  GameNetwork::SetInteger("Fuel", 1);
  ServiceCarPage::EnableTimer();
  EXPECT_EQ(ServiceCarPage::timerTime(), ServiceCarPage::kDefaultTimerTime);
  EXPECT_NEAR(GameNetwork::GetTimer("FuelTimer")->RemainTime().TotalSecondes(), ServiceCarPage::kDefaultTimerTime, 2);
}

class FuelOfflineTest : public testing_support::EngineTest {};

TEST_F(FuelOfflineTest, AMissingRefillIntervalKeepsTheDefault) {
  ServiceCarPage::ReadFuelTimer();  // no remote parameters at all
  EXPECT_EQ(ServiceCarPage::timerTime(), ServiceCarPage::kDefaultTimerTime);
}

}  // namespace
