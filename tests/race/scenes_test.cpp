// The built-in race scenes and their track layouts.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/resources.h"
#include "engine/scene.h"
#include "race/race_scenes.h"
#include "race_fixture.h"

using namespace engine;
using race::UniversalGameMnager;

namespace {

// Adds nothing to RaceWorld and only gives the scene tests a suite name of their own. Both tests
// register the scenes, load one by name, step so the load takes effect, and then read the levels
// of the director that the scene brought in.
class ScenesTest : public race_test::RaceWorld {};

TEST_F(ScenesTest, EverySceneHasItsLayoutsEachWithTenCheckpointsAndAGridOnTheRoad) {
  race::RegisterRaceScenes();
  // Each pair is a scene name and the number of layouts it must hold. The asserts in the loop end
  // the whole test at the first failure, because the lines after them index and dereference what
  // they check.
  const std::pair<const char*, size_t> scenes[] = {{"City-logic", 10}, {"1", 2}, {"2", 1}, {"4", 2}, {"5", 2}};
  for (const auto& [name, layouts] : scenes) {
    ASSERT_TRUE(SceneManager::IsRegistered(name)) << name;
    SceneManager::LoadScene(name);
    Step();
    UniversalGameMnager* d = UniversalGameMnager::p();
    ASSERT_NE(d, nullptr) << name;
    ASSERT_EQ(d->levels.size(), layouts) << name;
    EXPECT_EQ(d->levelLights.size(), 3u) << name;
    if (std::string(name) == "4") {
      EXPECT_EQ(d->levels[1]->speedCams.size(), 4u);
    }
    for (size_t i = 0; i < layouts; ++i) {
      race::LevelObject* level = d->levels[i].get();
      ASSERT_TRUE(level && level->layout) << name << " " << i;
      ASSERT_TRUE(level->gameStarter && level->endAnim && level->finishLine) << name << " " << i;
      // Build has to come before the reads of the way's length, the start poses and the cameras
      // below.
      level->Build();
      const float length = level->mainWay->lenght;
      EXPECT_GT(length, 800.0f) << name << " " << i;
      const auto& cps = level->layout->checkpoints;
      ASSERT_EQ(cps.size(), 10u) << name << " " << i;
      // Checkpoint k must lie in the k-th tenth of the lap. On a length of 1000, checkpoint 3
      // passes from 300 up to, but not including, 400, so this also proves that the checkpoints
      // ascend.
      for (int k = 0; k < 10; ++k)
        EXPECT_EQ(static_cast<int>(std::floor(cps[k] / length * 10)), k) << name << " " << i << " checkpoint " << k;
      ASSERT_EQ(level->startPoses.size(), static_cast<size_t>(race::LevelObject::kGridSlots));
      for (const race::Placement& at : level->startPoses) {
        const vehicle::WayPointData w = level->mainWay->GetPointData(at.position);
        EXPECT_LT(std::fabs(w.extrude), 4.0f) << name << " " << i;
      }
      // Speed cameras stand on the road of their layout.
      for (size_t k = 0; k < level->speedCams.size(); ++k) {
        // Cameras are looked up by name under the level, numbered from 0 in step with speedCams.
        const engine::Transform* cam = level->transform().Find("SpeedCamera " + std::to_string(k));
        ASSERT_TRUE(cam) << name << " " << i << " camera " << k;
        EXPECT_LT(std::fabs(level->mainWay->GetPointData(cam->position()).extrude), 1.0f);
      }
    }
  }
}

TEST_F(ScenesTest, BadLayoutNamesAreLoggedAndLeftOut) {
  // The root is shared by the whole process, so it is saved here and put back right after the
  // steps, ahead of any assert that could leave the test early.
  const std::string shipped = Resources::root();
  testing_support::TempDir content;
  std::filesystem::create_directories(content.path() / "tracks");
  std::filesystem::copy_file(std::filesystem::path(shipped) / "tracks" / "kavir.json",
                             content.path() / "tracks" / "kavir.json");
  // Three unusable entries come first: a path instead of a plain name, a number, and a name with
  // no file in the temporary root. With one good entry and twenty repeats that makes 24, enough to
  // run into the cap of sixteen.
  nlohmann::json scenes = nlohmann::json::array({"../cars/pejvak", 5, "nosuch", "kavir"});
  for (int i = 0; i < 20; ++i) scenes.push_back("kavir");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the scenes are registered and loaded.
  std::ofstream(content.path() / "race_scenes.json") << nlohmann::json{{"scenes", {{"1", scenes}}}}.dump();
  Resources::SetRoot(content.str());
  race::RegisterRaceScenes();
  SceneManager::LoadScene("1");
  Step(5);
  Resources::SetRoot(shipped);
  UniversalGameMnager* d = UniversalGameMnager::p();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->levels.size(), 16u);  // at most sixteen layouts
  // A rejected entry still keeps its place as a level without a layout, so the first good one sits
  // at index 3.
  EXPECT_FALSE(d->levels[0]->layout);
  EXPECT_FALSE(d->levels[1]->layout);
  EXPECT_FALSE(d->levels[2]->layout);
  EXPECT_TRUE(d->levels[3]->layout);
  EXPECT_TRUE(log->Contains("is not a track record name"));
  EXPECT_TRUE(log->Contains("Track 'nosuch' not found"));
  // Not connected and not a test race: the scene goes to the login scene, nothing raced.
  EXPECT_EQ(d->mainWay, nullptr);
}

}  // namespace
