#pragma once
// The log of connections closed over a limit, kept short under a flood.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "engine/log.h"

namespace korvask::server::detail {

// One log line per kind of limit and burst: the first, then at most one every 10 s with a count.
class LimitLog {
 public:
  explicit LimitLog(std::string prefix = "server") : prefix_(std::move(prefix)) {}

  void Note(const std::string& what) {
    std::lock_guard lock(mutex_);
    auto& e = entries_[what];
    ++e.count;
    const auto now = std::chrono::steady_clock::now();
    if (e.count > 1 && now - e.last < std::chrono::seconds(10)) return;
    engine::Log::Warning(prefix_ + ": " + what + "; connection closed" +
                         (e.count > 1 ? " (" + std::to_string(e.count) + " times so far)" : std::string()));
    e.last = now;
  }

 private:
  struct Entry {
    size_t count = 0;
    std::chrono::steady_clock::time_point last;
  };
  std::string prefix_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace korvask::server::detail
