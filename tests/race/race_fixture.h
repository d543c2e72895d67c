#pragma once
// Small race scenes for the race tests: a director over track layouts made in the test, a mode
// that runs when told, catalogue cars on the grid.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/util_old.h"
#include "engine/engine.h"
#include "race/base_game_manager.h"
#include "race/inverse_indicator.h"
#include "race/level_object.h"
#include "race/universal_game_mnager.h"
#include "test_support.h"
#include "vehicle/car.h"
#include "vehicle/car_factory.h"
#include "vehicle/input_manager.h"
#include "vehicle/path_curve.h"
#include "vehicle/track_builder.h"

namespace race_test {

// A race mode for the director to hand a race to: it keeps the request and runs when told.
class TestMode : public race::BaseGameManager {
 public:
  int inits = 0;
  int ends = 0;
  void InitGame(const race::GameProperty& gp) override {
    gameProperty = gp;
    ++inits;
  }
  void SetGameEnd() override {
    ++ends;
    isGameRunning = false;
  }
};

// A flat loop: two 400 m straights joined by half circles of radius 80 m, 10 m above the floor.
inline vehicle::TrackLayout Oval(const std::string& name = "oval") {
  vehicle::TrackLayout layout;
  layout.name = name;
  layout.loop = true;
  for (int i = 0; i <= 20; ++i) layout.nodes.push_back({0.0f, 10.0f, 20.0f * i});
  for (int i = 1; i < 36; ++i) {
    const float a = 3.14159265f * i / 36;
    layout.nodes.push_back({80.0f - 80.0f * std::cos(a), 10.0f, 400.0f + 80.0f * std::sin(a)});
  }
  for (int i = 20; i >= 0; --i) layout.nodes.push_back({160.0f, 10.0f, 20.0f * i});
  for (int i = 1; i < 36; ++i) {
    const float a = 3.14159265f * i / 36;
    layout.nodes.push_back({80.0f + 80.0f * std::cos(a), 10.0f, -80.0f * std::sin(a)});
  }
  layout.nodes.push_back(layout.nodes.front());
  for (int k = 0; k < 10; ++k) layout.checkpoints.push_back(100.0f * k + 50.0f);
  layout.startProgress = 300.0f;  // well down the first straight
  return layout;
}

class RaceWorld : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Object::Create("Util_old")->AddComponent<Velmo::Core::Util_old>();
    input = engine::Object::Create("Input")->AddComponent<vehicle::InputManager>();
    indicator = engine::Object::Create("Indicator")->AddComponent<race::InverseIndicator>();
  }

  // A director over the layouts, its request `gp`, every mode slot held by `mode`; started.
  race::UniversalGameMnager* Director(const race::GameProperty& gp,
                                      const std::vector<vehicle::TrackLayout>& layouts = {Oval()}) {
    engine::Object* root = engine::Object::Create("UniversalGameMnager");
    root->SetActive(false);
    director = root->AddComponent<race::UniversalGameMnager>();
    for (const auto& layout : layouts) {
      auto* level = engine::Object::Create("Level")->AddComponent<race::LevelObject>();
      level->layout = layout;
      director->levels.emplace_back(level);
    }
    mode = engine::Object::Create("Mode")->AddComponent<TestMode>();
    director->testGameManager = director->offlineRaceGameManager = mode.get();
    race::UniversalGameMnager::_gameProperty() = gp;
    root->SetActive(true);
    Step();
    return director;
  }
  static race::GameProperty TestRace() {
    race::GameProperty gp;
    gp.type = race::GameProperty::GameType::testMode;
    gp.targetLaps = 1;
    return gp;
  }
  // A catalogue car on grid slot `slot`, entered as the local player or as an opponent.
  vehicle::Car* GridCar(int slot, bool local, const std::string& model = "pejvak") {
    const race::Placement at = director->startPoses.at(slot);
    vehicle::Car* car = vehicle::CarFactory::Create(vehicle::CarFactory::Load(model).Item, at.position, at.heading);
    if (local)
      race::UniversalGameMnager::SetCurrentCar(car, "player");
    else
      race::UniversalGameMnager::AddPlayer(car, "bot" + std::to_string(slot));
    return car;
  }
  static void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine::Loop::Frame(engine::Time::fixedDeltaTime());
  }
  // Frames until `pred` holds, at most `seconds` of game time; true when it held.
  static bool StepUntil(const std::function<bool()>& pred, float seconds) {
    for (float t = 0; t < seconds; t += engine::Time::fixedDeltaTime()) {
      if (pred()) return true;
      Step();
    }
    return pred();
  }

  vehicle::InputManager* input = nullptr;
  race::InverseIndicator* indicator = nullptr;
  race::UniversalGameMnager* director = nullptr;
  engine::Ref<TestMode> mode;  // gone with the scene
};

}  // namespace race_test
