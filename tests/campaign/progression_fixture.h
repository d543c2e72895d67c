#pragma once
// Progression against the real local backend on loopback: the facade logged in, the
// progression's hooks filled. Restart() is the game starting again (run state goes, the server
// and its data stay); AdvanceServer() moves the server's clock and lets the client's follow.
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
#include "../backend/local_backend_test.h"
#include "test_support.h"

namespace progression_test {

using Zandrel::GameNetwork;

class ProgressionWorld : public testing_support::LocalBackendTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    StartBackend();
    if (HasFatalFailure()) return;
    Connect();
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& line : log->Lines()) std::cerr << "log: " << line.text << "\n";
    StopBackend();
    EngineTest::TearDown();
  }
  void Connect() {
    engine::Application::version = "1.5";
    Velmo::Core::Util::Init();
    backend::VelmoServer::Instance();
    campaign::InstallProgressionHooks();
    GameNetwork::Connect();
    ASSERT_TRUE(testing_support::PumpUntil(
        [] { return GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Connected; }, 10));
  }
  void Restart() {
    ASSERT_TRUE(Settle());
    engine::Runtime::Reset();
    run.reset();
    log.reset();
    EngineTest::SetUp();
    Connect();
  }
  static bool Settle(double seconds = 10) {
    testing_support::PumpUntil([] { return false; }, 0.2);
    return testing_support::PumpUntil([] { return backend::VelmoServer::Instance()->PendingRequestCount() == 0; },
                                      seconds);
  }
  void AdvanceServer(int64_t seconds) {
    backend->service().AdvanceClock(seconds);
    bool synced = false;
    backend::VelmoServer::SyncServerTime([&synced] { synced = true; });
    ASSERT_TRUE(testing_support::PumpUntil([&synced] { return synced; }, 10));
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
