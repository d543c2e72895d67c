/*
 * Ties a Server to a BackendService and runs them as one: Start gives up on a store error, then
 * starts the server before the service, and Stop ends the service before the server.
 */
#include "server/local_backend.h"

#include <future>

namespace korvask::server {

LocalBackend::LocalBackend(LocalBackendOptions options)
    : options_(std::move(options)), server_(std::make_unique<Server>(options_.server)) {
  service_ = std::make_shared<BackendService>(*server_, options_.backend);
  server_->AddService(options_.serviceName, service_);
}

LocalBackend::~LocalBackend() { Stop(); }

bool LocalBackend::Start(std::string* error) {
  if (started_) return true;
  if (!service_->StoreError().empty()) {
    if (error) *error = service_->StoreError();
    return false;
  }
  if (!server_->Start(error)) return false;
  started_ = true;
  std::promise<void> ready;
  server_->Post([&] {
    service_->Start();
    ready.set_value();
  });
  // The posted lambda refers to locals of this function, so it must have run before Start returns.
  ready.get_future().wait();
  return true;
}

void LocalBackend::Stop() {
  if (!started_) return;
  started_ = false;
  std::promise<void> done;
  server_->Post([&] {
    service_->Stop();
    done.set_value();
  });
  done.get_future().wait();
  server_->Stop();
  // Whatever the last sessions changed while closing.
  service_->Stop();
}

}  // namespace korvask::server
