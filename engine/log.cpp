/*
 * Sends each line to the installed sink, or to stderr when there is none. One mutex guards both
 * the sink and the stderr level. LogCapture works by installing its own sink and putting the
 * earlier one back when destroyed, so nested captures must end in reverse order.
 */
#include "engine/log.h"

#include <cstdio>

namespace engine {
namespace {

std::mutex& SinkMutex() {
  // A function-local static is built on first use, so logging works even during static
  // initialisation.
  static std::mutex m;
  return m;
}
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
LogLevel& StderrLevel() {
  static LogLevel level = LogLevel::Info;
  return level;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  Sink sink;
  {
    std::lock_guard lock(SinkMutex());
    // Copied under the lock but called after its release, so a sink may itself log or replace the
    // sink without deadlock.
    sink = CurrentSink();
    if (!sink) {
      if (level >= StderrLevel())
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
      return;
    }
  }
  sink(level, text);
}

Log::Sink Log::SetSink(Sink sink) {
  std::lock_guard lock(SinkMutex());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void Log::SetStderrLevel(LogLevel level) {
  std::lock_guard lock(SinkMutex());
  StderrLevel() = level;
}

LogCapture::LogCapture() {
  previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

size_t LogCapture::Count(std::string_view contains, std::optional<LogLevel> level) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& line : lines_)
    if ((!level || line.level == *level) && line.text.find(contains) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
