/*
 * Keeps one running timer per account and id, and reports each one that runs out. Set checks a
 * client's request and Restore takes a stored end time; both go through Schedule, which replaces a
 * timer of the same key. On expiry the entry leaves the map first, then the finished callback
 * runs, then the push.
 */
#include "server/detail/server_timers.h"

#include <algorithm>
#include <chrono>

#include "core/time_span_text.h"

namespace korvask::server {

using nlohmann::json;

nlohmann::json ServerTimers::Set(const std::string& accountId, const json& input, Clock::time_point* endsAt) {
  const auto id = input.find("Id");
  const auto time = input.find("Time");
  if (id == input.end() || !id->is_string() || id->get_ref<const std::string&>().empty() ||
      id->get_ref<const std::string&>().size() > kMaxIdLength)
    return {{"Success", false}, {"Error", "BadId"}};
  const auto span =
      time != input.end() && time->is_string() ? Velmo::Core::TryParseTimeSpan(time->get<std::string>()) : std::nullopt;
  // A week is the longest wait this server keeps.
  if (!span || span->Ticks() < 0 || span->TotalDays() > 7) return {{"Success", false}, {"Error", "BadTime"}};
  const Key key(accountId, id->get<std::string>());
  // Setting an id that is already running replaces it and adds nothing to the count, so it is
  // allowed even at the limit.
  if (!timers_.count(key) && CountOf(accountId) >= kMaxPerAccount)
    return {{"Success", false}, {"Error", "TooManyTimers"}};
  // Ticks are 100 nanoseconds, so ten make a microsecond: 1.5 seconds is 15,000,000 ticks, or
  // 1,500,000 microseconds.
  const std::chrono::microseconds wait(span->Ticks() / 10);
  if (endsAt) *endsAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(wait);
  Schedule(key, wait);
  return {{"Success", true}, {"Error", ""}};
}

void ServerTimers::Restore(const std::string& accountId, const std::string& id, Clock::time_point endsAt) {
  if (id.empty() || id.size() > kMaxIdLength) return;
  const Key key(accountId, id);
  if (!timers_.count(key) && CountOf(accountId) >= kMaxPerAccount) return;
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(endsAt - Clock::now());
  // An end time already past becomes a wait of zero, so the timer still finishes through the io
  // context and not inside this call.
  Schedule(key, std::max(left, std::chrono::microseconds(0)));
}

void ServerTimers::Schedule(const Key& key, std::chrono::microseconds wait) {
  if (auto old = timers_.find(key); old != timers_.end()) old->second->cancel();
  auto timer = std::make_shared<boost::asio::steady_timer>(io_);
  timer->expires_after(wait);
  timers_[key] = timer;
  timer->async_wait([this, alive = std::weak_ptr<int>(alive_), key, timer](const boost::system::error_code& ec) {
    // Checked before any member is touched, because the handler can run after this object is gone.
    if (ec || alive.expired()) return;
    const auto it = timers_.find(key);
    // Cancelling cannot recall a handler already queued with success. Comparing the pointers stops
    // a replaced timer from ending its successor.
    if (it == timers_.end() || it->second != timer) return;
    // Erased before the callbacks, so they can set the same id again without the new timer being
    // lost.
    timers_.erase(it);
    if (finished_) finished_(key.first, key.second);
    if (push_) push_(key.first, json{{"type", "Timer.OnFinished"}, {"data", {{"id", key.second}}}});
  });
}

size_t ServerTimers::CountOf(const std::string& accountId) const {
  size_t n = 0;
  // The map orders keys by account first, so one account's timers are neighbours and the walk ends
  // at the next account.
  for (auto it = timers_.lower_bound(Key(accountId, "")); it != timers_.end() && it->first.first == accountId; ++it)
    ++n;
  return n;
}

int64_t ServerTimers::ToMillis(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

ServerTimers::Clock::time_point ServerTimers::FromMillis(int64_t ms) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(ms)));
}

// With the map emptied, a handler that was already queued finds no entry and reports nothing.
void ServerTimers::Stop() {
  for (auto& [key, timer] : timers_) timer->cancel();
  timers_.clear();
}

}  // namespace korvask::server
