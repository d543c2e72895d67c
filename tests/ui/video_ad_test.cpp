#include "ui/video_ad.h"

#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "platform/ad_network.h"
#include "platform/device_clock.h"
#include "platform_ui_support.h"
#include "test_support.h"

using namespace ui;
using platform::AdNetwork;
using platform_ui_test::Seconds;

namespace {

// 2026-03-10 11:00 UTC: day 69 of the year on devices from UTC-11 to UTC+12.
constexpr int64_t kMorning = 1'773'140'400'000;

// A screen that offers a rewarded video the usual way (as the fuel page does): the button shows
// once a video is ready, and the reward is granted in the played callback.
struct RewardScreen {
  bool buttonShown = false;
  int fuel = 0;
  int cancelled = 0;

  void Open() {
    buttonShown = false;
    if (!VideoAd::CanShow()) return;
    VideoAd::RequestAd("MainZone");
    VideoAd::SetOnAdReady([this] { buttonShown = true; });
  }
  void TapVideoButton() {
    VideoAd::ShowAd("MainZone");
    VideoAd::SetOnAdPlayed([this] { ++fuel; });
    VideoAd::SetOnAdCancelled([this] { ++cancelled; });
    buttonShown = false;
  }
};

class VideoAdTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    facade.Install();
    platform::DeviceClock::Set(kMorning);
    auto& b = AdNetwork::behaviour();
    b.initDelay = 0.05;
    b.loadDelay = 0.5;
    b.openDelay = 0.1;
    b.watchSeconds = 1.0;
    VideoAd::loadingFirstDelay() = 20.0f;  // out of the way unless a test wants the cycle
    VideoAd::loadingPeriod() = 4.0f;
    VideoAd::requestTimeout() = 3.0f;
    manager = engine::Object::Create("VideoAd")->AddComponent<VideoAd>();
    Seconds(0.1);
  }
  // Opens the screen and waits for its button.
  void OpenUntilReady(RewardScreen& screen) {
    screen.Open();
    Seconds(0.6);
    ASSERT_TRUE(screen.buttonShown);
  }

  platform_ui_test::FakeFacade facade;
  VideoAd* manager = nullptr;
};

TEST_F(VideoAdTest, APlayedVideoIsRewardedOnceByTheAskingScreen) {
  ASSERT_TRUE(AdNetwork::initialized());
  EXPECT_TRUE(log->Contains(std::string(AdNetwork::kName) + " Initialized Successfully."));
  EXPECT_TRUE(AdNetwork::consent());

  RewardScreen screen;
  screen.Open();
  EXPECT_TRUE(VideoAd::IsLoadingVideo());
  EXPECT_FALSE(screen.buttonShown);
  Seconds(0.6);
  ASSERT_TRUE(screen.buttonShown);
  EXPECT_TRUE(VideoAd::IsReady("MainZone"));
  EXPECT_FALSE(VideoAd::ResponseId().empty());

  screen.TapVideoButton();
  Seconds(0.2);
  EXPECT_TRUE(log->Contains("onOpenAd " + VideoAd::ZONE_ID()));
  EXPECT_FALSE(VideoAd::IsReadyVideo());
  EXPECT_EQ(screen.fuel, 0);
  Seconds(1.0);  // watched, then closed by the viewer
  EXPECT_EQ(screen.fuel, 1);
  EXPECT_EQ(screen.cancelled, 1);  // the close after the reward is reported too
  EXPECT_TRUE(log->Contains("onReward " + VideoAd::ZONE_ID()));
  EXPECT_TRUE(log->Contains("onCloseAd " + VideoAd::ZONE_ID()));
  EXPECT_EQ(facade.ints["Video.Count"], 1);

  screen.TapVideoButton();  // the same video cannot pay twice
  Seconds(2.0);
  EXPECT_EQ(screen.fuel, 1);
  EXPECT_EQ(screen.cancelled, 2);
}

TEST_F(VideoAdTest, AClosedOrFailedVideoCancelsAndGrantsNothing) {
  struct Case {
    const char* name;
    AdNetwork::ShowAnswer show;
    bool cueError;
  };
  for (const Case& c : {Case{"closed early", AdNetwork::ShowAnswer::Close, false},
                        Case{"failed to open", AdNetwork::ShowAnswer::Error, false},
                        Case{"failed while playing", AdNetwork::ShowAnswer::Manual, true}}) {
    SCOPED_TRACE(c.name);
    AdNetwork::behaviour().show = c.show;
    RewardScreen screen;
    OpenUntilReady(screen);
    screen.TapVideoButton();
    Seconds(1.5);
    if (c.cueError) {
      EXPECT_EQ(screen.cancelled, 0);
      ASSERT_TRUE(AdNetwork::CueError("stream lost"));
    }
    EXPECT_EQ(screen.fuel, 0);
    EXPECT_EQ(screen.cancelled, 1);
    EXPECT_FALSE(VideoAd::IsReadyVideo());
    EXPECT_FALSE(VideoAd::IsLoadingVideo());
  }
  EXPECT_EQ(facade.ints["Video.Count"], 0);
}

