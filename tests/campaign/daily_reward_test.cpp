// The daily login reward against the local backend: the streak follows the server's days
// (the test moves the server clock), a missed day or the calendar's end starts it again, one
// claim a day, and dates stored by older builds in the device culture's form still read.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "campaign/daily_reward_page.h"
#include "core/force_fix_util.h"
#include "platform/device_clock.h"
#include "platform/notification_service.h"
#include "progression_fixture.h"

using campaign::DailyRewardPage;
using namespace progression_test;

namespace {

class DailyRewardTest : public ProgressionWorld {
 protected:
  DailyRewardPage* Page() {
    if (!page) page = engine::Object::Create("Daily")->AddComponent<DailyRewardPage>();
    return page;
  }
  int TodayIndex() {
    Page()->LoadData();
    return Page()->continuesDays;
  }
  bool ClaimToday() {
    const bool claimed = Page()->ClaimDay(TodayIndex());
    Pump(0.1);
    return claimed;
  }
  DailyRewardPage* page = nullptr;
};

TEST_F(DailyRewardTest, TheStreakWalksTheCalendarOnServerDaysAndRestartsAfterAGapOrItsEnd) {
  Page()->LoadData();
  const int days = static_cast<int>(Page()->dailyRewards.size());
  ASSERT_GE(days, 3);
  // Each row: days the server clock moves first, then today's calendar index, whether it was
  // claimed already, and whether the row claims.
  struct Row {
    int advanceDays, today;
    bool claimedBefore, claim;
  } rows[] = {
      {0, 0, false, true},   // first run: day 1
      {0, 0, true, true},    // same day: a second claim pays nothing
      {1, 1, false, true},   // the next day
      {1, 2, false, false},  // not claimed ...
      {1, 0, false, true},   // ... so a day is missed: day 1 again
      {2, 0, false, true},   // two days later: day 1 again
  };
  for (const Row& r : rows) {
    for (int d = 0; d < r.advanceDays; ++d) AdvanceToNextServerDay();
    EXPECT_EQ(TodayIndex(), r.today) << "after " << r.advanceDays;
    EXPECT_EQ(Page()->HasClaimedToday(), r.claimedBefore);
    if (!r.claim) continue;
    const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();
    const auto day = Page()->dailyRewards[static_cast<size_t>(r.today)];
    EXPECT_EQ(ClaimToday(), !r.claimedBefore);
    const int64_t paid = day.gems() ? GameNetwork::GetGems() - gems : GameNetwork::GetCoins() - coins;
    EXPECT_EQ(paid, r.claimedBefore ? 0 : day.rewardCount);
    EXPECT_TRUE(Page()->HasClaimedToday());
  }
  // Claiming every day walks to the last day; the day after it is day 1 again.
  for (int i = 1; i < days; ++i) {
    AdvanceToNextServerDay();
    ASSERT_EQ(TodayIndex(), i);
    ASSERT_TRUE(ClaimToday());
  }
  Page()->LoadData();
  EXPECT_TRUE(Page()->dailyRewards[0].showTommorow);  // the last day claimed today
  AdvanceToNextServerDay();
  EXPECT_EQ(TodayIndex(), 0);
  EXPECT_FALSE(Page()->ClaimDay(1));  // a future day
  EXPECT_FALSE(Page()->Tommorow(2));
}

TEST_F(DailyRewardTest, AClaimShowsTomorrowAndSurvivesARestart) {
  ASSERT_TRUE(ClaimToday());
  Page()->LoadData();
  EXPECT_TRUE(Page()->dailyRewards[0].claimed);
  EXPECT_TRUE(Page()->dailyRewards[1].showTommorow);
  EXPECT_TRUE(Page()->Tommorow(1));
  // The device's clock two days ahead changes nothing: the day is the server's.
  platform::DeviceClock::Set(platform::DeviceClock::NowUnixMilliseconds() + 2 * 86400000LL);
  EXPECT_TRUE(Page()->HasClaimedToday());
  EXPECT_EQ(TodayIndex(), 0);
  platform::DeviceClock::Reset();
  Restart();
  page = nullptr;
  EXPECT_TRUE(campaign::HasClaimedDailyRewardToday());
  // A new page with today claimed schedules tomorrow's four reminders.
  Page();
  // At 11, 14, 20 and 23 o'clock of the next server day.
  const auto now = GameNetwork::GetServerDateTime();
  const int64_t deviceNow = platform::DeviceClock::NowUnixMilliseconds();
  std::vector<double> hours;
  for (const auto& n : platform::NotificationService::Scheduled())
    if (n.text == "بیا تو بازی و جایزه امروزت رو دریافت کن")
      hours.push_back(std::round(((n.fireTime - deviceNow) / 1000.0 + (now - now.Date()).TotalSeconds()) / 360.0) / 10);
  EXPECT_EQ(hours, (std::vector<double>{24 + 11, 24 + 14, 24 + 20, 24 + 23}));
}

TEST_F(DailyRewardTest, DatesAreWrittenInOneFormAndOlderCultureFormsStillRead) {
  ASSERT_TRUE(ClaimToday());
  const std::string stored = GameNetwork::GetString("lastClaimDate", "");
  EXPECT_EQ(stored.size(), 19u) << stored;  // yyyy-MM-dd HH:mm:ss
  // Yesterday's claim of day 3 as an older build wrote it.
  const auto yesterday = GameNetwork::GetServerDateTime().Date().AddDays(-1);
  GameNetwork::SetString("lastClaimDate", Velmo::Core::ForceFixUtil::DateTimeToString(yesterday));
  GameNetwork::SetInteger("continuesDays", 2);
  EXPECT_EQ(TodayIndex(), 3);
  // Unreadable text counts as never claimed.
  GameNetwork::SetString("lastClaimDate", "not a date");
  EXPECT_EQ(TodayIndex(), 0);
  EXPECT_FALSE(Page()->HasClaimedToday());
}

}  // namespace
