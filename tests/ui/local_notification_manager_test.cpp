/*
 * Exercises LocalNotificationManager against a simulated device clock and notification service.
 * The manager stores the id of a scheduled reminder in PlayerPrefs under its tag, so that a later
 * add or remove can cancel it, even in another run. The tests pin the clock to kNow to check fire
 * times to the millisecond, then run engine frames to move due reminders from Scheduled to
 * Displayed.
 */
#include "ui/local_notification_manager.h"

#include <gtest/gtest.h>

#include "core/flex_data.h"
#include "engine/prefs.h"
#include "network/online_timer.h"
#include "platform/device_clock.h"
#include "platform/notification_service.h"
#include "platform_ui_support.h"
#include "test_support.h"

using namespace ui;
using platform::NotificationService;
using platform_ui_test::Seconds;

namespace {

constexpr int64_t kNow = 1'773'140'400'000;  // 2026-03-10 11:00 UTC

// The facade's online timer as the manager sees it: its stored key and remaining time.
struct UpgradeTimer {
  // AddTimer and RemoveTimer also accept this plain struct, so a test can set the remaining time
  // directly instead of running an online timer.
  std::string key;
  Velmo::Core::CTime remain;
  Velmo::Core::CTime RemainTime() const { return remain; }
};

class LocalNotificationManagerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    platform::DeviceClock::Set(kNow);
  }
  static std::vector<std::string> ScheduledTitles() {
    std::vector<std::string> titles;
    for (const auto& n : NotificationService::Scheduled()) titles.push_back(n.title);
    return titles;
  }
  // A new run of the app on the same device.
  static void Restart(int64_t deviceTime) {
    // The order matters: the folder is read before the reset and put back before Reload, so that
    // the preferences come from the files of the run that ended. The clock is set last, as the new
    // run's device time.
    const std::string folder = engine::Application::persistentDataPath();
    engine::Runtime::Reset();
    engine::Application::SetPersistentDataPath(folder);
    engine::PlayerPrefs::Reload();
    platform::DeviceClock::Set(deviceTime);
  }
};

TEST_F(LocalNotificationManagerTest, TheFirstUseOfARunRegistersTheChannelAndClearsTheTray) {
  // Leaves the device as an earlier run might: a channel with other settings and a reminder
  // already one second overdue, which the next frame displays.
  NotificationService::RegisterChannel({"DefaultChannel", "x", "", 3});
  NotificationService::Schedule("DefaultChannel", "yesterday", "", kNow - 1000);
  engine::Loop::Frame(platform_ui_test::kFrame);
  ASSERT_EQ(NotificationService::Displayed().size(), 1u);

  EXPECT_FALSE(LocalNotificationManager::inited());
  LocalNotificationManager::RemoveLocalNotif("FUEL");  // any operation starts it
  EXPECT_TRUE(LocalNotificationManager::inited());
  EXPECT_TRUE(NotificationService::Displayed().empty());
  // The channel had been registered as "x" with importance 3, so these values show that the first
  // use overwrites it.
  const auto channel = NotificationService::GetChannel("DefaultChannel");
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->name, "Default Channel");
  EXPECT_EQ(channel->description, "Generic notifications");
  EXPECT_EQ(channel->importance, 4);

  NotificationService::Schedule("DefaultChannel", "later today", "", kNow);
  engine::Loop::Frame(platform_ui_test::kFrame);
  LocalNotificationManager::RemoveLocalNotif("FUEL");
  EXPECT_EQ(NotificationService::Displayed().size(), 1u);  // only once per run
}

TEST_F(LocalNotificationManagerTest, RemindersUnderATagReplaceAndNeverStack) {
  for (const char* tag : {"FUEL24", "INFINITFUEL0.5", "Retention2D", "FirstDisount12HLeft", "DailyToday"}) {
    SCOPED_TRACE(tag);
    // An add under a used tag cancels the notification whose id is stored there, then stores its
    // own. Here "first" gets one id, "second" a new one, and only "second" stays scheduled.
    // NotifCode holds the latest id given out.
    LocalNotificationManager::AddLocalNotif(3600, "first", "a", tag);
    const int first = engine::PlayerPrefs::GetInt(tag, -1);
    LocalNotificationManager::AddLocalNotif(7200, "second", "b", tag);
    const int second = engine::PlayerPrefs::GetInt(tag, -1);
    EXPECT_NE(first, second);
    EXPECT_EQ(ScheduledTitles(), std::vector<std::string>{"second"});
    EXPECT_EQ(engine::PlayerPrefs::GetInt("NotifCode"), second);
    EXPECT_EQ(LocalNotificationManager::notifCode(), second);

    LocalNotificationManager::RemoveLocalNotif(tag);
    EXPECT_TRUE(NotificationService::Scheduled().empty());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(tag, -1), second);  // the id stays stored
  }
  // A tag without a stored id is simply ignored, and no key is created for it.
  LocalNotificationManager::RemoveLocalNotif("NeverScheduled");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("NeverScheduled"));
}