TEST_F(VideoAdTest, AFailedLoadCancelsAndTheCycleTriesAgain) {
  AdNetwork::behaviour().load = AdNetwork::LoadAnswer::Error;
  RewardScreen screen;
  screen.Open();
  VideoAd::SetOnAdCancelled([&] { ++screen.cancelled; });
  Seconds(0.6);
  EXPECT_EQ(screen.cancelled, 1);
  EXPECT_FALSE(screen.buttonShown);
  EXPECT_TRUE(log->Contains("Error No ad to show"));

  AdNetwork::behaviour().load = AdNetwork::LoadAnswer::Fill;
  Seconds(20.0);  // the first LoadingAds, which finds no video and asks for one
  EXPECT_TRUE(screen.buttonShown);
}

TEST_F(VideoAdTest, ANetworkThatNeverAnswersIsGivenUpAndTheGameGoesOn) {
  AdNetwork::behaviour().load = AdNetwork::LoadAnswer::Silent;
  RewardScreen screen;
  screen.Open();
  VideoAd::SetOnAdCancelled([&] { ++screen.cancelled; });
  Seconds(2.9);
  EXPECT_TRUE(VideoAd::IsLoadingVideo());
  EXPECT_EQ(screen.cancelled, 0);
  Seconds(0.2);
  EXPECT_FALSE(VideoAd::IsLoadingVideo());
  EXPECT_EQ(screen.cancelled, 1);
  EXPECT_TRUE(log->Contains("Ads request got no answer"));

  // Later requests are made again, and a ready video still arrives once the network answers.
  AdNetwork::behaviour().load = AdNetwork::LoadAnswer::Fill;
  screen.Open();
  Seconds(0.6);
  EXPECT_TRUE(screen.buttonShown);
  Seconds(5.0);
  EXPECT_EQ(screen.cancelled, 1);  // the given-up request does not fire again
}

TEST_F(VideoAdTest, ARequestUnderWayTakesOnlyTheNewZoneName) {
  VideoAd::RequestAd("MainZone");
  VideoAd::RequestAd("Win2XPrize");
  ASSERT_TRUE(manager->lastRequestedVideoZone);
  EXPECT_EQ(manager->lastRequestedVideoZone->zoneName, "Win2XPrize");
  VideoAd::RequestAd("NoSuchZone");
  EXPECT_FALSE(manager->lastRequestedVideoZone);
  EXPECT_EQ(AdNetwork::record().rewardedRequests.size(), 1u);
  EXPECT_EQ(AdNetwork::record().rewardedRequests[0], VideoAd::ZONE_ID());

  Seconds(0.6);
  int ready = 0;
  VideoAd::SetOnAdReady([&] { ++ready; });  // a loaded video answers at once
  EXPECT_EQ(ready, 1);
  VideoAd::RequestAd("MainZone");  // asked again while loaded: the newest response wins
  const std::string first = VideoAd::ResponseId();
  Seconds(0.6);
  EXPECT_EQ(ready, 2);
  EXPECT_NE(VideoAd::ResponseId(), first);
}

TEST_F(VideoAdTest, TheDailyLimitFromTheRemoteParameterHolds) {
  EXPECT_TRUE(VideoAd::CanShow());  // 0 allowed, none counted: 0 >= 0
  EXPECT_EQ(facade.ints["Video.DayOfYear"], 69);

  facade.remote["DailyVideoCount"] = 1.9;  // the whole part counts
  for (int played = 1; played <= 2; ++played) {
    RewardScreen screen;
    OpenUntilReady(screen);
    screen.TapVideoButton();
    Seconds(1.5);
    EXPECT_EQ(screen.fuel, 1);
    EXPECT_EQ(facade.ints["Video.Count"], played);
  }
  EXPECT_FALSE(VideoAd::CanShow());
  RewardScreen refused;
  refused.Open();
  Seconds(1.0);
  EXPECT_FALSE(refused.buttonShown);

  facade.serverNow = facade.serverNow.AddDays(1);  // a new server day clears the count
  EXPECT_TRUE(VideoAd::CanShow());
  EXPECT_EQ(facade.ints["Video.Count"], 0);
  EXPECT_EQ(facade.ints["Video.DayOfYear"], 70);
}

TEST_F(VideoAdTest, ZoneTimersAndDeviceDayCounters) {
  facade.remote["TimerTime.NextVideo.MainZone"] = 15;
  VideoAd::IncreaseVideoShowTime("MainZone");
  EXPECT_EQ(facade.timers["NextVideo.MainZone"], 900);
  facade.remote["TimerTime.NextVideo.MainZone"] = 5;
  VideoAd::IncreaseVideoShowTime("MainZone");
  EXPECT_EQ(facade.timers["NextVideo.MainZone"], 300);

  EXPECT_EQ(engine::PlayerPrefs::GetInt("LastDay"), 69);
  engine::PlayerPrefs::SetInt("MainZone", 4);
  platform::DeviceClock::Set(kMorning + 86'400'000);
  manager->ManageVideoAd();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("MainZone", -1), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("LastDay"), 70);
}

TEST_F(VideoAdTest, OneManagerForTheWholeRun) {
  engine::Object* second = engine::Object::Create("VideoAd2");
  second->AddComponent<VideoAd>();
  engine::Loop::Frame(platform_ui_test::kFrame);
  EXPECT_EQ(VideoAd::p(), manager);
  EXPECT_EQ(engine::Object::Find("VideoAd2"), nullptr);

  engine::SceneManager::Register("Menu", [] {});
  engine::SceneManager::LoadScene("Menu");
  engine::Loop::Frame(platform_ui_test::kFrame);
  EXPECT_EQ(VideoAd::p(), manager);
}

}  // namespace
