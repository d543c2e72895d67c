#pragma once
// The garage against the real local backend on loopback: the facade logged in, the design
// table in the scene, the garage's race hooks filled.
#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "core/util.h"
#include "engine/engine.h"
#include "garage/design_manager.h"
#include "garage/race_link.h"
#include "network/game_network.h"
#include "server/local_backend.h"
#include "../network/logged_in_test.h"
#include "test_support.h"

namespace garage_test {

using Zandrel::GameNetwork;

class GarageWorld : public testing_support::LoggedInTest {
 protected:
  void Install() override {
    design = engine::Object::Create("Design")->AddComponent<garage::DesignManager>();
    ASSERT_TRUE(design->LoadContent());
    garage::InstallRaceHooks();
  }
  // The player's account as the backend keeps it.
  nlohmann::json Account() {
    const auto account = backend->service().AccountById(backend::VelmoServer::AccountId());
    return account ? *account : nlohmann::json::object();
  }
  // The stored "CAR" record of that car, parsed; empty when the server has none.
  nlohmann::json StoredCar(const std::string& codeName) {
    const nlohmann::json a = Account();
    const auto text = a.value("Profile", nlohmann::json::object())
                          .value("PublicObject", nlohmann::json::object())
                          .value("CAR", nlohmann::json::object())
                          .value(codeName, std::string());
    return text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text, nullptr, false);
  }
  // Frames until the server holds that record with `key` = `value`.
  template <class T>
  bool ServerHas(const std::string& codeName, const std::string& key, const T& value, double seconds = 10) {
    return testing_support::PumpUntil(
        [&] {
          const auto car = StoredCar(codeName);
          return car.is_object() && car.contains(key) && car[key] == value;
        },
        seconds);
  }

  garage::DesignManager* design = nullptr;
};

}  // namespace garage_test
