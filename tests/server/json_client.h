#pragma once
// A bare client of the local backend's JSON protocol over a message connection: requests by
// name with their replies collected by id, and one-way messages. Used from the test's main
// thread, which must pump frames (testing_support::PumpUntil) for replies to arrive.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/game_connection.h"
#include "test_support.h"

namespace store_test {

class JsonClient {
 public:
  static Velmo::Core::GameConnection::Options Options() {
    Velmo::Core::GameConnection::Options o;
    o.resumeWindow = 3.0;
    o.senderIdleTime = 0.3;
    o.link.keepAliveTime = 0.1;
    o.link.linkDisconnectTime = 0.6;
    o.link.resumeRetryDelay = 0.1;
    return o;
  }

  JsonClient() : connection_(std::make_unique<Velmo::Core::GameConnection>(Options())) {
    connection_->OnConnectedToServer.Subscribe([this] { connected_ = true; });
    connection_->OnDisconnect.Subscribe([this](Velmo::Core::DisconnectReason) { disconnected_ = true; });
    connection_->OnRecievedString.Subscribe([this](const std::string& text) {
      const auto message = nlohmann::json::parse(text, nullptr, false);
      if (!message.is_object()) return;
      if (message.value("type", "") != "Response")
        pushes_.push_back(message);
      else if (message.contains("data") && message["data"].is_object())
        replies_[message["data"].value("id", "")] = message["data"].value("result", nlohmann::json());
    });
  }
  ~JsonClient() { connection_->Disconnect(true); }

  bool Connect(int port, double seconds = 20.0) {
    connection_->Connect("127.0.0.1", port, "");
    return testing_support::PumpUntil([&] { return connected_ || disconnected_; }, seconds) && connected_;
  }
  bool Disconnected() const { return disconnected_; }
  // The session's guaranteed frames sent so far, and those the server has not acknowledged yet.
  int32_t FramesSent() const { return connection_->stickyConnection().PacketNumber(); }
  size_t FramesUnacknowledged() const { return connection_->stickyConnection().UnacknowledgedCount(); }

  std::string Request(const std::string& name, nlohmann::json input) {
    const std::string id = std::to_string(++next_);
    connection_->Send(
        nlohmann::json{{"type", "Request"}, {"data", {{"name", name}, {"id", id}, {"input", std::move(input)}}}}.dump(),
        true, false);
    return id;
  }
  void Message(const std::string& type, nlohmann::json data) {
    connection_->Send(nlohmann::json{{"type", type}, {"Data", std::move(data)}}.dump(), true, false);
  }
  std::optional<nlohmann::json> Reply(const std::string& id) const {
    const auto it = replies_.find(id);
    return it == replies_.end() ? std::nullopt : std::optional(it->second);
  }
  // The messages the server sent of itself, in the order they came.
  const std::vector<nlohmann::json>& Pushes() const { return pushes_; }
  // Sends a request and pumps until its reply comes (none when the deadline passes first).
  std::optional<nlohmann::json> Call(const std::string& name, nlohmann::json input, double seconds = 20.0) {
    const std::string id = Request(name, std::move(input));
    testing_support::PumpUntil([&] { return Reply(id).has_value() || disconnected_; }, seconds);
    return Reply(id);
  }
  // Registers when `token` is empty, then logs in; the token, or empty when either fails.
  std::string Login(std::string token = "") {
    if (token.empty()) {
      const auto made = Call("Register", {{"Language", "English"}});
      if (!made || !made->contains("LoginToken")) return "";
      token = (*made)["LoginToken"];
    }
    const auto in = Call("Login", {{"LoginToken", token}, {"Version", 1.0}});
    return in && in->value("Status", "") == "Success" ? token : "";
  }

 private:
  std::unique_ptr<Velmo::Core::GameConnection> connection_;
  std::map<std::string, nlohmann::json> replies_;
  std::vector<nlohmann::json> pushes_;
  bool connected_ = false, disconnected_ = false;
  int next_ = 0;
};

}  // namespace store_test
