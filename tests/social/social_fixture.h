/*
 * Starts a backend in the test process, points the game client at it and lets a test act as the
 * game while other players talk to the same server. SetUp fixes the order: options, backend,
 * recorder, address override, then the client's services, because the client needs an address that
 * exists once the server has its port. Answers and pushes arrive while PumpUntil runs, so a test
 * acts first and then pumps until the effect shows. The backend and its data folder outlive
 * Restart, which is how stored state can be checked across a new start of the game.
 */
#pragma once
// The game client (backend client, facade and social services) against a real local backend on
// loopback, and other players speaking the protocol over message connections of their own (one
// backend client per process). Restart() is the game starting again; its server stays.
#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "core/game_connection.h"
#include "core/util.h"
#include "engine/engine.h"
#include "network/game_network.h"
#include "server/local_backend.h"
#include "server/request_recorder.h"
#include "social/social_services.h"
#include "test_support.h"

namespace social_test {

using nlohmann::json;
using testing_support::PumpUntil;

// Another player: its replies by id and every message the server pushed, in order.
class RawClient {
 public:
  // Subscribes before connecting, so no early message is lost. Text that is not a JSON object is
  // dropped: parse is told not to throw and gives a discarded value instead. The handler captures
  // this, so the object must stay at one address while connected.
  explicit RawClient(uint16_t port) {
    connection_.OnRecievedString.Subscribe([this](const std::string& text) {
      const json m = json::parse(text, nullptr, false);
      if (!m.is_object()) return;
      if (m.value("type", "") == "Response")
        replies_[m["data"]["id"]] = m["data"]["result"];
      else
        pushes_.push_back(m);
    });
    connection_.Connect("127.0.0.1", port, "korvask");
  }
  // Ids count up from R1 for each client and key the stored replies, so answers may arrive in a
  // different order than the requests.
  std::string Send(const std::string& name, json input) {
    const std::string id = "R" + std::to_string(next_++);
    connection_.Send(
        json{{"type", "Request"}, {"data", {{"name", name}, {"id", id}, {"input", std::move(input)}}}}.dump(), true,
        false);
    return id;
  }
  // Sends the request and waits for its answer (null when none comes).
  json Call(const std::string& name, json input = json::object()) {
    const std::string id = Send(name, std::move(input));
    // Replies are never erased, so an answer stays readable under its id. Null also stands for a
    // result that is itself null.
    if (!PumpUntil([&] { return replies_.count(id) != 0; })) return nullptr;
    return replies_[id];
  }
  void SendOneWay(const json& message) { connection_.Send(message.dump(), true, false); }
  void SendBytes(std::vector<uint8_t> bytes) { connection_.Send(std::move(bytes), false, false); }
  void SendClan(const std::string& type, const json& data) {
    SendOneWay({{"type", "Clan"}, {"Data", {{"Type", type}, {"Data", data}}}});
  }
  // The order matters: requests wait for the connection, Login needs the token Register returned,
  // and the two ids come from Content afterwards. The version 1.5 is the one SetUp gives the game.
  bool LogIn() {
    if (!PumpUntil([&] { return connection_.Status() == Velmo::Core::ConnectionStatus::Connected; })) return false;
    const json reg = Call("Register");
    if (reg.is_null()) return false;
    const json login = Call("Login", {{"LoginToken", reg["LoginToken"]}, {"Version", 1.5}});
    if (login.is_null() || login["Status"] != "Success") return false;
    const json content = Call("Content");
    if (content.is_null()) return false;
    accountId = content.value("AccountId", "");
    uniqueId = content.value("UniqueId", "");
    return true;
  }
  // The pushes of a type ("Clan" pushes: of that sub-type when given).
  std::vector<json> Pushes(const std::string& type, const std::string& subType = "") const {
    std::vector<json> out;
    for (const auto& m : pushes_) {
      if (m.value("type", "") != type) continue;
      if (!subType.empty() && !(m.contains("Data") && m["Data"].is_object() && m["Data"].value("Type", "") == subType))
        continue;
      out.push_back(m);
    }
    return out;
  }
  // Counts from the start of the connection, as pushes are never cleared. To wait for a second
  // push of a type already seen once, pass a count of 2.
  bool WaitFor(const std::string& type, const std::string& subType = "", size_t count = 1) {
    return PumpUntil([&] { return Pushes(type, subType).size() >= count; });
  }

