/*
 * Exercises push messaging against a local service whose delays and failures are set through
 * behaviour(). Tokens and topic results come back through callbacks once frames have run past the
 * delay, and a delivered message arrives on the next frame. Token and topics are stored, so two
 * cases restart the engine on the same data folder and read them back.
 */
#include "platform/push_messaging.h"

#include <gtest/gtest.h>

#include "platform_test_support.h"
#include "test_support.h"

using platform::PushMessage;
using platform::PushMessaging;
using platform_test::Seconds;

namespace {

class PushMessagingTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The run times in the tests are chosen around these delays: 0.1 s is too short for the token,
    // 0.3 s in total is enough.
    PushMessaging::behaviour().tokenDelay = 0.2;
    PushMessaging::behaviour().subscribeDelay = 0.1;
  }
};

TEST_F(PushMessagingTest, TheTokenComesOnceAfterTheDelayAndStaysWithTheInstallation) {
  std::vector<std::string> tokens;
  PushMessaging::SubscribeTokenReceived([&](const std::string& t) { tokens.push_back(t); });
  PushMessaging::SubscribeTokenReceived([&](const std::string& t) { tokens.push_back(t); });
  Seconds(0.1);
  EXPECT_TRUE(tokens.empty());
  Seconds(0.2);
  ASSERT_EQ(tokens.size(), 2u);  // both subscribers, one announcement
  EXPECT_EQ(tokens[0], tokens[1]);
  EXPECT_GT(tokens[0].size(), 100u);
  Seconds(1.0);
  EXPECT_EQ(tokens.size(), 2u);

  const std::string first = tokens[0];
  platform_test::Restart();
  PushMessaging::behaviour().tokenDelay = 0.0;
  std::string again;
  PushMessaging::SubscribeTokenReceived([&](const std::string& t) { again = t; });
  Seconds(0.1);
  EXPECT_EQ(again, first);

  // A refresh replaces the token and announces the new one to the subscriber already registered.
  PushMessaging::RefreshToken();
  Seconds(0.1);
  EXPECT_NE(again, first);
  EXPECT_EQ(again, PushMessaging::Token());
}

TEST_F(PushMessagingTest, TopicsAreKeptOnSuccessOnly) {
  std::vector<std::string> outcomes;
  const auto done = [&](bool ok, const std::string& e) { outcomes.push_back(ok ? "ok" : "failed:" + e); };
  PushMessaging::SubscribeTopic("all", done);
  // The same topic twice: both calls report success, yet the list holds it once.
  PushMessaging::SubscribeTopic("all", done);
  Seconds(0.2);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"ok", "ok"}));
  EXPECT_EQ(PushMessaging::Topics(), std::vector<std::string>{"all"});

  PushMessaging::behaviour().subscribeFails = true;
  PushMessaging::SubscribeTopic("news", done);
  Seconds(0.2);
  EXPECT_EQ(outcomes.back(), "failed:topic subscription failed");

  platform_test::Restart();
  // Shows two things at once: `all` was stored, and `news`, whose subscription failed, was not.
  EXPECT_EQ(PushMessaging::Topics(), std::vector<std::string>{"all"});
}

TEST_F(PushMessagingTest, MessagesArriveOnTheNextFrameAndAnUnavailableServiceThrows) {
  std::string from;
  PushMessaging::SubscribeMessageReceived([&](const PushMessage& m) { from = m.from; });
  PushMessaging::Deliver({"/topics/all", {{"title", "Race tonight"}}});
  EXPECT_EQ(from, "");
  engine::Loop::Frame(platform_test::kFrame);
  EXPECT_EQ(from, "/topics/all");

  PushMessaging::behaviour().available = false;
  // An unavailable service throws from the call itself, whereas a failed subscription reports
  // through its callback.
  EXPECT_THROW(PushMessaging::SubscribeTopic("all"), std::runtime_error);
  EXPECT_THROW(PushMessaging::SubscribeTokenReceived([](const std::string&) {}), std::runtime_error);
}

TEST_F(PushMessagingTest, AnUnreadableStoreGivesANewTokenAndKeepsTheOldFileAside) {
  // A JSON array cut short, written before the service is first used so that Token has to load it.
  platform_test::WriteText(platform_test::DataFile(PushMessaging::kFile), "[1,2");
  EXPECT_FALSE(PushMessaging::Token().empty());
  EXPECT_TRUE(std::filesystem::exists(platform_test::DataFile(std::string(PushMessaging::kFile) + ".bad")));
}

}  // namespace
