#pragma once
// Strict reading of command-line values for both programs: the whole text must be the value, a
// number must be finite and in its range, and a bad value is reported with the option's name and
// the value as given. Nothing here touches files, sockets or the engine.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/backend_address.h"

namespace korvask::app {

// The value as it is shown in a message: quoted, control characters escaped, long ones cut.
std::string Shown(std::string_view value);

// Walks argv: `Next` hands out the value after an option, or none when the option is last.
class Arguments {
 public:
  Arguments(int argc, char** argv) : argc_(argc), argv_(argv) {}
  bool Done() const { return i_ >= argc_; }
  std::string_view Take() { return argv_[i_++]; }
  std::optional<std::string_view> Next() {
    if (i_ >= argc_) return std::nullopt;
    return std::string_view(argv_[i_++]);
  }

 private:
  int argc_;
  char** argv_;
  int i_ = 1;
};

// Each reader returns the value, or none with a sentence naming the option and the value in
// `error`. `value` is none when the option was the last argument.
std::optional<int64_t> WholeNumber(std::string_view option, std::optional<std::string_view> value, int64_t min,
                                   int64_t max, std::string* error);
// A finite number of seconds above 0 and at most `max`.
std::optional<double> Seconds(std::string_view option, std::optional<std::string_view> value, double max,
                              std::string* error);
std::optional<uint16_t> Port(std::string_view option, std::optional<std::string_view> value, std::string* error);
// A text of 1 to `maxLength` printable characters (no control characters).
std::optional<std::string> Text(std::string_view option, std::optional<std::string_view> value, std::string_view what,
                                size_t maxLength, std::string* error);
// A backend address: tcp://HOST:PORT, or also ws://HOST:PORT when `webSocket` is set. wss:// is
// refused with its reason: the local backend speaks plain TCP and WebSocket, no TLS.
std::optional<Velmo::Core::BackendAddress> Address(std::string_view option, std::optional<std::string_view> value,
                                                   bool webSocket, std::string* error);

}  // namespace korvask::app