  std::string accountId;
  std::string uniqueId;

 private:
  Velmo::Core::GameConnection connection_;
  std::map<std::string, json> replies_;
  std::vector<json> pushes_;
  int next_ = 1;
};

class SocialTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Application::version = "1.5";
    korvask::server::LocalBackendOptions o;
    o.backend.dataFolder = serverData.path();
    o.backend.clubs.createCost = 0;
    o.backend.chatRooms.burst = 1000;
    o.backend.clubs.chatBurst = 1000;
    // Runs after the defaults above, so a derived test's values win, and before the backend is
    // built from them.
    Configure(o);
    backend = std::make_unique<korvask::server::LocalBackend>(o);
    std::string error;
    ASSERT_TRUE(backend->Start(&error)) << error;
    // Attached before Prepare, so the client's requests are recorded from its first one.
    recorder = std::make_unique<korvask::server::RequestRecorder>(backend->service());
    backend::VelmoConfig::SetBackendOverride("tcp://127.0.0.1:" + std::to_string(backend->Port()));
    Prepare();
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& line : log->Lines()) std::cerr << "log: " << line.text << "\n";
    // The client goes first, then the other players, while the server still runs. The recorder was
    // built on the backend's service and is therefore released before the backend.
    engine::Runtime::Reset();
    others.clear();
    if (backend) backend->Stop();
    recorder.reset();
    backend.reset();
    backend::VelmoConfig::ClearBackendOverride();
    engine::Application::version = "1.0.0";
    EngineTest::TearDown();
  }
  virtual void Configure(korvask::server::LocalBackendOptions&) {}

  // What the game does at start.
  void Prepare() {
    // Set before Instance() is first called, so the connection starts with these short times.
    backend::VelmoServer::ConnectionOptions().resumeWindow = 1.0;
    backend::VelmoServer::ConnectionOptions().link.resumeRetryDelay = 0.2;
    Velmo::Core::Util::Init();
    backend::VelmoServer::Instance();
    Zandrel::GameNetwork::instance();
    social::InstallSocialServices();
  }
  void Restart() {
    engine::Runtime::Reset();
    // Set again after the reset and before the services are made, as in SetUp. The address
    // override is left in place, so the client finds the same server.
    engine::Application::version = "1.5";
    Prepare();
  }
  bool Login() {
    Zandrel::GameNetwork::Connect();
    return PumpUntil([] { return Zandrel::GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Connected; }, 10);
  }
  // Holds at once when nothing is pending, so it also suits a step that should have sent nothing.
  bool Settle() {
    return PumpUntil([] { return backend::VelmoServer::Instance()->PendingRequestCount() == 0; });
  }
  // Another logged-in player.
  RawClient& Other() {
    // Held by pointer so that the returned reference, and the this captured in the client's
    // handler, stay valid when the vector grows.
    others.push_back(std::make_unique<RawClient>(backend->Port()));
    EXPECT_TRUE(others.back()->LogIn());
    return *others.back();
  }
  // Runs frames for a little while (for checks that something does not happen).
  void Frames(int n) {
    // The condition never holds, so each turn pumps until its 0.01 limit runs out.
    for (int i = 0; i < n; ++i) PumpUntil([] { return false; }, 0.01);
  }
  bool Warned(const std::string& part) const {
    for (const auto& line : log->Lines())
      if (line.text.find(part) != std::string::npos) return true;
    return false;
  }
  korvask::server::BackendService& service() { return backend->service(); }

  testing_support::TempDir serverData;
  std::unique_ptr<korvask::server::LocalBackend> backend;
  std::unique_ptr<korvask::server::RequestRecorder> recorder;
  std::vector<std::unique_ptr<RawClient>> others;
};

}  // namespace social_test
