#pragma once
// The facade against a real local backend and image server on loopback, each with its own data
// folder. Restart() is the game starting again: every object and static state of the client
// goes, its data folder stays.
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_resource.h"
#include "core/util.h"
#include "engine/engine.h"
#include "network/game_network.h"
#include "network/zandrel_resource.h"
#include "server/image_server.h"
#include "server/local_backend.h"
#include "server/request_recorder.h"
#include "test_support.h"

namespace facade_test {

using Zandrel::DisconnectReason;
using Zandrel::GameNetoworkStatus;
using Zandrel::GameNetwork;

// Records every event of the facade, with the status seen when it came.
struct Recorder : Zandrel::NetworkEventHandler {
  std::vector<std::string> events;
  std::vector<GameNetoworkStatus> statuses;
  std::vector<DisconnectReason> reasons;
  std::vector<GameNetoworkStatus> reasonStatuses;  // the status each reason found
  std::vector<Zandrel::LoginData> logins;
  void Note(const char* e) {
    events.push_back(e);
    statuses.push_back(GameNetwork::GetStatus());
  }
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
  void OnLoginToServer(const Zandrel::LoginData& d) override {
    Note("login");
    logins.push_back(d);
  }
  void OnDisconnect(DisconnectReason r) override {
    Note("disconnect");
    reasons.push_back(r);
    reasonStatuses.push_back(GameNetwork::GetStatus());
  }
  void OnConnected() override { Note("connected"); }
  void OnGetContent() override { Note("content"); }
};

class FacadeTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Application::version = "1.5";
    StartServer();
    images_ = std::make_unique<korvask::server::ImageServer>(
        imagesIo_, korvask::server::ImageServerOptions{"127.0.0.1", 0, serverData.path() / "pictures"});
    images_->Start();
    imagesThread_ = std::thread([this] { imagesIo_.run(); });
    Prepare();
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& line : log->Lines()) std::cerr << "log: " << line.text << "\n";
    engine::Runtime::Reset();
    if (backend) backend->Stop();
    requestRecorder.reset();
    backend.reset();
    images_->Stop();
    imagesWork_.reset();
    imagesIo_.stop();
    imagesThread_.join();
    backend::VelmoConfig::ClearBackendOverride();
    engine::Application::version = "1.0.0";
    EngineTest::TearDown();
  }

  void StartServer() {
    korvask::server::LocalBackendOptions o;
    o.backend.dataFolder = serverData.path();
    o.backend.clockOffset = serverClockOffset;
    requestRecorder.reset();
    backend = std::make_unique<korvask::server::LocalBackend>(o);
    std::string error;
    ASSERT_TRUE(backend->Start(&error)) << error;
    requestRecorder = std::make_unique<korvask::server::RequestRecorder>(backend->service());
    backend::VelmoConfig::SetBackendOverride("tcp://127.0.0.1:" + std::to_string(backend->Port()));
  }

  // What the game does at start: the main-thread queue, the backend client, the facade with
  // the image server's address, a recording handler.
  void Prepare() {
    // A server that goes away is given up on within about a second.
    backend::VelmoServer::ConnectionOptions().resumeWindow = 1.0;
    backend::VelmoServer::ConnectionOptions().link.keepAliveTime = 0.1;
    backend::VelmoServer::ConnectionOptions().link.linkDisconnectTime = 0.6;
    backend::VelmoServer::ConnectionOptions().link.resumeRetryDelay = 0.2;
    Velmo::Core::Util::Init();
    backend::VelmoServer::Instance();
    auto* resource = ZandrelResource::instance();
    resource->serverAddress = "127.0.0.1";
    resource->fileServerPort = images_->port();
    recorder = Recorder{};
    GameNetwork::SetEventHandler(&recorder);
  }
  void Restart() {
    engine::Runtime::Reset();
    engine::Application::version = "1.5";
    Prepare();
  }

  bool Login(double seconds = 30) {
    GameNetwork::Connect();
    return testing_support::PumpUntil([] { return GameNetwork::GetStatus() == GameNetoworkStatus::Connected; },
                                      seconds);
  }
  // Frames until the backend client has no request waiting (its replies are in).
  bool Settle(double seconds = 30) {
    return testing_support::PumpUntil([] { return backend::VelmoServer::Instance()->PendingRequestCount() == 0; },
                                      seconds);
  }
  korvask::server::BackendService& service() { return backend->service(); }
  // The requests the server was told of since it started.
  const korvask::server::RequestRecorder& requests() const { return *requestRecorder; }

  std::chrono::seconds serverClockOffset{0};  // set before SetUp to run the server's clock ahead
  testing_support::TempDir serverData;
  std::unique_ptr<korvask::server::LocalBackend> backend;
  std::unique_ptr<korvask::server::RequestRecorder> requestRecorder;
  boost::asio::io_context imagesIo_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> imagesWork_{imagesIo_.get_executor()};
  std::thread imagesThread_;
  std::unique_ptr<korvask::server::ImageServer> images_;
  Recorder recorder;
};

}  // namespace facade_test
