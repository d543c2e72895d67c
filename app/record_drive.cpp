// Records the AI driving the player's car for one lap of a race layout and writes the drive in
// the game's stored form: korvask-record-drive SCENE LAYOUT OUT.json (the car is the scene's
// test-race car)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "race/craft_data.h"
#include "race/game_property.h"
#include "race/race_scenes.h"
#include "race/test_game_manager.h"
#include "race/universal_game_mnager.h"
#include "vehicle/ai_car.h"
#include "vehicle/car.h"

// Returns 2 for wrong arguments, 1 when the race or the lap fails to come about, and 0 after
// writing the file.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SCENE LAYOUT OUT.json\n", argv[0]);
    return 2;
  }
  const std::string scene = argv[1], out = argv[3];
  const int layout = std::atoi(argv[2]);
  const auto data = std::filesystem::temp_directory_path() / "korvask-record-drive";
  std::filesystem::create_directories(data);
  // Set before the engine object is constructed, so that data stored under this path lands in the
  // temporary directory from the start.
  engine::Application::SetPersistentDataPath(data.string());
  engine::Engine run;
  engine::Runtime::MarkMainThread();
  engine::Log::SetStderrLevel(engine::LogLevel::Warning);

  race::RegisterRaceScenes();
  race::GameProperty gp;
  gp.type = race::GameProperty::GameType::testMode;
  gp.levelIndex = layout;
  gp.targetLaps = 1;
  // Stored before LoadScene, so the scene's objects find the test mode, layout and lap count
  // already in place.
  race::UniversalGameMnager::_gameProperty() = gp;
  engine::SceneManager::LoadScene(scene);
  const float dt = engine::Time::fixedDeltaTime();
  // Runs the game in fixed steps until the condition holds or the given simulated time is used up.
  // The condition is tested before each frame and once after the last. With a step of 0.02 s, 5
  // seconds would be about 250 frames, however long they really take.
  auto frames = [&](float seconds, auto&& until) {
    for (float t = 0; t < seconds; t += dt) {
      if (until()) return true;
      engine::Loop::Frame(dt);
    }
    return until();
  };
  race::TestGameManager* mode = nullptr;
  // The condition also fetches the manager again on each test, because it may not exist yet in the
  // first frames; on success `mode` is set.
  if (!frames(5.0f, [&] { return (mode = race::TestGameManager::p()) && mode->isGameRunning; })) {
    std::fprintf(stderr, "the race did not start in %s\n", scene.c_str());
    return 1;
  }
  vehicle::Car* player = race::UniversalGameMnager::GetCurrentCar();
  if (!player) return 1;
  player->ctrlType = vehicle::Car::CarCtrlType::aiInput;
  if (auto* ai = player->GetComponent<vehicle::AICAR>()) ai->aiType = vehicle::AIType::Opponent;
  // The AI takes the controls before this message. No frame runs between it and Record() below, so
  // the recording misses no step after the start signal.
  player->gameObject().SendMessage("GO");
  auto* craft = player->gameObject().AddComponent<race::Craft>();
  craft->Record();
  race::GamePlayer* me = race::UniversalGameMnager::GetCurrentGamePlayer();
  if (!frames(400.0f, [&] { return me->lap >= 1; })) {
    std::fprintf(stderr, "the lap did not end in 400 s\n");
    return 1;
  }
  // The temporary stream closes at the end of this statement, before the summary is printed.
  std::ofstream(out) << craft->holder->data.ToJson().dump() << "\n";
  std::printf("%s: %d keys over %.1f s\n", out.c_str(), craft->holder->data.posX.length(), craft->time);
  return 0;
}
