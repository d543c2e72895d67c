#pragma once
// The engine log: three levels and a debug level below them, one sink. Thread-safe; the default
// sink writes to stderr from the information level up.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Replaces the sink; an empty sink restores the default. Returns the previous one.
  static Sink SetSink(Sink sink);
  // Lowest level the default sink prints (tests keep it quiet).
  static void SetStderrLevel(LogLevel level);
};

// Collects every line written while it lives (and forwards nothing); for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // Number of lines of this level (any level when none is given) containing the text.
  size_t Count(std::string_view contains, std::optional<LogLevel> level = std::nullopt) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  Log::Sink previous_;
};

}  // namespace engine
