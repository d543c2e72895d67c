/*
 * Runs the FirebaseInit component against a simulated push service, whose delays and failures are
 * set through PushMessaging::behaviour(). Each test adds the component to an object, lets engine
 * time pass and then reads what reached the fake facade, the topics and the log.
 */
#include "ui/firebase_init.h"

#include <gtest/gtest.h>

#include "platform/push_messaging.h"
#include "platform_ui_support.h"
#include "test_support.h"

using namespace ui;
using platform::PushMessaging;
using platform_ui_test::Seconds;

namespace {

class FirebaseInitTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    facade.Install();
    // The delays make the token and the subscription arrive after the start. Even one after the
    // other they take 0.2 + 0.1 = 0.3 s, so a wait of 0.5 s covers both.
    PushMessaging::behaviour().tokenDelay = 0.2;
    PushMessaging::behaviour().subscribeDelay = 0.1;
  }
  platform_ui_test::FakeFacade facade;
};

TEST_F(FirebaseInitTest, TheTokenGoesToTheBackendAndThePrefsAndTheDeviceJoinsAll) {
  engine::Object::Create("Firebase")->AddComponent<FirebaseInit>();
  Seconds(0.5);
  const std::string token = PushMessaging::Token();
  EXPECT_EQ(facade.tokensSent, std::vector<std::string>{token});
  EXPECT_EQ(facade.strings["FirebaseId"], token);
  EXPECT_EQ(PushMessaging::Topics(), std::vector<std::string>{"all"});
  EXPECT_TRUE(log->Contains("Received Registration Token: "));
  EXPECT_EQ(log->Count(token), 0u);  // the token itself is never logged

  PushMessaging::RefreshToken();
  Seconds(0.1);
  ASSERT_EQ(facade.tokensSent.size(), 2u);
  EXPECT_EQ(facade.tokensSent[1], PushMessaging::Token());
  EXPECT_EQ(facade.strings["FirebaseId"], PushMessaging::Token());

  PushMessaging::Deliver({"/topics/all", {}});
  Seconds(0.1);
  EXPECT_TRUE(log->Contains("Received a new message from: /topics/all"));
}

TEST_F(FirebaseInitTest, ADestroyedStarterHearsNothingMore) {
  engine::Object* o = engine::Object::Create("Firebase");
  o->AddComponent<FirebaseInit>();
  // The object goes after a single frame, while the token is still due; the wait then runs past
  // its arrival with no listener left.
  engine::Loop::Frame(platform_ui_test::kFrame);
  engine::Object::Destroy(o);
  Seconds(0.5);
  EXPECT_TRUE(facade.tokensSent.empty());
}

TEST_F(FirebaseInitTest, AMissingPushServiceIsSwallowedAndTheGameGoesOn) {
  PushMessaging::behaviour().available = false;
  engine::Object::Create("Firebase")->AddComponent<FirebaseInit>();
  Seconds(1.0);
  EXPECT_TRUE(facade.tokensSent.empty());
  EXPECT_TRUE(log->Contains("Push messaging did not start"));

  // Now the service is there but refuses the topic. One token in total also shows that the first
  // component did not start late.
  PushMessaging::behaviour().subscribeFails = true;
  PushMessaging::behaviour().available = true;
  engine::Object::Create("Firebase2")->AddComponent<FirebaseInit>();
  Seconds(1.0);
  EXPECT_EQ(facade.tokensSent.size(), 1u);  // the token still comes without the topic
  EXPECT_TRUE(PushMessaging::Topics().empty());
}

}  // namespace
