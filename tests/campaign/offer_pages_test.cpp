// The pages around the store against the local backend: the first-buy reminders, the seasonal
// gift paid once, the one-time free offers, and the not-enough page outside the region.
#include <gtest/gtest.h>

#include <cmath>

#include "campaign/offer_pages.h"
#include "campaign/owned_cars.h"
#include "campaign/pref_dates.h"
#include "campaign/store_menu.h"
#include "platform/device_clock.h"
#include "platform/notification_service.h"
#include "progression_fixture.h"

using namespace progression_test;

namespace {

// Exercises the offer pages without the menu scene: the tests put a page component on a bare
// object, or call the reminder scheduler directly, and then read the balances, cars or scheduled
// notifications. Payments are checked against balances read just before, so the starting amounts
// don't matter. The once-only rules are checked by repeating the call, and for the gift also after
// Restart(), where a newly made page must still refuse.
class OfferPagesTest : public ProgressionWorld {};

TEST_F(OfferPagesTest, FirstBuyRemindersAreThoseShorterThanTheTimeLeft) {
  // The window closes in 53 hours. The expected 5, 29, 41 and 50 are the times 48, 24, 12 and 3
  // hours before that end.
  const auto end = GameNetwork::GetServerDateTime().AddHours(2 * 24 + 5);
  GameNetwork::SetString("FirstBuyDiscountEndDateTime", campaign::WritePrefDate(end));
  campaign::ShowDiscountMenu::ScheduleFirstBuyReminders();
  std::vector<double> hours;
  const auto now = platform::DeviceClock::NowUnixMilliseconds();
  // Fire times are in milliseconds, and rounding to whole hours absorbs the moments that pass
  // between setting the end and reading the clock.
  for (const auto& n : platform::NotificationService::Scheduled())
    if (n.title == "نخری از دستت رفته ها") hours.push_back(std::round((n.fireTime - now) / 3600000.0));
  std::sort(hours.begin(), hours.end());
  EXPECT_EQ(hours, (std::vector<double>{5, 29, 41, 50}));
  // Once a pack is bought there is no window and no reminder.
  GameNetwork::SetBoolean("UserBoughtGem", true);
  // This second call must also remove the four reminders scheduled above, since the count below
  // takes in all that are still scheduled.
  campaign::ShowDiscountMenu::ScheduleFirstBuyReminders();
  int left = 0;
  for (const auto& n : platform::NotificationService::Scheduled()) left += n.title == "نخری از دستت رفته ها";
  EXPECT_EQ(left, 0);
}

TEST_F(OfferPagesTest, TheSeasonalGiftPaysOnceAndAnOwnedCarOnlyItsCoinsAndGems) {
  auto* page = engine::Object::Create("Noruz")->AddComponent<campaign::NoruzBundleMenu>();
  // With a gift of zero coins, the checks that it pays only once would prove nothing.
  ASSERT_GT(page->coinCount, 0);
  // The car is owned before the claim, so the number of cars must stay the same while coins and
  // gems are still paid.
  campaign::GiveCar("tondar");
  const size_t cars = GameNetwork::GetPublicObjectsByTag("CAR").size();
  const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();
  EXPECT_TRUE(page->Claim());
  EXPECT_EQ(GameNetwork::GetPublicObjectsByTag("CAR").size(), cars);
  EXPECT_EQ(GameNetwork::GetCoins(), coins + page->coinCount);
  EXPECT_EQ(GameNetwork::GetGems(), gems + page->gemCount);
  EXPECT_FALSE(page->Claim());
  Restart();
  page = engine::Object::Create("Noruz")->AddComponent<campaign::NoruzBundleMenu>();
  EXPECT_FALSE(page->Claim());
  EXPECT_EQ(GameNetwork::GetCoins(), coins + page->coinCount);
}

TEST_F(OfferPagesTest, OneTimeFreeOffersPayOnceEach) {
  auto* store = engine::Object::Create("Store")->AddComponent<campaign::StoreMenu>();
  struct Row {
    const char* link;
    campaign::StoreMenu::CostType type;
    int count;
  } rows[] = {{"instagram", campaign::StoreMenu::CostType::gem, 2},
              {"tg", campaign::StoreMenu::CostType::gem, 2},
              {"2kan", campaign::StoreMenu::CostType::coin, 2000}};
  for (const Row& r : rows) {
    const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();
    store->LauchFreeCoinsURL(r.link, r.type, r.count);
    // Follows with no frame in between, so the offer must hold off a repeat even before the first
    // payment has arrived.
    store->LauchFreeCoinsURL(r.link, r.type, r.count);  // a second tap
    Pump(1.5);
    // Adding both balances lets one check serve gem and coin rows: 2 for "tg", 2000 for "2kan".
    EXPECT_EQ(GameNetwork::GetCoins() + GameNetwork::GetGems() - coins - gems, r.count) << r.link;
  }
  store->ShowFreeCoins();
  for (const auto& row : store->rows)
    if (row.freeLink != "DAILYPRIZE" && row.freeLink != "VIDEO") {
      EXPECT_TRUE(row.locked) << row.freeLink;
    }
}

TEST_F(OfferPagesTest, TheNotEnoughPageOutsideTheRegionClosesWithoutTheStore) {
  // The store exists here so that its staying hidden means something.
  auto* store = engine::Object::Create("Store")->AddComponent<campaign::StoreMenu>();
  auto* back = engine::Object::Create("Back")->AddComponent<ui::Page>();
  auto* page = engine::Object::Create("NotEnough")->AddComponent<campaign::NotEnoughPage>();
  page->ShowPage(back, "ShowGems");
  EXPECT_EQ(page->titleTxt, "تعداد الماس های شما کافی نیست");
  page->ShowStore();
  // Gives the page time to close, and a store opened late time to show itself.
  Pump(0.1);
  EXPECT_FALSE(page->visible);
  EXPECT_FALSE(store->visible);
}

}  // namespace
