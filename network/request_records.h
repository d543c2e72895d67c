#pragma once
// The facade's request base and the request records built on it. The base has no channel:
// a request is built and dropped, and its callback never runs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "network/data_frame.h"

namespace Zandrel {

class NetworkRequestFrame {
 public:
  Velmo::Core::Guid id;
  std::function<void(classes::DataFrame&)> responseAction;
  // Open requests waiting for their reply; nothing adds to it, since the base has no channel.
  static std::vector<std::shared_ptr<NetworkRequestFrame>>& requests();
  // Hands the reply to the first open request with the frame's id (taken off the list first).
  static void OnReceivedResponse(classes::DataFrame& frame);
  // Builds nothing that leaves the device.
  void make(const classes::DataFrame& frame, std::function<void(classes::DataFrame&)> receiver);
  const classes::DataFrame& frame() const { return frame_; }

 private:
  classes::DataFrame frame_;
};

// A request named prefix + name carrying a JSON text; its reply's "result" text would go to
// the response action.
class PrefixedRequest : public NetworkRequestFrame {
 public:
  PrefixedRequest(const std::string& prefix, const std::string& request, const std::string& data,
                  std::function<void(const std::string&)> responseAction);
};

class ClubRequest : public PrefixedRequest {
 public:
  ClubRequest(const std::string& request, const std::string& data, std::function<void(const std::string&)> action)
      : PrefixedRequest("club.", request, data, std::move(action)) {}
};

class GoogleAccountRequest : public PrefixedRequest {
 public:
  GoogleAccountRequest(const std::string& request, const std::string& data,
                       std::function<void(const std::string&)> action)
      : PrefixedRequest("google.", request, data, std::move(action)) {}
};

class InviteRequest : public PrefixedRequest {
 public:
  InviteRequest(const std::string& request, const std::string& data, std::function<void(const std::string&)> action)
      : PrefixedRequest("invite.", request, data, std::move(action)) {}
};

}  // namespace Zandrel
