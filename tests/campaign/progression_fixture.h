#pragma once
// Progression against the real local backend on loopback: the facade logged in, the
// progression's hooks filled.
#include <cstdint>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/velmo_server.h"
#include "campaign/progression_links.h"
#include "core/util.h"
#include "engine/engine.h"
#include "network/game_network.h"
#include "server/local_backend.h"
#include "../network/logged_in_test.h"
#include "test_support.h"

namespace progression_test {

using Zandrel::GameNetwork;

class ProgressionWorld : public testing_support::LoggedInTest {
 protected:
  void Install() override { campaign::InstallProgressionHooks(); }
  // Also waits out the changes still being batched.
  static bool Settle(double seconds = 10) {
    Pump(0.2);
    return LoggedInTest::Settle(seconds);
  }
  void Restart() {
    ASSERT_TRUE(Settle());
    LoggedInTest::Restart();
  }
  // To a minute past the next server midnight.
  void AdvanceToNextServerDay() {
    const auto now = GameNetwork::GetServerDateTime();
    const auto next = now.Date().AddDays(1).AddMinutes(1);
    AdvanceServer(static_cast<int64_t>((next - now).TotalSeconds()));
  }
  static void Pump(double seconds) { testing_support::PumpUntil([] { return false; }, seconds); }
};

}  // namespace progression_test
