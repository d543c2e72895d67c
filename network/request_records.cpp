#include "network/request_records.h"

namespace Zandrel {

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
    if (action) action(reply.GetString("result").value_or(""));
  });
}

}  // namespace Zandrel
