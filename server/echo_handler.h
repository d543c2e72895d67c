#pragma once
// A service that sends every message back to its sender as it came (text gzipped, binary
// plain); the default of korvask-server until a service of its own is added, and a peer for
// transport tests and benchmarks.
#include <atomic>
#include <memory>

#include "server/client_session.h"
#include "server/message_handler.h"

namespace korvask::server {

class EchoHandler : public MessageHandler {
 public:
  void OnString(const std::shared_ptr<ClientSession>& session, const std::string& text) override {
    ++strings;
    session->SendString(text, true);
  }
  void OnBytes(const std::shared_ptr<ClientSession>& session, const std::vector<uint8_t>& bytes) override {
    ++binaries;
    session->SendBytes(bytes, false);
  }

  std::atomic<int> strings{0};
  std::atomic<int> binaries{0};
};

}  // namespace korvask::server
