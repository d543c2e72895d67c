#pragma once
// The headless game's login: connects through the facade, reports every step in words that
// match its cause, and after a lost connection or one that could not be made tries again after
// 1 s, doubling the wait up to 30 s, with jitter. A refusal by the backend (maintenance, forced
// update, limited account) ends the attempts; an account the backend does not know is asked for
// again by the login page itself, 1 s later each time. Runs on the main thread; Tick is called
// once a frame.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "core/backend_address.h"
#include "core/disconnect_reason.h"

namespace korvask::app {

class LoginFlow {
 public:
  using Clock = std::chrono::steady_clock;
  using Say = std::function<void(const std::string&)>;

  // Subscribes to the backend client's events at once, so a start-up copy that connects before
  // Start is reported too (as start-up).
  LoginFlow(Velmo::Core::BackendAddress target, Say say);
  ~LoginFlow();
  LoginFlow(const LoginFlow&) = delete;
  LoginFlow& operator=(const LoginFlow&) = delete;

  // The first attempt; with `connect` false the caller's screen makes it, and the flow only
  // reports it and takes over the attempts after it.
  void Start(bool connect = true);
  // How an attempt connects (by default the facade's Connect).
  void SetConnect(std::function<void()> connect) { connect_ = std::move(connect); }
  // A due attempt, the notes on a session that is resuming, and the bound on a login that hangs.
  void Tick();
  // No more attempts; later events are not reported.
  void Stop();

  bool Started() const { return started_; }
  // Connecting or logging in right now.
  bool AttemptUnderWay() const { return attemptOpen_; }
  bool LoggedInOnce() const { return loggedInOnce_; }
  const std::optional<std::string>& Refusal() const { return refusal_; }
  // Why the last attempt or connection ended, in words.
  const std::string& LastReason() const { return lastReason_; }

  // The wait before the next attempt after `failures` failed ones in a row (1, 2, ...): 1 s
  // doubling up to 30 s, times `jitter` (0.8 to 1.2), never above 30 s.
  static double RetryDelay(int failures, double jitter);
  // The words for a reason; `linked` tells whether the connection had been made.
  std::string Words(Velmo::Core::DisconnectReason reason, bool linked) const;

 private:
  void Connect(bool call = true);
  void OnConnected();
  void OnLogin();
  void OnDisconnect(Velmo::Core::DisconnectReason reason);
  void OnRefused(const char* why);
  void OnUnknownAccount();

  Velmo::Core::BackendAddress target_;
  Say say_;
  std::function<void()> connect_;
  std::mt19937 random_;
  bool started_ = false;
  bool stopped_ = false;
  bool attemptOpen_ = false;
  bool linked_ = false;  // this attempt's connection was made
  bool online_ = false;
  bool loggedInOnce_ = false;
  bool lowNoted_ = false;
  bool pageReconnects_ = false;  // the login page makes the next attempt by itself
  int attempt_ = 0;
  int failures_ = 0;
  std::optional<Clock::time_point> retryAt_;
  Clock::time_point attemptStart_{};
  std::optional<std::string> serverError_;  // the text of an "OnError" push during this attempt
  std::optional<std::string> overrideReason_;
  std::optional<std::string> refusal_;
  std::string lastReason_;
  uint64_t subscriptions_[8] = {};
};

}  // namespace korvask::app
