#pragma once
// Result pages against the real local backend on loopback, over a real story race when a test
// needs one: the race's result hooks open the pages, grants go through the facade, and the
// account is read back from the backend's store.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "frontend/result_hooks.h"
#include "frontend/result_page.h"
#include "frontend/result_pages.h"
#include "network/game_network.h"
#include "race/story_fixture.h"
#include "ui/loading_manager.h"

namespace frontend_test {

using Zandrel::GameNetwork;

class ResultWorld : public race_test::StoryWorld {
 protected:
  void SetUp() override {
    StoryWorld::SetUp();
    RegisterLoadingOverlay();
  }
  static void RegisterLoadingOverlay() {
    engine::Templates::Register(ui::LoadingManager::kTemplatePath, engine::ObjectTemplate([] {
                                  engine::Object* o = engine::Object::Create("LoadingObj");
                                  o->AddComponent<ui::LoadingManager>();
                                  return o;
                                }));
  }
  // The request of a race that has ended, for pages opened without a race scene.
  static void Request(race::GameProperty::GameType type, int level, int seed) {
    race::GameProperty gp;
    gp.type = type;
    gp.chapter = 1;
    gp.level = level;
    race::UniversalGameMnager::_gameProperty() = gp;
    engine::Random::InitState(seed);
  }
  // Frames until the client's sent changes have reached the server and every reply is in.
  static bool Settle(double seconds = 10) {
    return testing_support::PumpUntil([] { return backend::VelmoServer::Instance()->PendingRequestCount() == 0; },
                                      seconds);
  }
  // The coins and XP the backend holds for the player.
  double StoredResource(const std::string& name) {
    const auto account = backend->service().AccountById(backend::VelmoServer::AccountId());
    if (!account) return -1;
    const nlohmann::json resources = account->value("Resources", nlohmann::json::object());
    const auto it = resources.find(name);
    return it != resources.end() && it->is_object() ? it->value("Value", 0.0) : 0.0;
  }
  bool StoredBecomes(const std::string& name, double value, double seconds = 10) {
    return testing_support::PumpUntil([&] { return StoredResource(name) == value; }, seconds);
  }
  static std::vector<std::string> Titles(const frontend::ResultPage& page) {
    std::vector<std::string> titles;
    for (const auto& row : page.endBonuses) titles.push_back(row.title);
    return titles;
  }
  static void Wait(float seconds) {
    for (float t = 0; t < seconds; t += engine::Time::fixedDeltaTime()) Step();
  }
};

}  // namespace frontend_test
