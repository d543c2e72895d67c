/*
 * Drives the ad page against an ad network whose delays and answers the tests choose. The fixture
 * sets those delays before it initialises the network, then builds a menu camera and a page with
 * its own camera, texts and image. Control then runs in two steps: RequestAd loads a banner and
 * reports success through a callback, and Show moves the menu camera to the page and fills in the
 * banner. One test follows a loaded banner to the screen and the analytics file, the other a
 * refused load.
 */
#include "ui/native_ad_menu.h"

#include <gtest/gtest.h>

#include "engine/animation.h"
#include "platform/ad_network.h"
#include "platform/analytics.h"
#include "platform_ui_support.h"
#include "test_support.h"
#include "ui/farsi_old.h"
#include "ui/main_menu_camera.h"

using namespace ui;
using platform::AdNetwork;
using platform_ui_test::Seconds;

namespace {

class NativeAdMenuTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AdNetwork::behaviour().initDelay = 0.0;
    // A load takes 0.3 s, so the 0.4 s wait after RequestAd is long enough to see its outcome.
    AdNetwork::behaviour().loadDelay = 0.3;
    AdNetwork::behaviour().openDelay = 0.1;
    AdNetwork::Initialize("appkey", {});
    Seconds(0.05);

    engine::Object* menuCam = engine::Object::Create("MainMenuCamera");
    menuCam->AddComponent<engine::Camera>();
    menuCamera = menuCam->AddComponent<MainMenuCamera>();
    engine::Object* carCam = engine::Object::Create("CarCamera");
    menuCamera->carGroundCamera = carCam->AddComponent<engine::Camera>();

    engine::Object* root = engine::Object::Create("NativeAdMenu");
    page = root->AddComponent<NativeAdMenu>();
    engine::Object* cam = engine::Object::Create("PageCamera");
    page->camera = cam->AddComponent<engine::Camera>();
    pageAnimation = cam->AddComponent<engine::Animation>();
    pageAnimation->AddClip("open", 1.0f);
    pageAnimation->defaultClip = "open";
    // Off, so that "open" in the play history proves that Show started it.
    pageAnimation->playAutomatically = false;
    // These object names come back in the registered views, for example "headline:Headline".
    page->iconText = engine::Object::Create("Headline")->AddComponent<engine::TextMesh>();
    page->btnTxt = engine::Object::Create("Action")->AddComponent<engine::TextMesh>();
    page->descTxt = engine::Object::Create("Body")->AddComponent<engine::TextMesh>();
    page->iconImage = engine::Object::Create("Banner")->AddComponent<engine::SpriteRenderer>();
    engine::Loop::Frame(platform_ui_test::kFrame);
  }
  MainMenuCamera* menuCamera = nullptr;
  NativeAdMenu* page = nullptr;
  engine::Animation* pageAnimation = nullptr;
};

TEST_F(NativeAdMenuTest, ALoadedBannerTellsTheHubAndShowsOnThePage) {
  int ready = 0;
  AdNetwork::nativeAd() = {"ماشین جدید", "بازی کن", "دریفت در شهر", "Banner", 1200, 628};
  ASSERT_EQ(NativeAdMenu::p(), page);
  page->RequestAd([&] { ++ready; });
  EXPECT_TRUE(log->Contains("RequestNativeAd"));
  Seconds(0.4);
  EXPECT_EQ(ready, 1);
  EXPECT_FALSE(page->_responseId.empty());
  EXPECT_TRUE(log->Contains("On Response " + page->_responseId));
  EXPECT_EQ(AdNetwork::record().nativeRequests, std::vector<std::string>{NativeAdMenu::ZONE_ID()});

  page->Show();
  EXPECT_EQ(menuCamera->targetCamera.get(), page->camera.get());
  EXPECT_EQ(menuCamera->lerpSpeed, 3.0f);
  EXPECT_EQ(menuCamera->lerpDamp, 10.0f);
  EXPECT_FALSE(menuCamera->carGroundCamera->enabled());
  EXPECT_EQ(pageAnimation->playHistory(), std::vector<std::string>{"open"});
  Seconds(0.2);
  // The page passes the banner's texts through ToFarsi_old, so the expected values go through it
  // too.
  EXPECT_EQ(page->iconText->text, Farsi_old::ToFarsi_old("ماشین جدید"));
  EXPECT_EQ(page->btnTxt->text, Farsi_old::ToFarsi_old("بازی کن"));
  EXPECT_EQ(page->descTxt->text, Farsi_old::ToFarsi_old("دریفت در شهر"));
  ASSERT_TRUE(page->iconImage->sprite);
  EXPECT_EQ(page->iconImage->sprite->width, 1200);
  // At 100 pixels per unit the 1200 pixel image is 12 units wide.
  EXPECT_EQ(page->iconImage->sprite->pixelsPerUnit, 100.0f);
  EXPECT_EQ(AdNetwork::record().registeredViews,
            (std::vector<std::string>{"image:Banner", "headline:Headline", "callToAction:Action", "body:Body"}));

  const auto events = platform_ui_test::JsonLines(platform::Analytics::kFile);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["id"], std::string("Video:") + AdNetwork::kName + "NativeAd:AdShow");
}

TEST_F(NativeAdMenuTest, NoBannerOrAFailedRequestIsLoggedAndThePageStillOpens) {
  // Changed after the fixture has initialised the network, so only the load is refused. After 0.4
  // s the answer is in, so a ready count of 0 means the callback was withheld and not merely late.
  AdNetwork::behaviour().load = AdNetwork::LoadAnswer::Error;
  int ready = 0;
  page->RequestAd([&] { ++ready; });
  Seconds(0.4);
  EXPECT_EQ(ready, 0);
  EXPECT_TRUE(log->Contains("Error No ad to show"));
  page->Show();
  Seconds(0.2);
  EXPECT_TRUE(log->Contains("onError No loaded banner"));
  EXPECT_EQ(page->iconText->text, "");
  EXPECT_EQ(Page::currentPage(), page);
}

}  // namespace
