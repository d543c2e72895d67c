#pragma once
// The local backend's race-session service: hosts the race sessions that matchmaking forms,
// routes each member's session frames (binary messages of kind 10) to its session by the
// session's hash, drives every session's clock and deliveries on a timer of the server's
// io_context, and tells a session when a member's connection ends. Members are known by
// account; the login side ties each client session to its account (BindAccount). A switch
// delays and jitters what the sessions send, and another moves their clock ahead, for tests.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include "server/message_handler.h"
#include "server/race_session_host.h"
#include "server/server.h"

namespace korvask::server {

class RaceSessionService : public MessageHandler,
                           public ServerModule,
                           public std::enable_shared_from_this<RaceSessionService> {
 public:
  struct Options {
    RaceSessionSettings settings;
    double advancePeriod = 0.005;  // seconds between the sessions' clock turns
    // Real seconds a closed session stays open to Inspect once all it sent is delivered; then
    // it is removed.
    double finishedGrace = 30.0;
  };
  struct Snapshot {
    bool started = false;
    bool closed = false;
    float sessionTime = 0;  // now, on the session's clock
    size_t relayedCalls = 0;
    size_t droppedFrames = 0;
    std::string lastError;
    nlohmann::json finishResult;
  };

  RaceSessionService();
  explicit RaceSessionService(Options options);

  // Any thread. The delivery delay and jitter of the sessions hosted from now on.
  void SetDelivery(double delay, double jitter);
  // Any thread. Moves the sessions' clock ahead by `seconds` (not above 0: nothing), for tests
  // of a race's time limit.
  void AdvanceClock(double seconds);
  // Any thread. A session to host; it starts once every human member has a connection.
  void Host(std::string sessionId, nlohmann::json config, std::vector<nlohmann::json> members);
  // Any thread. The client session belongs to the account.
  void BindAccount(const std::shared_ptr<ClientSession>& session, std::string accountId);
  // Any thread. None for a session never hosted or already removed.
  std::optional<Snapshot> Inspect(const std::string& sessionId);
  // Frames not routed or dropped by a session, removed sessions' included.
  size_t DroppedFrames();

  // io thread: kind-10 messages of a member; other kinds are not this service's.
  void OnBytes(const std::shared_ptr<ClientSession>& session, const std::vector<uint8_t>& bytes) override;
  void OnClose(const std::shared_ptr<ClientSession>& session, CloseReason reason) override;
  void Start(Server& server) override;
  void Stop() override;

 private:
  double Now() const;
  double RealNow() const;
  void Tick();
  // Removes the sessions closed and delivered for the grace time (mutex_ held).
  void RemoveFinished();
  void Schedule();

  Options options_;
  const std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
  std::atomic<double> advanced_{0.0};
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<RaceSessionHost>> hosts_;
  std::map<std::string, double> deliveredAt_;  // closed sessions with nothing left to send
  size_t removedDropped_ = 0;
  std::map<const ClientSession*, std::string> accountOf_;
  std::map<std::string, std::weak_ptr<ClientSession>> sessionOf_;
  size_t unrouted_ = 0;
  std::unique_ptr<boost::asio::steady_timer> timer_;
  bool stopped_ = false;
};

}  // namespace korvask::server
