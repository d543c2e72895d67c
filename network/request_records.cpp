/*
 * Matches a reply to an open request by id and runs its callback, and builds the prefixed requests
 * whose callbacks unwrap the reply's text.
 */
#include "network/request_records.h"

#include <algorithm>

#include "engine/runtime.h"

namespace Zandrel {

namespace {
struct OpenRequests {
  std::vector<std::shared_ptr<NetworkRequestFrame>> list;
};
}  // namespace

std::vector<std::shared_ptr<NetworkRequestFrame>>& NetworkRequestFrame::requests() {
  return engine::State<OpenRequests>().list;
}

void NetworkRequestFrame::OnReceivedResponse(classes::DataFrame& frame) {
  auto& requests = NetworkRequestFrame::requests();
  const auto it =
      std::find_if(requests.begin(), requests.end(), [&](const auto& r) { return r && r->id == frame.id(); });
  if (it == requests.end()) return;
  // Copied before the erase so the request outlives its list entry while the callback runs. With
  // the entry already gone, the callback may change the list, and a second reply with that id
  // finds nothing.
  const auto request = *it;
  requests.erase(it);
  if (request->responseAction) request->responseAction(frame);
}

void NetworkRequestFrame::make(const classes::DataFrame& frame, std::function<void(classes::DataFrame&)> receiver) {
  frame_ = frame;
  responseAction = std::move(receiver);
}

PrefixedRequest::PrefixedRequest(const std::string& prefix, const std::string& request, const std::string& data,
                                 std::function<void(const std::string&)> action) {
  classes::DataFrame frame;
  frame.SetValue("requestName", prefix + request);
  frame.SetValue("data", data);
  make(frame, [action = std::move(action)](classes::DataFrame& reply) {
    // A reply without "result" still reaches the action, as an empty text.
    if (action) action(reply.GetString("result").value_or(""));
  });
}

}  // namespace Zandrel
