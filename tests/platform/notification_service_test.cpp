/*
 * Tests the local notification service with device time under test control, scheduling against a
 * fixed noon and then running frames or moving the clock. Two lists show the outcome: what is
 * still scheduled and what is in the tray. A due notification passes from the first to the second
 * during a frame, which also raises OnDisplayed. Two cases drop the engine's state partway to see
 * what the service makes of its file afterwards.
 */
#include "platform/notification_service.h"

#include <gtest/gtest.h>

#include "platform/device_clock.h"
#include "platform_test_support.h"
#include "test_support.h"

using platform::DeviceClock;
using platform::LocalNotification;
using platform::NotificationService;
using platform_test::Seconds;

namespace {

// In milliseconds, so kNoon + 3000 is three seconds past noon and kNoon + 86'400'000 is the same
// time next day.
constexpr int64_t kNoon = 1'767'268'800'000;  // 2026-01-01 12:00 UTC

class NotificationServiceTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    DeviceClock::Set(kNoon);
    // Schedule answers -1 for a channel it does not know, so this one has to exist before a test
    // body runs.
    NotificationService::RegisterChannel({"DefaultChannel", "Default Channel", "Generic notifications", 4});
  }
  std::vector<int> Ids(const std::vector<LocalNotification>& list) {
    std::vector<int> ids;
    for (const auto& n : list) ids.push_back(n.id);
    return ids;
  }
};

TEST_F(NotificationServiceTest, DueNotificationsMoveToTheTrayInTimeOrder) {
  std::vector<std::string> shown;
  NotificationService::OnDisplayed().Subscribe([&](const LocalNotification& n) { shown.push_back(n.title); });
  const int later = NotificationService::Schedule("DefaultChannel", "later", "b", kNoon + 3000);
  const int sooner = NotificationService::Schedule("DefaultChannel", "sooner", "a", kNoon + 1000);
  // Listed by fire time, not by order of creation: `later` was scheduled first but comes second.
  EXPECT_EQ(Ids(NotificationService::Scheduled()), (std::vector<int>{sooner, later}));

  // The runs add up to 0.9 s, 1.1 s and 3.1 s, which brackets the first fire time at 1 s and
  // passes the second at 3 s.
  Seconds(0.9);
  EXPECT_TRUE(shown.empty());
  Seconds(0.2);
  EXPECT_EQ(shown, std::vector<std::string>{"sooner"});
  Seconds(2.0);
  EXPECT_EQ(shown, (std::vector<std::string>{"sooner", "later"}));
  EXPECT_TRUE(NotificationService::Scheduled().empty());
  EXPECT_EQ(Ids(NotificationService::Displayed()), (std::vector<int>{sooner, later}));

  NotificationService::CancelAllDisplayed();
  EXPECT_TRUE(NotificationService::Displayed().empty());
}

TEST_F(NotificationServiceTest, PastFireTimesShowAtTheNextFrameAndUnknownChannelsRefuse) {
  int shown = 0;
  NotificationService::OnDisplayed().Subscribe([&](const LocalNotification&) { ++shown; });
  NotificationService::Schedule("DefaultChannel", "late", "t", kNoon - 60'000);
  EXPECT_EQ(shown, 0);  // never inside the call
  engine::Loop::Frame(platform_test::kFrame);
  EXPECT_EQ(shown, 1);

  EXPECT_EQ(NotificationService::Schedule("NoSuchChannel", "x", "y", kNoon + 1000), -1);
  EXPECT_TRUE(log->Contains("NoSuchChannel"));
  EXPECT_TRUE(NotificationService::Scheduled().empty());
}

TEST_F(NotificationServiceTest, CancelledNotificationsNeverShow) {
  const int a = NotificationService::Schedule("DefaultChannel", "a", "", kNoon + 1000);
  const int b = NotificationService::Schedule("DefaultChannel", "b", "", kNoon + 1000);
  NotificationService::Cancel(a);
  NotificationService::Cancel(12345);  // unknown: nothing
  Seconds(2.0);
  EXPECT_EQ(Ids(NotificationService::Displayed()), std::vector<int>{b});
  // Cancel works on both lists: `a` was removed while still waiting, `b` is taken out of the tray
  // after it was shown.
  NotificationService::Cancel(b);
  EXPECT_TRUE(NotificationService::Displayed().empty());
}

TEST_F(NotificationServiceTest, TheScheduleOutlivesARestartAndFiresWhileTheAppIsClosed) {
  const int soon = NotificationService::Schedule("DefaultChannel", "soon", "while closed", kNoon + 60'000);
  const int tomorrow = NotificationService::Schedule("DefaultChannel", "tomorrow", "t", kNoon + 86'400'000);

  platform_test::Restart();
  // An hour is past the one minute of `soon` but short of the 24 hours of `tomorrow`, so one frame
  // must show only the first.
  DeviceClock::Set(kNoon + 3'600'000);  // the app opens an hour later
  // The channel is not registered again after the restart, so it has to come from stored data.
  ASSERT_TRUE(NotificationService::GetChannel("DefaultChannel"));
  EXPECT_EQ(NotificationService::GetChannel("DefaultChannel")->importance, 4);
  engine::Loop::Frame(platform_test::kFrame);
  EXPECT_EQ(Ids(NotificationService::Displayed()), std::vector<int>{soon});
  EXPECT_EQ(Ids(NotificationService::Scheduled()), std::vector<int>{tomorrow});
  const int next = NotificationService::Schedule("DefaultChannel", "new", "", kNoon + 7'200'000);
  EXPECT_GT(next, tomorrow);  // ids are never reused
}

TEST_F(NotificationServiceTest, AnUnreadableScheduleIsKeptAsideAndTheServiceStartsAfresh) {
  NotificationService::Schedule("DefaultChannel", "a", "", kNoon + 1000);
  // Resetting before the broken text is written leaves no loaded state, so the Scheduled call
  // below has to read the file.
  engine::Runtime::Reset();
  platform_test::WriteText(platform_test::DataFile(NotificationService::kFile), "{ broken");
  EXPECT_TRUE(NotificationService::Scheduled().empty());
  EXPECT_TRUE(log->Contains("Unreadable"));
  EXPECT_TRUE(std::filesystem::exists(platform_test::DataFile(std::string(NotificationService::kFile) + ".bad")));
  NotificationService::RegisterChannel({"DefaultChannel", "Default Channel", "", 4});
  EXPECT_GT(NotificationService::Schedule("DefaultChannel", "b", "", kNoon + 1000), 0);
}

}  // namespace
