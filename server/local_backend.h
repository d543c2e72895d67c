#pragma once
// The local backend in one object: the transport server on a loopback port with the JSON
// service behind it, its accounts in a data folder. The game starts one in-process by default;
// tests start one per case on an ephemeral port.
#include <cstdint>
#include <memory>
#include <string>

#include "server/backend_service.h"
#include "server/server.h"

namespace korvask::server {

struct LocalBackendOptions {
  ServerOptions server;     // address and port (0: a free port), keep-alive and resume timings
  BackendOptions backend;   // data folder, API key, versions, bot wait
  std::string serviceName;  // the service the clients name ("" serves any)
};

class LocalBackend {
 public:
  explicit LocalBackend(LocalBackendOptions options);
  ~LocalBackend();
  LocalBackend(const LocalBackend&) = delete;
  LocalBackend& operator=(const LocalBackend&) = delete;

  bool Start(std::string* error = nullptr);
  // Ends the sessions and writes the accounts.
  void Stop();
  uint16_t Port() const { return server_->Port(); }
  Server& server() { return *server_; }
  BackendService& service() { return *service_; }

 private:
  LocalBackendOptions options_;
  std::unique_ptr<Server> server_;
  std::shared_ptr<BackendService> service_;
  bool started_ = false;
};

}  // namespace korvask::server