TEST_F(LocalNotificationManagerTest, TheDelayAndTextsReachThePhone) {
  LocalNotificationManager::AddLocalNotif(90, "باک پر شد", "سوخت آماده است", "FUEL");
  const auto scheduled = NotificationService::Scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  // The delay is in seconds and the fire time in milliseconds: 90 s becomes 90,000 ms after the
  // device time.
  EXPECT_EQ(scheduled[0].fireTime, kNow + 90'000);
  EXPECT_EQ(scheduled[0].channelId, "DefaultChannel");
  EXPECT_EQ(scheduled[0].text, "سوخت آماده است");
  // The first wait ends half a second before the reminder is due; the second carries the clock to
  // 90.5 s, just past it.
  Seconds(89.5);
  EXPECT_TRUE(NotificationService::Displayed().empty());
  Seconds(1.0);
  ASSERT_EQ(NotificationService::Displayed().size(), 1u);
  EXPECT_EQ(NotificationService::Displayed()[0].title, "باک پر شد");
}

TEST_F(LocalNotificationManagerTest, TheScheduleSurvivesARestart) {
  LocalNotificationManager::AddLocalNotif(2 * 86400, "2 days", "", "Retention2D");
  LocalNotificationManager::AddLocalNotif(4 * 86400, "4 days", "", "Retention4D");
  LocalNotificationManager::AddLocalNotif(600, "soon", "", "FUEL");

  Restart(kNow + 3600 * 1000);  // an hour later: the fuel reminder fired while the game was closed
  // The frame lets the service catch up: the reminder set for 600 s is overdue after 3,600 s and
  // is displayed, while those for two and four days stay scheduled. The tray must be read before
  // the manager is used, because its first use in a run clears it.
  engine::Loop::Frame(platform_ui_test::kFrame);
  EXPECT_EQ(ScheduledTitles(), (std::vector<std::string>{"2 days", "4 days"}));
  EXPECT_EQ(NotificationService::Displayed().size(), 1u);

  LocalNotificationManager::RemoveLocalNotif("Retention2D");  // cancelled by the tag stored last run
  EXPECT_EQ(ScheduledTitles(), std::vector<std::string>{"4 days"});
  EXPECT_TRUE(NotificationService::Displayed().empty());  // this run's first use cleared the tray
  // The id stored under Retention4D in the earlier run still works, so the new reminder replaces
  // the old one instead of standing beside it.
  LocalNotificationManager::AddLocalNotif(4 * 86400, "4 days again", "", "Retention4D");
  EXPECT_EQ(ScheduledTitles(), std::vector<std::string>{"4 days again"});
}

TEST_F(LocalNotificationManagerTest, DatesInThePastScheduleNothingAndZeroDelaysFireAtOnce) {
  using Velmo::Core::DateTime;
  const DateTime now = DateTime::FromUnixTimeMilliseconds(kNow);
  // Show takes only times after the present. Five minutes ago and exactly now both give -1 and
  // schedule nothing, whereas a scheduled reminder returns an id above 0.
  EXPECT_EQ(LocalNotificationManager::Show(now.AddMinutes(-5), "late", ""), -1);
  EXPECT_EQ(LocalNotificationManager::Show(now, "now", ""), -1);
  EXPECT_TRUE(log->Contains("in the past"));
  EXPECT_TRUE(NotificationService::Scheduled().empty());

  // A local time is accepted too: it is converted back, so two hours ahead is kNow plus 7,200,000
  // ms in any time zone.
  const int ahead = LocalNotificationManager::Show(now.AddHours(2).ToLocalTime(), "two hours", "");
  ASSERT_GT(ahead, 0);
  EXPECT_EQ(NotificationService::Scheduled()[0].fireTime, kNow + 7'200'000);

  // Unlike Show, AddLocalNotif does not refuse a delay of zero or less; both reminders are
  // displayed with the next frame.
  LocalNotificationManager::AddLocalNotif(0, "zero", "", "DailyToday");
  LocalNotificationManager::AddLocalNotif(-30, "negative", "", "FUEL");
  engine::Loop::Frame(platform_ui_test::kFrame);
  EXPECT_EQ(NotificationService::Displayed().size(), 2u);
  EXPECT_EQ(ScheduledTitles(), std::vector<std::string>{"two hours"});
}

TEST_F(LocalNotificationManagerTest, UpgradeDeliveriesAreRemindedUnderTheirTimerKey) {
  // The remaining time is one hour and thirty minutes, which is 5,400 s, so the reminder is due
  // 5,400,000 ms after kNow.
  const UpgradeTimer timer{"UpgradeTimer_Samand_engine_2", Velmo::Core::CTime(0, 1, 30, 0)};
  LocalNotificationManager::AddTimer(timer);
  auto scheduled = NotificationService::Scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].title, "دریافت ارتقا");
  EXPECT_EQ(scheduled[0].text, LocalNotificationManager::GetUpgradeMessage(timer.key));
  EXPECT_EQ(scheduled[0].fireTime, kNow + 5'400'000);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(timer.key, -1), scheduled[0].id);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("NotifCode"), scheduled[0].id);

  // The same key with ten minutes left moves the reminder to 600,000 ms after kNow, as the timer
  // key serves as the tag.
  LocalNotificationManager::AddTimer(UpgradeTimer{timer.key, Velmo::Core::CTime(0, 0, 10, 0)});
  scheduled = NotificationService::Scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].fireTime, kNow + 600'000);

  LocalNotificationManager::RemoveTimer(timer);
  EXPECT_TRUE(NotificationService::Scheduled().empty());
  LocalNotificationManager::RemoveTimer(std::string("UpgradeTimer_Pride_body_0"));  // none stored
}

