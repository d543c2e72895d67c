#pragma once
// A test whose facade is logged in to an in-process local backend on loopback.
#include <cstdint>
#include <iostream>

#include "../backend/local_backend_test.h"
#include "backend/velmo_server.h"
#include "core/util.h"
#include "network/game_network.h"
#include "test_support.h"

namespace testing_support {

// The facade logged in to the local backend. Install() fills what the fixture needs after each
// engine start, before the login; Restart() is the game starting again (run state goes, the
// server and its data stay); AdvanceServer() moves the server's clock and lets the client's
// follow. A failed test prints the run's log.
class LoggedInTest : public LocalBackendTest {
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
  virtual void Install() {}
  void Connect() {
    engine::Application::version = "1.5";
    Velmo::Core::Util::Init();
    backend::VelmoServer::Instance();
    Install();
    if (HasFatalFailure()) return;
    Zandrel::GameNetwork::Connect();
    ASSERT_TRUE(PumpUntil(
        [] { return Zandrel::GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Connected; }, 10));
  }
  void Restart() {
    engine::Runtime::Reset();
    run.reset();
    log.reset();
    EngineTest::SetUp();
    Connect();
  }
  // Frames until the client's sent changes have reached the server and every reply is in.
  static bool Settle(double seconds = 10) {
    return PumpUntil([] { return backend::VelmoServer::Instance()->PendingRequestCount() == 0; }, seconds);
  }
  void AdvanceServer(int64_t seconds) {
    backend->service().AdvanceClock(seconds);
    bool synced = false;
    backend::VelmoServer::SyncServerTime([&synced] { synced = true; });
    ASSERT_TRUE(PumpUntil([&synced] { return synced; }, 10));
  }
};

}  // namespace testing_support
