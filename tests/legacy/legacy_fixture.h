/*
 * Runs the client link against a server living in the same process, with the server's I/O on its
 * own thread and the engine's frames on the test thread. A test calls Connect, then pumps frames
 * until a condition on the recorder, the link or the server holds. The fixture shortens the link's
 * timeouts for the length of a test and restores them afterwards.
 */
#pragma once
// The older server link against the local legacy server on loopback.
#include <chrono>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "legacy/game_network_old.h"
#include "legacy/legacy_token.h"
#include "network/zandrel_resource.h"
#include "server/legacy_server.h"
#include "test_support.h"

namespace legacy_test {

// Runs frames paced to the wall clock (the link's keep-alives are real time) until pred holds.
inline bool PumpRealtime(const std::function<bool()>& pred, double maxSeconds = 30.0) {
  using clock = std::chrono::steady_clock;
  // The deadline uses the steady clock, so a change of the system time cannot shorten or lengthen
  // the wait.
  const auto end = clock::now() + std::chrono::duration<double>(maxSeconds);
  auto last = clock::now();
  // The condition is tested before the deadline, so one that already holds returns true without
  // running a frame. A condition that is always false turns the call into a plain wait with the
  // engine running, as the tests do to show that nothing more happens.
  while (!pred()) {
    if (clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    const auto now = clock::now();
    // The frame gets the time that really passed, not the 4 ms asked for, because a sleep may last
    // longer. Engine time thus keeps up with the wall clock.
    engine::Loop::Frame(std::chrono::duration<float>(now - last).count());
    last = now;
  }
  return true;
}

// Records the callbacks in order as short words. Arguments are kept for logins and disconnects,
// whose contents the tests compare.
struct Recorder : Zandrel::GameNetworkOldEventHandler {
  std::vector<std::string> events;
  std::vector<Zandrel::DisconnectReason> disconnects;
  std::vector<Zandrel::LoginData> logins;
  int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
  void OnLoginToServer(const Zandrel::LoginData& d) override {
    events.push_back("login");
    logins.push_back(d);
  }
  void OnDisconnect(Zandrel::DisconnectReason r) override {
    events.push_back("disconnect");
    disconnects.push_back(r);
  }
  void OnMatched(Zandrel::legacy::GameSession&) override { events.push_back("matched"); }
  void OnRematchRequest(Zandrel::legacy::ZandrelPlayer&) override { events.push_back("rematch"); }
  void OnMatching() override { events.push_back("matching"); }
  void OnPlayerFinishedGame(Zandrel::legacy::ZandrelPlayer&) override { events.push_back("finished"); }
  void OnLeftPlayer(Zandrel::legacy::ZandrelPlayer&) override { events.push_back("left"); }
  void OnFinishedGameResult(const Zandrel::legacy::SessionResultOld&) override { events.push_back("result"); }
  void OnSessionMessage(Zandrel::legacy::ZandrelPlayer&, const std::string&) override { events.push_back("message"); }
  void OnConnected() override { events.push_back("connected"); }
  void OnGetContent() override { events.push_back("content"); }
  void OnLowConnection() override { events.push_back("low"); }
  void OnOpenGlobalChat(const std::vector<Zandrel::ChatMessage>&) override { events.push_back("openchat"); }
  void OnRecievedGlobalMessage(const Zandrel::ChatMessage&) override { events.push_back("chat"); }
  void OnRecievedInboxMessage(const Zandrel::legacy::InboxMessage&) override { events.push_back("inbox"); }
};

class LegacyLinkTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The options are shared by the whole process and changed through this reference, so a copy is
    // taken first for TearDown to put back.
    auto& o = Zandrel::GameNetworkOld::options();
    saved_ = o;
    o.keepAlivePeriod = 0.2;
    // Silence must lead to a resume attempt before the link gives up, so this time has to stay
    // well below giveUpAfter: 1.0 s against 2.5 s.
    o.resumeAfterSilence = 1.0f;
    o.resumeWaitAfterSilence = 0.5f;
    o.resumeWaitAfterError = 0.3f;
    o.giveUpAfter = 2.5f;
    o.connectTimeout = 2.0;
    server_ = std::make_unique<korvask::server::LegacyServer>(io_, korvask::server::LegacyServer::Options{0, 0.2});
    server_->Start();
    thread_ = std::thread([this] { io_.run(); });
    auto* resource = ZandrelResource::instance();
    resource->serverAddress = "127.0.0.1";
    // The port is asked of the started server, and the address and port must be in the resource
    // before a test calls Connect.
    resource->port = server_->port();
    link = Zandrel::GameNetworkOld::instance();
    Zandrel::GameNetworkOld::SetEventHandler(&recorder);
  }
  void TearDown() override {
    // Looks for an existing link rather than creating one. The handler is detached before Close so
    // that closing cannot call back into the recorder.
    if (auto* n = Zandrel::GameNetworkOld::existing()) {
      n->eventHandler = nullptr;
      n->Close();
    }
    EngineTest::TearDown();
    server_->Stop();
    // Without the guard, and with the context stopped, run() can return. The join has to come
    // before the members are destroyed, since destroying a thread that is still joinable ends the
    // process.
    work_.reset();
    io_.stop();
    thread_.join();
    Zandrel::GameNetworkOld::options() = saved_;
  }
  korvask::server::LegacyServer& server() { return *server_; }
  bool Connected() const { return link->status == Zandrel::GameNetoworkStatus::Connected; }

  Zandrel::GameNetworkOld* link = nullptr;
  Recorder recorder;

 private:
  boost::asio::io_context io_;
  // Keeps run() from returning while the server has nothing to do. It is declared after io_
  // because its initializer uses it, and it is optional so that TearDown can release it early.
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_{io_.get_executor()};
  std::unique_ptr<korvask::server::LegacyServer> server_;
  std::thread thread_;
  Zandrel::GameNetworkOld::Options saved_;
};

}  // namespace legacy_test
