#pragma once
// "Timer.Set" on the local backend: a countdown per (account, timer id) on the server's clock;
// when one runs out, the account's clients get the push {"type": "Timer.OnFinished", "data":
// {"id"}}. Setting the same id again restarts it. The caller stores each timer's end (wall clock)
// and restores the timers after a restart; `finished` tells it when one ran out. Runs on the
// io_context it is given (io thread only).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

namespace korvask::server {

class ServerTimers {
 public:
  using Push = std::function<void(const std::string& accountId, const nlohmann::json& message)>;
  using Finished = std::function<void(const std::string& accountId, const std::string& id)>;
  using Clock = std::chrono::system_clock;
  static constexpr size_t kMaxPerAccount = 64;
  static constexpr size_t kMaxIdLength = 64;

  ServerTimers(boost::asio::io_context& io, Push push, Finished finished = {})
      : io_(io), push_(std::move(push)), finished_(std::move(finished)) {}
  ~ServerTimers() { Stop(); }

  // {"Id", "Time" (a duration text)} → {"Success", "Error"}; on success `*endsAt` (when given) is
  // when the timer runs out.
  nlohmann::json Set(const std::string& accountId, const nlohmann::json& input, Clock::time_point* endsAt = nullptr);
  // A stored timer again, running out at `endsAt` (at once when that has passed).
  void Restore(const std::string& accountId, const std::string& id, Clock::time_point endsAt);
  void Stop();
  size_t Count() const { return timers_.size(); }

  static int64_t ToMillis(Clock::time_point t);
  static Clock::time_point FromMillis(int64_t ms);

 private:
  using Key = std::pair<std::string, std::string>;
  void Schedule(const Key& key, std::chrono::microseconds wait);
  size_t CountOf(const std::string& accountId) const;

  boost::asio::io_context& io_;
  Push push_;
  Finished finished_;
  std::map<Key, std::shared_ptr<boost::asio::steady_timer>> timers_;
  // Handlers already queued when the object goes see it expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace korvask::server
