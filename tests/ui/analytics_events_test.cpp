// The analytics events the screens built so far send, as they reach the service's file.
#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "platform/ad_network.h"
#include "platform/analytics.h"
#include "platform/attribution.h"
#include "platform_ui_support.h"
#include "test_support.h"
#include "ui/metrix_manager.h"
#include "ui/native_ad_menu.h"
#include "ui/tutorial_manager.h"
#include "ui/ui_services.h"

using namespace ui;
namespace {

// Routes the toolkit's design events into the analytics file and compares what was written there.
// The base SetUp has to come first, since it sets the data folder before the service starts.
class AnalyticsEventsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // As the start-up does: the toolkit's design events go to the analytics service.
    UiServices::Get().designEvent = [](const std::string& id) { platform::Analytics::DesignEvent(id); };
    platform::Analytics::Initialize();
  }
  // Reads the file afresh on each call and keeps the design events in the order they were written.
  static std::vector<std::string> DesignIds() {
    std::vector<std::string> ids;
    for (const auto& e : platform_ui_test::JsonLines(platform::Analytics::kFile))
      if (e["kind"] == "design") ids.push_back(e["id"]);
    return ids;
  }
};

TEST_F(AnalyticsEventsTest, TheScreensDesignEventsSoFar) {
  struct Case {
    const char* screen;
    std::function<void()> send;
    std::string id;
  };
  // The order matters: the tutorial cases run from start to completion, as no tutorial event is
  // sent after that. Step numbers are padded to two digits, so 3 becomes "03" and 39 stays as it
  // is.
  const Case cases[] = {
      {"tutorial start", [] { TutorialManager::TutorialStart("FirstSession"); }, "Tutorial:Start"},
      {"tutorial step 3", [] { TutorialManager::TutorialStep(3, "FirstSession"); }, "Tutorial:StepNew:03"},
      {"tutorial step 39", [] { TutorialManager::TutorialStep(39, "FirstSession"); }, "Tutorial:StepNew:39"},
      {"first interaction", [] { TutorialManager::FirstInterAction(); }, "Tutorial:FirstInteraction"},
      {"tutorial end", [] { TutorialManager::TutorialComplete("FirstSession"); }, "Tutorial:Completed"},
      {"native ad page",
       [] {
         engine::Object* o = engine::Object::Create("NativeAdMenu");
         o->AddComponent<NativeAdMenu>()->ShowNativeBanner();
       },
       std::string("Video:") + platform::AdNetwork::kName + "NativeAd:AdShow"},
  };
  // The list grows with each case and is compared whole, so an action that sends nothing, or sends
  // twice, fails at its own case.
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    c.send();
    expected.push_back(c.id);
    EXPECT_EQ(DesignIds(), expected) << c.screen;
  }
  for (const auto& id : expected) EXPECT_NE(id.find(':'), std::string::npos) << id;

  TutorialManager::FirstInterAction();  // after completion nothing more is sent
  TutorialManager::TutorialStep(40, "FirstSession");
  EXPECT_EQ(DesignIds(), expected);
}

TEST_F(AnalyticsEventsTest, ARevenueEventAfterABoughtPack) {
  engine::Object::Create("Metrix")->AddComponent<MetrixManager>();
  // One frame runs before the manager is expected to be initialised and given a revenue.
  engine::Loop::Frame(platform_ui_test::kFrame);
  EXPECT_TRUE(MetrixManager::IsInit());
  MetrixManager::NewRevenue("gems_100", 49000.0);
  const auto lines = platform_ui_test::JsonLines(platform::Attribution::kFile);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], MetrixManager::revenueEventId());
  EXPECT_EQ(lines[0]["amount"], 49000.0);
  EXPECT_EQ(lines[0]["currency"], 0);
  // Searching the whole written line shows that the pack's name is in no field; only the amount
  // tells what was bought.
  EXPECT_EQ(lines[0].dump().find("gems_100"), std::string::npos);
}

}  // namespace
