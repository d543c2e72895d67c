#include "server/detail/server_timers.h"

#include <chrono>

#include "core/time_span_text.h"

namespace korvask::server {

using nlohmann::json;

nlohmann::json ServerTimers::Set(const std::string& accountId, const json& input) {
  const auto id = input.find("Id");
  const auto time = input.find("Time");
  if (id == input.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
    return {{"Success", false}, {"Error", "BadId"}};
  const auto span =
      time != input.end() && time->is_string() ? Velmo::Core::TryParseTimeSpan(time->get<std::string>()) : std::nullopt;
  // A week is the longest wait this server keeps in memory.
  if (!span || span->Ticks() < 0 || span->TotalDays() > 7) return {{"Success", false}, {"Error", "BadTime"}};
  const auto key = std::make_pair(accountId, id->get<std::string>());
  if (auto old = timers_.find(key); old != timers_.end()) old->second->cancel();
  auto timer = std::make_shared<boost::asio::steady_timer>(io_);
  timer->expires_after(std::chrono::microseconds(span->Ticks() / 10));
  timers_[key] = timer;
  timer->async_wait([this, alive = std::weak_ptr<int>(alive_), key, timer](const boost::system::error_code& ec) {
    if (ec || alive.expired()) return;
    const auto it = timers_.find(key);
    if (it == timers_.end() || it->second != timer) return;
    timers_.erase(it);
    if (push_) push_(key.first, json{{"type", "Timer.OnFinished"}, {"data", {{"id", key.second}}}});
  });
  return {{"Success", true}, {"Error", ""}};
}

void ServerTimers::Stop() {
  for (auto& [key, timer] : timers_) timer->cancel();
  timers_.clear();
}

}  // namespace korvask::server
