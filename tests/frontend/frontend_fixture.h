#pragma once
// The start-up and menu scenes against the real local backend on loopback, with the facade's
// services installed as the game installs them.
#include <memory>
#include <string>
#include <vector>

#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "core/util.h"
#include "engine/engine.h"
#include "frontend/menu_scenes.h"
#include "network/game_network.h"
#include "race/race_hooks.h"
#include "server/local_backend.h"
#include "test_support.h"
#include "ui/loading_manager.h"
#include "ui/ui_services.h"
#include "vehicle/car.h"
#include "vehicle/car_factory.h"

namespace frontend_test {

class MenuWorld : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    korvask::server::LocalBackendOptions o;
    o.backend.dataFolder = serverData.path();
    o.backend.botWait = std::chrono::minutes(10);  // a lone match request stays unanswered
    backend = std::make_unique<korvask::server::LocalBackend>(o);
    std::string error;
    ASSERT_TRUE(backend->Start(&error)) << error;
    backend::VelmoConfig::SetBackendOverride("tcp://127.0.0.1:" + std::to_string(backend->Port()));
    Prepare();
  }
  void TearDown() override {
    engine::Runtime::Reset();
    if (backend) backend->Stop();
    backend.reset();
    backend::VelmoConfig::ClearBackendOverride();
    engine::Application::version = "1.0.0";
    EngineTest::TearDown();
  }
  // The run's services and scenes, as the game's start-up leaves them; not yet connected.
  void Prepare() {
    engine::Application::version = "1.5";  // a version the local backend takes
    Velmo::Core::Util::Init();
    backend::VelmoServer::Instance();
    Zandrel::GameNetwork::instance();
    // The facade's part of the toolkit's services, as the game's start-up fills it.
    auto& services = ui::UiServices::Get();
    services.facadeConnected = [] { return Connected(); };
    services.getBoolean = [](const std::string& key, bool def) { return Zandrel::GameNetwork::GetBoolean(key, def); };
    services.setBoolean = [](const std::string& key, bool value) { Zandrel::GameNetwork::SetBoolean(key, value); };
    services.designEvent = [this](const std::string& id) { design.push_back(id); };
    race::RaceHooks::Get().createCar = [](const nlohmann::json& record, const engine::Vector3& at, float heading) {
      const auto it = record.find("name");
      const std::string model = it != record.end() && it->is_string() ? it->get<std::string>() : "pejvak";
      auto parsed = vehicle::CarFactory::Load(model);
      return parsed.Success ? vehicle::CarFactory::Create(parsed.Item, at, heading) : nullptr;
    };
    frontend::RegisterMenuScenes();
  }
  static bool Connected() { return Zandrel::GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Connected; }
  void Connect() {
    Zandrel::GameNetwork::Connect();
    ASSERT_TRUE(testing_support::PumpUntil(Connected, 20));
  }
  static std::string Scene() { return engine::SceneManager::GetActiveScene().name; }
  static void Step(int n = 1, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine::Loop::Frame(dt);
  }
  // Frames of game time (no waiting on the wall clock).
  static void StepSeconds(float seconds, float dt = 1.0f / 60.0f) {
    for (float t = 0; t < seconds; t += dt) engine::Loop::Frame(dt);
  }
  // Loads the scene through the loading manager and runs frames until it is in front.
  static bool LoadThroughLoading(const std::string& name) {
    ui::LoadingManager::LoadScene(name);
    return testing_support::PumpUntil([&] {
      const auto* m = ui::LoadingManager::instance();
      return Scene() == name && m && !m->loading;
    }, 20);
  }
  static std::vector<std::string> FunnelSteps(const std::vector<std::string>& ids) {
    std::vector<std::string> steps;
    for (const auto& id : ids)
      if (id.rfind("Tutorial:StepNew:", 0) == 0) steps.push_back(id.substr(17));
    return steps;
  }

  testing_support::TempDir serverData;
  std::unique_ptr<korvask::server::LocalBackend> backend;
  std::vector<std::string> design;
};

}  // namespace frontend_test
