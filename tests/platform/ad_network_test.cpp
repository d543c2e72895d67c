/*
 * Drives the simulated ad network through initialisation, loading and showing, and checks which
 * callbacks the game hears and in what order. Each test scripts the network through its shared
 * behaviour settings, lets simulated time pass and compares the recorded events. A request yields
 * a response id, and that id is what a later show call takes. The waits are chosen around the
 * short delays set in the fixture, so changing a delay means checking the waits as well.
 */
#include "platform/ad_network.h"

#include <gtest/gtest.h>

#include "platform_test_support.h"
#include "test_support.h"

using platform::AdNetwork;
using platform_test::Seconds;

namespace {

// Everything the network told the game, in order.
struct Heard {
  std::vector<std::string> events;
  std::string responseId;

  // The listeners capture this, so a Heard must outlive every answer still pending for it. The
  // callbacks are matched by position: the response first, then the error.
  AdNetwork::RequestListener Request() {
    return {[this](const std::string& id) { responseId = id, events.push_back("response"); },
            [this](const std::string& m) { events.push_back("error:" + m); }};
  }
  AdNetwork::ShowListener Show() {
    return {[this](const std::string& z) { events.push_back("opened:" + z); },
            [this](const std::string& z) { events.push_back("rewarded:" + z); },
            [this](const std::string& z) { events.push_back("closed:" + z); },
            [this](const std::string& m) { events.push_back("error:" + m); }};
  }
};

class AdNetworkTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, and the short delays are then written onto the shared
    // behaviour.
    EngineTest::SetUp();
    auto& b = AdNetwork::behaviour();
    b.initDelay = 0.1;
    b.loadDelay = 0.5;
    b.openDelay = 0.1;
    b.watchSeconds = 1.0;
  }
  void Init() {
    bool done = false;
    AdNetwork::Initialize("appkey", {[&](const std::string& name) { done = name == AdNetwork::kName; }, {}});
    // The wait is twice the 0.1 s start-up delay. The callback writes to a local variable, so the
    // answer has to arrive before this function returns.
    Seconds(0.2);
    // A failed assertion in a helper leaves only the helper, and the calling test carries on.
    ASSERT_TRUE(done);
  }
  // A loaded video's response id.
  std::string Load(Heard& heard, const std::string& zone = "zone-1") {
    AdNetwork::RequestRewardedVideo(zone, heard.Request());
    Seconds(0.6);
    return heard.responseId;
  }
};

TEST_F(AdNetworkTest, AVideoLoadsAfterTheDelayAndPlaysToTheRewardOnce) {
  Init();
  Heard heard;
  AdNetwork::RequestRewardedVideo("zone-1", heard.Request());
  // With a load delay of 0.5 s, nothing may be heard at 0.3 s, and the answer must be there at 0.6
  // s.
  Seconds(0.3);
  EXPECT_TRUE(heard.events.empty());  // not before the load delay
  Seconds(0.3);
  ASSERT_EQ(heard.events, std::vector<std::string>{"response"});

  AdNetwork::ShowRewardedVideo(heard.responseId, heard.Show());
  // The video opens after 0.1 s and is watched for 1.0 s, so it is on screen at 0.2 s and over at
  // 1.2 s.
  Seconds(0.2);
  EXPECT_TRUE(AdNetwork::IsShowing());
  Seconds(1.0);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"response", "opened:zone-1", "rewarded:zone-1", "closed:zone-1"}));
  EXPECT_FALSE(AdNetwork::IsShowing());

  AdNetwork::ShowRewardedVideo(heard.responseId, heard.Show());  // a response serves one show
  Seconds(0.1);
  ASSERT_EQ(heard.events.size(), 5u);
  // Finding the prefix at position 0 means that the event starts with it, which leaves the rest of
  // the message open.
  EXPECT_EQ(heard.events.back().rfind("error:", 0), 0u);
  // Two shows were asked for, but only the one that was accepted is on record.
  EXPECT_EQ(AdNetwork::record().shown, std::vector<std::string>{heard.responseId});
}

