#pragma once
// A race scene against the real local backend on loopback: the facade logged in (prefs and
// analytics go through it), the race scenes registered, a level record of two opponents.
#include <memory>
#include <string>
#include <vector>

#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "core/util.h"
#include "core/util_old.h"
#include "engine/detail/clock.h"
#include "engine/engine.h"
#include "network/game_network.h"
#include "race/game_starter.h"
#include "race/offline_game_manager.h"
#include "race/race_hooks.h"
#include "race/race_scenes.h"
#include "race/tutorial_game_manager.h"
#include "race/universal_game_mnager.h"
#include "server/local_backend.h"
#include "../network/logged_in_test.h"
#include "test_support.h"
#include "ui/notif_manager.h"
#include "vehicle/car.h"
#include "vehicle/input_manager.h"
#include "vehicle/path_curve.h"

namespace race_test {

// The player's hands: the pedal kept near the target revs during a count-down, then gas and
// steering toward the centre line a little ahead while the race runs (the tutorial's race runs
// without the director's running flag). The drifting driver dabs the brake when a bend asks for
// a hard turn at speed, so the car kicks into a drift and holds it through the bend.
class ScriptedDriver : public engine::Component {
 public:
  bool steer = true;
  bool drifting = false;
  void FixedUpdate() override {
    auto* input = vehicle::InputManager::p();
    auto* director = race::UniversalGameMnager::p();
    if (!input || !director) return;
    race::LevelObject* level = director->GetLevel(director->gameProperty.levelIndex);
    auto* starter = level ? dynamic_cast<race::CountDowndEngineGameStarter*>(level->gameStarter.get()) : nullptr;
    if (starter && starter->canRev()) {
      input->inputMove = starter->rpm < starter->bestRpm ? 1.0f : 0.0f;
      return;
    }
    vehicle::Car* car = race::UniversalGameMnager::GetCurrentCar();
    const auto* tutorial = race::TutorialGameManager::p();
    const bool running = race::UniversalGameMnager::IsGameRunning() || (tutorial && tutorial->isGameRunning);
    if (!running || !car || !director->mainWay || !steer) {
      input->inputMove = 0.0f;
      return;
    }
    const engine::Vector3 p = car->GetPosition();
    const float at = director->mainWay->PosToProgress(p);
    const engine::Vector3 target = director->mainWay->ProgressToPos(at + 15.0f + car->speed * 0.6f);
    const float heading = std::atan2(target.x - p.x, target.z - p.z) * engine::Mathf::Rad2Deg;
    const float error = engine::Mathf::DeltaAngle(car->GetRotation(), heading);
    input->inputSteer = engine::Mathf::Clamp(error / 20.0f, -1.0f, 1.0f);
    input->inputMove = std::fabs(error) > 25.0f && car->speed > 25.0f && !drifting ? 0.0f : 1.0f;
    if (drifting)
      input->inputBrake =
          std::fabs(input->inputSteer) > 0.45f && car->GetSpeedKM() > 85.0f && !car->isInDrift ? 1.0f : 0.0f;
  }
};

// A banner as the race queued it, with the player's place along the lap at that moment.
struct Banner {
  std::string title, text;
  float progress = -1.0f;
};

class RecordingNotif : public ui::Notif {
 public:
  std::vector<Banner>* sink = nullptr;
  bool noted = false;
  void Init() override {
    ui::Notif::Init();
    if (noted || title.empty() || !sink) return;
    noted = true;
    const race::GamePlayer* me = race::UniversalGameMnager::GetCurrentGamePlayer();
    sink->push_back({title, desc, me ? me->normalProgress : -1.0f});
  }
};

class StoryWorld : public testing_support::LoggedInTest {
 protected:
  void Install() override {
    if (!quickGiveUp) return;
    // A server that goes away is given up on within about a second.
    backend::VelmoServer::ConnectionOptions().resumeWindow = 1.0;
    backend::VelmoServer::ConnectionOptions().link.keepAliveTime = 0.1;
    backend::VelmoServer::ConnectionOptions().link.linkDisconnectTime = 0.6;
    backend::VelmoServer::ConnectionOptions().link.resumeRetryDelay = 0.2;
  }

  static race::OtherPlayer Opponent(const std::string& model) {
    return {model, nlohmann::json{{"name", model}, {"score", 0}}.dump()};
  }
  // The level hook, the player's car and the request of a story race; then the scene loads.
  void StartStory(race::GameProperty gp, std::vector<race::OtherPlayer> opponents, int recommended = 60) {
    race::RaceHooks::Get().getGameLevelData = [opponents, recommended](int, int) {
      race::StoryLevel level;
      level.otherPlayers = opponents;
      level.recomandedScore = recommended;
      return std::optional<race::StoryLevel>(level);
    };
    race::RaceHooks::Get().showResult = [this](const race::RaceResult& r) {
      results.push_back(r);
      resultTimes.push_back(engine::Time::time());
    };
    race::OfflineGameManager::myCarData() = {{"name", "simorgh"}};
    race::UniversalGameMnager::_gameProperty() = gp;
    race::RegisterRaceScenes();
    ZeroClock();
    engine::SceneManager::LoadScene("City-logic");
    Step(2);  // loaded at the end of the first frame, started in the second
    driver = engine::Object::Create("Driver")->AddComponent<ScriptedDriver>();
    if (ui::NotifManager* notifs = ui::NotifManager::p())
      notifs->defaultNotif = engine::ObjectTemplate([this] {
        engine::Object* n = engine::Object::Create("Notif");
        n->AddComponent<RecordingNotif>()->sink = &banners;
        return n;
      });
  }
  // Every race starts on a fresh clock, so two runs see the same physics times (the car model
  // reads the physics clock), however long the login took.
  static void ZeroClock() {
    auto& clock = engine::detail::clock();
    clock.time = clock.unscaledTime = clock.fixedTime = 0.0;
  }
  static race::GameProperty StoryRequest() {
    race::GameProperty gp;
    gp.type = race::GameProperty::GameType::offlineRace;
    gp.chapter = 1;
    gp.level = 2;
    gp.levelIndex = 0;
    gp.targetLaps = 1;
    gp.recomandedScore = 60;
    return gp;
  }
  static void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine::Loop::Frame(engine::Time::fixedDeltaTime());
  }
  static bool StepUntil(const std::function<bool()>& pred, float seconds) {
    for (float t = 0; t < seconds; t += engine::Time::fixedDeltaTime()) {
      if (pred()) return true;
      Step();
    }
    return pred();
  }

  bool quickGiveUp = false;  // set before Restart for a test that stops the server
  ScriptedDriver* driver = nullptr;
  std::vector<race::RaceResult> results;
  std::vector<float> resultTimes;
  std::vector<Banner> banners;
};

}  // namespace race_test
