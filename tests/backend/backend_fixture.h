#pragma once
// A backend client against a real local backend on a loopback port, each with its own data
// folder. Restart() is the game starting again: every object and static state of the client goes,
// its data folder stays.
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "core/util.h"
#include "engine/engine.h"
#include "server/local_backend.h"
#include "server/request_recorder.h"
#include "test_support.h"

namespace backend_testing {

class BackendTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Application::version = "1.5";
    StartServer();
    Prepare();
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& line : log->Lines()) std::cerr << "log: " << line.text << "\n";
    engine::Runtime::Reset();  // the client goes first, so its writers end in its own folder
    if (backend) backend->Stop();
    requestRecorder.reset();
    backend.reset();
    backend::VelmoConfig::ClearBackendOverride();
    engine::Application::version = "1.0.0";
    EngineTest::TearDown();
  }

  virtual korvask::server::LocalBackendOptions Options() {
    korvask::server::LocalBackendOptions o;
    o.backend.dataFolder = serverFolder;
    o.backend.botWait = std::chrono::seconds(30);
    return o;
  }

  // A server on the folder (the same one again: a restart of the server).
  void StartServer(uint16_t port = 0, std::filesystem::path folder = {}) {
    serverFolder = folder.empty() ? (serverFolder.empty() ? serverData.path() : serverFolder) : folder;
    auto options = Options();
    options.server.port = port;
    requestRecorder.reset();
    backend = std::make_unique<korvask::server::LocalBackend>(options);
    std::string error;
    ASSERT_TRUE(backend->Start(&error)) << error;
    requestRecorder = std::make_unique<korvask::server::RequestRecorder>(backend->service());
    backend::VelmoConfig::SetBackendOverride("tcp://127.0.0.1:" + std::to_string(backend->Port()));
  }
  void StopServer() { backend->Stop(); }

  // What the game does at start: the main-thread queue and the backend client.
  void Prepare() {
    // A dropped link is given up quickly, so a stopped server is noticed within a second or two.
    backend::VelmoServer::ConnectionOptions().resumeWindow = 1.0;
    backend::VelmoServer::ConnectionOptions().link.resumeRetryDelay = 0.2;
    Velmo::Core::Util::Init();
    backend::VelmoServer::Instance();
  }
  void Restart() {
    engine::Runtime::Reset();
    engine::Application::version = "1.5";
    Prepare();
  }

  bool ConnectAndLogin(double seconds = 30) {
    backend::VelmoServer::Connect();
    return testing_support::PumpUntil([] { return backend::VelmoServer::IsOnline(); }, seconds);
  }
  korvask::server::BackendService& service() { return backend->service(); }
  // The server's side of an account: a resource's value (0 when it has none), its "Client" document.
  double ServerValue(const std::string& accountId, const std::string& name) {
    const auto a = service().AccountById(accountId);
    if (!a) {
      ADD_FAILURE() << "the server knows no account " << accountId;
      return 0.0;
    }
    const auto& resources = a->value("Resources", nlohmann::json::object());
    return resources.contains(name) ? resources[name]["Value"].get<double>() : 0.0;
  }
  nlohmann::json ServerClient(const std::string& accountId) {
    const auto a = service().AccountById(accountId);
    if (!a) {
      ADD_FAILURE() << "the server knows no account " << accountId;
      return nullptr;
    }
    return a->value("Client", nlohmann::json());
  }
  // The requests the server was told of since it started.
  const korvask::server::RequestRecorder& requests() const { return *requestRecorder; }

  testing_support::TempDir serverData;
  testing_support::TempDir otherServerData;  // for a second server that knows nothing
  std::filesystem::path serverFolder;
  std::unique_ptr<korvask::server::LocalBackend> backend;
  std::unique_ptr<korvask::server::RequestRecorder> requestRecorder;
};

}  // namespace backend_testing
