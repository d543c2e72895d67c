/*
 * Gives each test its own running server and two records to compare: RecordingHandler holds what
 * reached the server side, Received what a client connection delivered. A test calls
 * NewConnection, then ConnectAndWait, and pumps frames until the records show what it expects. The
 * handler guards its record with a mutex. Received has no lock and relies on events being raised
 * on the main thread, which offMainThread checks.
 */
#pragma once
// A local backend on an ephemeral loopback port with short periods, a recording service, and
// helpers to run message connections against it from the test's main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/game_connection.h"
#include "core/transport_threads.h"
#include "core/util.h"
#include "server/server.h"
#include "test_support.h"

namespace transport_test {

using Velmo::Core::DisconnectReason;
using Velmo::Core::GameConnection;

// Records what each session sent, in order; echoes when asked.
class RecordingHandler : public korvask::server::MessageHandler {
 public:
  void OnOpen(const std::shared_ptr<korvask::server::ClientSession>& s) override {
    std::lock_guard lock(mutex);
    sessions.push_back(s);
  }
  // The text is stored before the echo is sent, so a client that holds the echo can count on
  // finding the message in Strings(). The lock is released first, because a send that led back
  // into this handler on the same thread would otherwise deadlock.
  void OnString(const std::shared_ptr<korvask::server::ClientSession>& s, const std::string& text) override {
    {
      std::lock_guard lock(mutex);
      strings.push_back(text);
    }
    if (echo) s->SendString("echo:" + text, true);
  }
  void OnBytes(const std::shared_ptr<korvask::server::ClientSession>& s, const std::vector<uint8_t>& b) override {
    {
      std::lock_guard lock(mutex);
      binaries.push_back(b);
    }
    if (echo) s->SendBytes(b, false);
  }
  void OnControl(const std::shared_ptr<korvask::server::ClientSession>&, const std::string& name, bool flag) override {
    std::lock_guard lock(mutex);
    // Name and flag become one string, so a control "x" with true is stored as "x=1".
    controls.push_back(name + (flag ? "=1" : "=0"));
  }
  void OnClose(const std::shared_ptr<korvask::server::ClientSession>&, korvask::server::CloseReason r) override {
    std::lock_guard lock(mutex);
    closes.push_back(r);
  }

  // Returns a copy, which the test can compare without the lock while more messages are being
  // added.
  std::vector<std::string> Strings() {
    std::lock_guard lock(mutex);
    return strings;
  }
  size_t StringCount() {
    std::lock_guard lock(mutex);
    return strings.size();
  }
  std::vector<std::string> Controls() {
    std::lock_guard lock(mutex);
    return controls;
  }
  std::vector<korvask::server::CloseReason> Closes() {
    std::lock_guard lock(mutex);
    return closes;
  }
  size_t SessionCount() {
    std::lock_guard lock(mutex);
    return sessions.size();
  }
  // Null until session `i` has opened. OnClose removes nothing from the list, so an index stays
  // valid after a close and SessionCount() counts every open so far.
  std::shared_ptr<korvask::server::ClientSession> Session(size_t i = 0) {
    std::lock_guard lock(mutex);
    return i < sessions.size() ? sessions[i] : nullptr;
  }

  // Read outside the mutex by the message callbacks while a test may switch it, hence atomic.
  std::atomic<bool> echo{true};
  std::mutex mutex;
  std::vector<std::shared_ptr<korvask::server::ClientSession>> sessions;
  std::vector<std::string> strings;
  std::vector<std::vector<uint8_t>> binaries;
  std::vector<std::string> controls;
  std::vector<korvask::server::CloseReason> closes;
};

// What a message connection delivered on the main thread.
struct Received {
  std::vector<std::string> strings;
  std::vector<std::vector<uint8_t>> binaries;
  std::vector<DisconnectReason> disconnects;
  // A count rather than a flag, so that ConnectAndWait can tell a repeated connected event from a
  // single one.
  int connected = 0;
  bool offMainThread = false;  // any event raised off the main thread
};

class TransportTest : public testing_support::EngineTest {
 protected:
  static constexpr const char* kService = "Game";

  void SetUp() override {
    EngineTest::SetUp();
    Velmo::Core::Util::Init();
    handler = std::make_shared<RecordingHandler>();
    korvask::server::ServerOptions o;
    o.keepAliveTime = 0.1;
    o.linkSilenceLimit = 2.0;
    o.resumeWindow = 10.0;
    server = std::make_unique<korvask::server::Server>(o);
    server->AddService(kService, handler);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }

  void TearDown() override {
    // Connections go first, while the server is still running. The wait after Stop keeps transport
    // threads from running on into the next test, and fails this one if they are not idle within
    // ten seconds.
    connections.clear();
    if (server) server->Stop();
    EXPECT_TRUE(Velmo::Core::TransportThreads::WaitIdle(10.0)) << "transport threads still running";
    EngineTest::TearDown();
  }

  // The keep-alive time is a sixth of the link's disconnect time, which leaves room for a few late
  // ones. The resume window of 3 is shorter than the server's 10.
  static GameConnection::Options ShortOptions() {
    GameConnection::Options o;
    o.resumeWindow = 3.0;
    o.senderIdleTime = 0.3;
    o.link.keepAliveTime = 0.1;
    o.link.linkDisconnectTime = 0.6;
    o.link.resumeRetryDelay = 0.1;
    return o;
  }

  std::string TcpAddress() const { return "127.0.0.1"; }
  std::string WsAddress() const { return "ws://127.0.0.1"; }

  // A message connection whose events are recorded into `out`.
  GameConnection& NewConnection(Received& out, const GameConnection::Options& options = ShortOptions()) {
    // Held by pointer, so the reference returned here stays valid when later connections make the
    // vector grow.
    connections.push_back(std::make_unique<GameConnection>(options));
    GameConnection& c = *connections.back();
    // Only sets the flag; the event is still recorded. Each subscriber keeps its own copy of this
    // lambda, because the local one is gone once the function returns.
    auto onMain = [&out] {
      if (!engine::Runtime::IsMainThread()) out.offMainThread = true;
    };
    c.OnConnectedToServer.Subscribe([&out, onMain] {
      onMain();
      ++out.connected;
    });
    c.OnDisconnect.Subscribe([&out, onMain](DisconnectReason r) {
      onMain();
      out.disconnects.push_back(r);
    });
    c.OnRecievedString.Subscribe([&out, onMain](const std::string& s) {
      onMain();
      out.strings.push_back(s);
    });
    c.OnRecievedBytes.Subscribe([&out, onMain](const std::vector<uint8_t>& b) {
      onMain();
      out.binaries.push_back(b);
    });
    return c;
  }

  bool ConnectAndWait(GameConnection& c, Received& out, const std::string& address) {
    c.Connect(address, server->Port(), kService);
    // A disconnect also ends the wait, so a refused connection fails at once instead of after 30
    // seconds. With no connected event the second condition then makes the result false.
    return testing_support::PumpUntil([&] { return out.connected > 0 || !out.disconnects.empty(); }, 30.0) &&
           out.connected == 1;
  }

  static bool Pump(const std::function<bool()>& pred, double seconds = 30.0) {
    return testing_support::PumpUntil(pred, seconds);
  }
  // Runs frames for about `seconds` of wall time.
  static void PumpFor(double seconds) {
    // The condition never holds, so the time limit is what ends the pumping.
    testing_support::PumpUntil([] { return false; }, seconds);
  }

  std::shared_ptr<RecordingHandler> handler;
  std::unique_ptr<korvask::server::Server> server;
  std::vector<std::unique_ptr<GameConnection>> connections;
};

}  // namespace transport_test