TEST_F(LocalNotificationManagerTest, TheFacadesOnlineTimerServesAsTheUpgradeTimer) {
  auto doc = Velmo::Data::FlexData::New();
  Velmo::Core::DateTime serverNow(2026, 3, 10, 11, 0, 0, Velmo::Core::DateTimeKind::Utc);
  // Both lambdas capture by reference, so doc and serverNow must outlive the list. Changing
  // serverNow is what makes the timer run down.
  auto timers = Zandrel::OnlineTimerList::Make([&] { return doc; }, [&] { return serverNow; });
  const auto timer = timers->Add("UpgradeTimer/Samand/engine/2", 3600);
  serverNow = serverNow.AddMinutes(20);
  LocalNotificationManager::AddTimer(*timer);
  const auto scheduled = NotificationService::Scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  // Of the 3,600 s, twenty minutes have passed on the server clock, leaving 2,400 s. They are
  // counted from the device clock, which has not moved, so the two clocks need not agree.
  EXPECT_EQ(scheduled[0].fireTime, kNow + 2400 * 1000);
  EXPECT_EQ(scheduled[0].text, "ارتقای سطح 3 برای  موتور  ماشین Samand  رسید ");
  // The timer was added with slashes in its name, but the reminder is stored under the form with
  // underscores.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("UpgradeTimer_Samand_engine_2", -1), scheduled[0].id);
  LocalNotificationManager::RemoveTimer(*timer);
  EXPECT_TRUE(NotificationService::Scheduled().empty());
}

// The level shown is the index in the key plus one, so engine_2 gives 3 and body_9 gives 10.
// Underscores and slashes both separate the parts. An unknown part such as spoiler is left out of
// the text, a missing index leaves the number blank, and an index that is no number, such as x, is
// shown as it stands.
TEST_F(LocalNotificationManagerTest, UpgradeMessages) {
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"UpgradeTimer_Samand_engine_2", "ارتقای سطح 3 برای  موتور  ماشین Samand  رسید "},
      {"UpgradeTimer_Pride_gearbox_0", "ارتقای سطح 1 برای  جعبه دنده  ماشین Pride  رسید "},
      {"UpgradeTimer_Peykan_wheels_4", "ارتقای سطح 5 برای  لاستیک  ماشین Peykan  رسید "},
      {"UpgradeTimer/Tiba/nitros/1", "ارتقای سطح 2 برای  نیترو  ماشین Tiba  رسید "},
      {"UpgradeTimer_Dena_body_9", "ارتقای سطح 10 برای  بدنه  ماشین Dena  رسید "},
      {"UpgradeTimer_Dena_spoiler_1", "ارتقای سطح 2 برای  ماشین Dena  رسید "},
      {"UpgradeTimer_Dena", "ارتقای سطح  برای  ماشین Dena  رسید "},
      {"UpgradeTimer_Dena_engine_x", "ارتقای سطح x برای  موتور  ماشین Dena  رسید "},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalNotificationManager::GetUpgradeMessage(c.key), c.text) << c.key;
  // The two log lines come from the key that ends after the car and from the one whose index is x.
  EXPECT_EQ(log->Count("without an item index"), 2u);
}

}  // namespace
