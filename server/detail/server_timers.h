#pragma once
// "Timer.Set" on the local backend: a countdown per (account, timer id) on the server's clock;
// when one runs out, the account's clients get the push {"type": "Timer.OnFinished", "data":
// {"id"}}. Setting the same id again restarts it. Timers live in memory only. Runs on the
// io_context it is given (io thread only).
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
  ServerTimers(boost::asio::io_context& io, Push push) : io_(io), push_(std::move(push)) {}
  ~ServerTimers() { Stop(); }

  // {"Id", "Time" (a duration text)} → {"Success", "Error"}.
  nlohmann::json Set(const std::string& accountId, const nlohmann::json& input);
  void Stop();
  size_t Count() const { return timers_.size(); }

 private:
  boost::asio::io_context& io_;
  Push push_;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<boost::asio::steady_timer>> timers_;
  // Handlers already queued when the object goes see it expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace korvask::server