TEST_F(AdNetworkTest, CuesEndTheVideoOnScreenAndTheRewardComesOnce) {
  Init();
  AdNetwork::behaviour().show = AdNetwork::ShowAnswer::Manual;
  Heard heard;
  const std::string id = Load(heard);
  EXPECT_FALSE(AdNetwork::CueRewarded());  // nothing on screen yet
  AdNetwork::ShowRewardedVideo(id, heard.Show());
  // Five seconds is well past the watch time, so a video that ended by itself would fail the next
  // check.
  Seconds(5.0);  // the manual video waits for its cue
  ASSERT_TRUE(AdNetwork::IsShowing());
  EXPECT_TRUE(AdNetwork::CueRewarded());
  // Each cue answers whether it had an effect, so a repeated reward or close returns false and
  // adds no event.
  EXPECT_FALSE(AdNetwork::CueRewarded());
  EXPECT_TRUE(AdNetwork::CueClosed());
  EXPECT_FALSE(AdNetwork::CueClosed());
  EXPECT_EQ(heard.events, (std::vector<std::string>{"response", "opened:zone-1", "rewarded:zone-1", "closed:zone-1"}));

  Heard second;
  // The order in which these two arguments are evaluated is not fixed. That does no harm, as Show
  // only captures the address and Load fills in the id before the call itself starts.
  AdNetwork::ShowRewardedVideo(Load(second), second.Show());
  Seconds(0.2);
  EXPECT_TRUE(AdNetwork::CueError("decoder lost"));
  // An error ends the video by itself, with no reward and no closed event after it.
  EXPECT_EQ(second.events, (std::vector<std::string>{"response", "opened:zone-1", "error:decoder lost"}));
}

TEST_F(AdNetworkTest, ScriptedFailuresAndSilence) {
  Heard early;
  AdNetwork::RequestRewardedVideo("zone-1", early.Request());  // before the network is up
  Seconds(0.6);
  EXPECT_EQ(early.events, std::vector<std::string>{"error:The ad network is not initialized"});

  Init();
  AdNetwork::behaviour().load = AdNetwork::LoadAnswer::Error;
  Heard noFill;
  AdNetwork::RequestRewardedVideo("zone-1", noFill.Request());
  Seconds(0.6);
  EXPECT_EQ(noFill.events, std::vector<std::string>{"error:No ad to show"});

  AdNetwork::behaviour().load = AdNetwork::LoadAnswer::Silent;
  Heard silent;
  AdNetwork::RequestRewardedVideo("zone-1", silent.Request());
  // Thirty seconds is sixty times the load delay, so this is an answer that never comes and not a
  // late one.
  Seconds(30.0);
  EXPECT_TRUE(silent.events.empty());

  AdNetwork::behaviour().load = AdNetwork::LoadAnswer::Fill;
  // Here the player closes the video early: it opens and closes, but no reward is heard.
  AdNetwork::behaviour().show = AdNetwork::ShowAnswer::Close;
  Heard closed;
  AdNetwork::ShowRewardedVideo(Load(closed), closed.Show());
  Seconds(1.2);
  EXPECT_EQ(closed.events, (std::vector<std::string>{"response", "opened:zone-1", "closed:zone-1"}));

  AdNetwork::behaviour().show = AdNetwork::ShowAnswer::Error;
  Heard failed;
  AdNetwork::ShowRewardedVideo(Load(failed), failed.Show());
  Seconds(0.2);
  // A playback failure comes in place of the opening, so there is no opened event.
  EXPECT_EQ(failed.events, (std::vector<std::string>{"response", "error:Video failed to play"}));
  // The five are early, noFill, silent, closed and failed. The request refused before
  // initialisation is counted too.
  EXPECT_EQ(AdNetwork::record().rewardedRequests.size(), 5u);
}

TEST_F(AdNetworkTest, InitialisationCanFail) {
  AdNetwork::behaviour().initSucceeds = false;
  std::string error;
  // The success callback is left empty, so only the error path is observed. The app key is
  // recorded even though initialisation fails.
  AdNetwork::Initialize("appkey", {{}, [&](const std::string& e) { error = e; }});
  Seconds(0.2);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(AdNetwork::initialized());
  EXPECT_EQ(AdNetwork::record().appKey, "appkey");
}

TEST_F(AdNetworkTest, NativeBannerOpensWithItsTextsAndTakesItsViews) {
  Init();
  Heard heard;
  AdNetwork::RequestNativeBanner("native-zone", heard.Request());
  Seconds(0.6);
  ASSERT_EQ(heard.events, std::vector<std::string>{"response"});
  // Views can be registered only under a response id the network knows. The refused call leaves
  // nothing in the record, which is why the count below is exactly four.
  EXPECT_FALSE(AdNetwork::RegisterNativeViews("unknown", {"image"}));

  std::optional<AdNetwork::NativeAd> opened;
  std::string error;
  AdNetwork::ShowNativeBanner(
      heard.responseId, "NativeAdMenu",
      {[&](const AdNetwork::NativeAd& ad) { opened = ad; }, [&](const std::string& e) { error = e; }});
  Seconds(0.2);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->headline, AdNetwork::nativeAd().headline);
  EXPECT_TRUE(AdNetwork::RegisterNativeViews(heard.responseId, {"image", "headline", "callToAction", "body"}));
  EXPECT_EQ(AdNetwork::record().registeredViews.size(), 4u);

  AdNetwork::ShowRewardedVideo(heard.responseId, heard.Show());  // a banner is no video
  Seconds(0.1);
  EXPECT_EQ(heard.events.back().rfind("error:", 0), 0u);
}

}  // namespace
