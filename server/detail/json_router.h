#pragma once
// The JSON side of the backend protocol on one side of a client session: requests routed by name
// to their handlers and answered with {"type": "Response", "data": {"id", "result"}}; one-way
// messages routed by "type"; the server's own requests to the client ({"type": "Request",
// "Name", "Id", "Input"}) and their answers. Runs on the server's io thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "server/client_session.h"

namespace korvask::server {

class JsonRouter {
 public:
  using Session = std::shared_ptr<ClientSession>;
  // Answers the request; call it once, now or later (on the io thread).
  using Reply = std::function<void(nlohmann::json result)>;
  using RequestHandler = std::function<void(const Session&, const nlohmann::json& input, Reply reply)>;
  using MessageHandler = std::function<void(const Session&, const nlohmann::json& message)>;
  // (result, error): the client's answer to a server request.
  using ClientAnswer =
      std::function<void(const std::optional<std::string>& result, const std::optional<std::string>& error)>;

  void On(const std::string& requestName, RequestHandler handler) { requests_[requestName] = std::move(handler); }
  void OnMessage(const std::string& type, MessageHandler handler) { messages_[type] = std::move(handler); }
  // Answers requests whose name has no handler (the default reports "NotFoundRequestName").
  void OnUnknownRequest(RequestHandler handler) { unknown_ = std::move(handler); }

  // Marks a request whose handler only reads: it changes no stored state.
  void MarkReading(const std::string& requestName) { reading_.insert(requestName); }
  // Handles one text message; false when it is not a JSON object or lacks what its type needs.
  // `beforeHandling`, when given, runs just before the message's handler with whether the
  // handler may change stored state (false only for a request marked as reading).
  bool Route(const Session& session, const std::string& text, std::string* error = nullptr,
             const std::function<void(bool mayChange)>& beforeHandling = {});

  // Sends a request of the server to the client; the answer comes back through `answer`.
  std::string RequestClient(const Session& session, const std::string& name, nlohmann::json input, ClientAnswer answer);
  size_t PendingClientRequests() const { return clientRequests_.size(); }
  // Forgets the server requests waiting on a session that ended.
  void Forget(const Session& session);

  static void Push(const Session& session, const nlohmann::json& message) { session->SendString(message.dump(), true); }

 private:
  struct Pending {
    std::weak_ptr<ClientSession> session;
    ClientAnswer answer;
  };
  std::map<std::string, RequestHandler> requests_;
  std::map<std::string, MessageHandler> messages_;
  std::set<std::string> reading_;
  RequestHandler unknown_;
  std::map<std::string, Pending> clientRequests_;
  uint64_t nextId_ = 1;
};

}  // namespace korvask::server
