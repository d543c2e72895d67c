#pragma once
// Result pages against the real local backend on loopback, over a real story race when a test
// needs one: the race's result hooks open the pages, grants go through the facade, and the
// account is read back from the backend's store.
#include <memory>
#include <optional>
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
  static void Request(race::GameProperty::GameType type, int level, int seed,
                      std::optional<std::vector<race::ScoreReward>> tiers = std::nullopt) {
    race::GameProperty gp;
    gp.type = type;
    gp.chapter = 1;
    gp.level = level;
    gp.scoreRewards = std::move(tiers);
    race::UniversalGameMnager::_gameProperty() = gp;
    engine::Random::InitState(seed);
  }
  // The page of a race of `mode` that ended, opened without a race scene (or over the one a
  // test started), after a frame.
  static frontend::ResultPage* Open(race::GameProperty::GameType mode, bool win, float score = 0.0f) {
    race::RaceResult r;
    r.mode = mode;
    r.win = win;
    r.place = win ? 1 : 2;
    r.score = score;
    frontend::ResultPage* page = frontend::ResultPages::Open(r);
    Step();
    return page;
  }
  static int RowCoins(const frontend::ResultPage& page, const std::string& title) {
    for (const auto& row : page.endBonuses)
      if (row.title == title) return row.earnedCoin;
    return -1;
  }
  // Frames until the client's sent changes have reached the server and every reply is in.
  static bool Settle(double seconds = 10) {
    return testing_support::PumpUntil([] { return backend::VelmoServer::Instance()->PendingRequestCount() == 0; },
                                      seconds);
  }
  // Frames until the backend holds the player pref `dottedKey` as `value`.
  bool PrefReachesServer(const std::string& dottedKey, const std::string& value, double seconds = 10) {
    return testing_support::PumpUntil(
        [&] {
          const auto account = backend->service().AccountById(backend::VelmoServer::AccountId());
          if (!account) return false;
          nlohmann::json node = account->value("Client", nlohmann::json::object()).value("Prefs", nlohmann::json::object());
          size_t from = 0;
          while (true) {
            const size_t dot = dottedKey.find('.', from);
            const std::string part = dottedKey.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
            if (!node.is_object() || !node.contains(part)) return false;
            node = node[part];
            if (dot == std::string::npos) break;
            from = dot + 1;
          }
          return node.is_string() && node.get<std::string>() == value;
        },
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
