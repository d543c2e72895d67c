#pragma once
// Keeps the names and inputs of the requests a BackendService is told of while it is attached,
// for checks of what a client sent. Made and dropped on any thread but the service's own.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/backend_service.h"

namespace korvask::server {

class RequestRecorder {
 public:
  explicit RequestRecorder(BackendService& service) : service_(service) {
    service_.SetRequestObserver([this](const std::string& name, const nlohmann::json& input) {
      std::lock_guard lock(mutex_);
      seen_.emplace_back(name, input);
    });
  }
  ~RequestRecorder() { service_.SetRequestObserver(nullptr); }
  RequestRecorder(const RequestRecorder&) = delete;
  RequestRecorder& operator=(const RequestRecorder&) = delete;

  // The names in the order the requests came.
  std::vector<std::string> Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [name, input] : seen_) out.push_back(name);
    return out;
  }
  std::vector<nlohmann::json> Inputs(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (const auto& [n, input] : seen_)
      if (n == name) out.push_back(input);
    return out;
  }

 private:
  BackendService& service_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, nlohmann::json>> seen_;
};

}  // namespace korvask::server
