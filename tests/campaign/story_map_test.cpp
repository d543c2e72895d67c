// The story map: taps told from drags on the nodes, the camera's drag, limits, coasting and
// zoom, and what the nodes show of stars and side-game progress.
#include <gtest/gtest.h>

#include "campaign/chapter_level_manager.h"
#include "campaign/level_detail_menu.h"
#include "campaign/map_camera.h"
#include "campaign/menu_pages.h"
#include "campaign/story_menu.h"
#include "engine/engine.h"
#include "test_support.h"

namespace {

using namespace campaign;

constexpr float kDt = 1.0f / 60.0f;

class StoryMap : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    pages = BuildCampaignPages();
    engine::Loop::Frame(kDt);  // the pages start hidden, as in the menu scene
    pages.story->Show();
    cam = MapCamera::p();
    engine::Loop::Frame(kDt);
  }
  static void Frames(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) engine::Loop::Frame(kDt);
  }
  MapMapper* Node(int level) { return pages.story->mapItems[level].get(); }
  CampaignPages pages;
  MapCamera* cam = nullptr;
};

TEST_F(StoryMap, AShortMoveIsATapALongerOneADrag) {
  for (const auto& [move, opens] : std::vector<std::pair<float, bool>>{{0.15f, false}, {0.05f, true}}) {
    MapMapper* node = Node(0);
    engine::Input::SetMousePosition({100.0f, 100.0f, 0.0f});
    engine::Loop::Frame(kDt);  // the pointer is read once a frame
    node->OnMouseDown();
    engine::Input::SetMousePosition({100.0f + move, 100.0f, 0.0f});
    engine::Loop::Frame(kDt);
    node->OnMouseDrag();
    node->OnMouseUp();
    Frames(0.4);
    EXPECT_EQ(pages.level->rootView->activeSelf(), opens) << move;
  }
  EXPECT_EQ(pages.level->level, 0);
}

TEST_F(StoryMap, NodesShowStarsAndSideGameProgress) {
  MapMapper* node = Node(0);
  node->UpdateStars(3);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(node->starsCB[k]->value, k < 3);
  EXPECT_FALSE(node->star5->activeSelf());
  node->UpdateStars(5);
  EXPECT_TRUE(node->star5->activeSelf());
  EXPECT_FALSE(node->starsCB[0]->gameObject().activeSelf());

  MapSecondaryGames* speed = pages.story->mapSecondaryItems[0].get();
  EXPECT_FALSE(speed->unlockView->activeSelf());  // locked side games are hidden
  EXPECT_FALSE(speed->lockView->activeSelf());
  speed->SetLockToUnlock();
  EXPECT_TRUE(speed->unlockView->activeSelf());
  speed->gameLevel->SetScoreRewardData(1);
  speed->SetScoreRewards();
  EXPECT_TRUE(speed->scoreRewardCbs[0]->value);
  EXPECT_FALSE(speed->scoreRewardCbs[1]->value);
  EXPECT_FALSE(speed->tik->activeSelf());
  speed->gameLevel->SetScoreRewardData(3);
  speed->SetScoreRewards();
  EXPECT_TRUE(speed->tik->activeSelf());
  EXPECT_FALSE(speed->scoreRewardCbs[0]->gameObject().activeSelf());
  EXPECT_EQ(speed->codeName, "0:offlineSpeed");
  EXPECT_EQ(speed->dummy->codeName, "0:offlineSpeed");
}

TEST_F(StoryMap, TheCameraDragsCoastsAndKeepsItsLimits) {
  ASSERT_NE(cam, nullptr);
  cam->zoomPos = engine::Vector3(0.0f);
  const auto drag = [](float dx) {
    engine::Input::SetMousePosition({200.0f, 200.0f, 0.0f});
    engine::Input::SetMouseButton(0, true);
    engine::Loop::Frame(kDt);
    engine::Input::SetMousePosition({200.0f + dx, 200.0f, 0.0f});
    engine::Loop::Frame(kDt);
  };
  const auto release = [] {
    engine::Input::SetMouseButton(0, false);
    engine::Loop::Frame(kDt);
  };
  // Inside the limits a drag moves the map by the pointer's movement.
  cam->transform().set_localPosition({10.0f, 12.0f, 0.0f});
  drag(-10.0f);
  const float inside = cam->transform().localPosition().x - 10.0f;
  EXPECT_NEAR(inside, 10.0f * cam->wMultiplyer, 1e-4f);
  release();
  // Beyond maxX a quarter as far.
  cam->deltaPos = {0.0f, 0.0f};
  cam->filling = false;
  cam->transform().set_localPosition({cam->maxX + 1.0f, 12.0f, 0.0f});
  drag(-10.0f);
  EXPECT_NEAR(cam->transform().localPosition().x - (cam->maxX + 1.0f), inside * 0.25f, 1e-4f);
  release();
  Frames(5.0);
  EXPECT_NEAR(cam->transform().localPosition().x, cam->maxX, 0.05f);  // back at the limit

  // A zoom goes on until the map is touched; two fingers neither move it nor stop the zoom.
  cam->ZoomToPos({30.0f, 0.0f, 0.0f});
  engine::Input::SetTouches({{10.0f, 10.0f, 0.0f}, {50.0f, 10.0f, 0.0f}});
  Frames(0.2);
  EXPECT_NE(cam->zoomPos, engine::Vector3(0.0f));
  engine::Input::SetTouches({});
  drag(0.0f);
  release();
  EXPECT_EQ(cam->zoomPos, engine::Vector3(0.0f));
}

}  // namespace
