#pragma once
// A WebSocket client for "ws://host:port/target" and "wss://host:port/target" (TLS through
// OpenSSL, verifying the server's certificate and name): connect, binary messages out, every
// message in, and one close event however the socket ends (also when it never opened).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/safe_event.h"

namespace Velmo::Core {

class WebSocketClient {
 public:
  struct Url {
    bool secure = false;
    std::string host;
    std::string port;
    std::string target;  // path and query
  };
  static std::optional<Url> ParseUrl(std::string_view url);

  // A client for the URL; an unusable URL gives a client whose Connect only closes.
  static std::shared_ptr<WebSocketClient> Create(const std::string& url);
  virtual ~WebSocketClient() = default;

  // All events are raised on the client's strand of the transport pool.
  SafeEvent<> OnOpen;
  SafeEvent<std::span<const uint8_t>> OnMessage;
  SafeEvent<> OnClose;

  virtual void Connect() = 0;
  // Sends each array as one binary message, one after the other, then calls done(true), or
  // done(false) at the first failure; done runs on the client's strand.
  virtual void SendBatch(std::vector<std::vector<uint8_t>> batch, std::function<void(bool)> done) = 0;
  // Closes (a close handshake when open); OnClose follows once.
  virtual void Close() = 0;
};

}  // namespace Velmo::Core
