#pragma once
// Where the backend is: "tcp://HOST:PORT" for a plain TCP link, "ws://HOST:PORT" or
// "wss://HOST:PORT" for a WebSocket link (a trailing "/" is allowed).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmo::Core {

struct BackendAddress {
  enum class Scheme { Tcp, Ws, Wss };

  Scheme scheme = Scheme::Tcp;
  std::string host;
  int32_t port = 0;

  // None for a bad address, with the reason in `error`.
  static std::optional<BackendAddress> Parse(std::string_view url, std::string* error = nullptr);

  // The host as the link takes it: the bare host for TCP, "ws://HOST" or "wss://HOST" for a
  // WebSocket link.
  std::string LinkHost() const;
  std::string ToString() const;
  bool operator==(const BackendAddress&) const = default;
};

}  // namespace Velmo::Core
