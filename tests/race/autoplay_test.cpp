// The autoplay: the local car driven by its AI finishes a race on every layout of every scene.
#include "story_fixture.h"

using race::OfflineGameManager;
using race::UniversalGameMnager;

namespace {

struct Scene {
  const char* name;
  // Number of level indexes to try, counted from 0: 10 runs levelIndex 0 to 9.
  int layouts;
};

class AutoplayTest : public race_test::StoryWorld, public testing::WithParamInterface<Scene> {};

TEST_P(AutoplayTest, SlotZeroUnderTheAiFinishesOneLapOnEveryLayout) {
  const char* scene = GetParam().name;
  {
    for (int index = 0; index < GetParam().layouts; ++index) {
      // The layouts of a scene share one test body, so the previous race's result has to be
      // dropped, or the wait for a result would end at once.
      results.clear();
      race::GameProperty gp = StoryRequest();
      gp.levelIndex = index;
      gp.aiDrivesPlayer = true;
      race::RaceHooks::Get().getGameLevelData = [](int, int) { return std::optional<race::StoryLevel>(); };
      race::RaceHooks::Get().showResult = [this](const race::RaceResult& r) { results.push_back(r); };
      race::OfflineGameManager::myCarData() = {{"name", "tondar"}};
      race::UniversalGameMnager::_gameProperty() = gp;
      race::RegisterRaceScenes();
      ZeroClock();
      engine::SceneManager::LoadScene(scene);
      Step(2);
      OfflineGameManager* story = OfflineGameManager::p();
      ASSERT_NE(story, nullptr);
      // endPlace stays 0 until the car has finished. The result may reach showResult later, hence
      // the second, shorter wait.
      ASSERT_TRUE(StepUntil([story] { return story->endPlace != 0; }, 400.0f))
          << scene << " " << index << " at " << UniversalGameMnager::GetCurrentGamePlayer()->GetTotalProgress();
      ASSERT_TRUE(StepUntil([&] { return !results.empty(); }, 6.0f)) << scene << " " << index;
      EXPECT_EQ(results[0].place, 1) << scene << " " << index;
      // Rules out a finish counted right after the start.
      EXPECT_GT(results[0].playerTime, 10.0f) << scene << " " << index;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, AutoplayTest,
                         testing::Values(Scene{"City-logic", 10}, Scene{"1", 1}, Scene{"4", 1}, Scene{"5", 1}),
                         [](const testing::TestParamInfo<Scene>& info) {
                           // Google Test allows only letters, digits and underscores in these
                           // names, so the hyphen of City-logic must go; scene 4 becomes Scene4.
                           return info.param.name[0] == 'C' ? std::string("CityLogic")
                                                            : std::string("Scene") + info.param.name;
                         });

}  // namespace
