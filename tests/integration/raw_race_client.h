#pragma once
// A second race client in the test's process: it speaks the backend's JSON requests and session
// frames over a message connection of its own (the game's backend client is one per process)
// and keeps its own race record through a relay of its own, with an account in memory.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/binary_frame_channel.h"
#include "core/flex_data.h"
#include "core/game_connection.h"
#include "network/game_session_relay.h"
#include "network/session_member.h"
#include "test_support.h"

namespace testing_support {

struct RawRaceClient {
  using json = nlohmann::json;

  std::unique_ptr<Velmo::Core::GameConnection> connection =
      std::make_unique<Velmo::Core::GameConnection>(Options());
  Velmo::BinaryFrameChannel channel;
  Zandrel::GameSessionRelay relay;
  std::map<std::string, json> results;
  int next = 0;
  bool connected = false;
  double trophy = 3;
  Velmo::Data::FlexData::Ptr profile = Velmo::Data::FlexData::New();
  std::string accountId;

  static Velmo::Core::GameConnection::Options Options() {
    Velmo::Core::GameConnection::Options o;
    o.senderIdleTime = 0.5;
    return o;
  }
  RawRaceClient() {
    connection->OnConnectedToServer.Subscribe([this] { connected = true; });
    connection->OnRecievedString.Subscribe([this](const std::string& text) {
      const auto message = json::parse(text, nullptr, false);
      if (message.is_object() && message.value("type", "") == "Response")
        results[message["data"].value("id", "")] = message["data"]["result"];
    });
    connection->OnRecievedBytes.Subscribe([this](const std::vector<uint8_t>& bytes) {
      if (!bytes.empty() && bytes[0] == 10) channel.Receive(bytes);
    });
    channel.send = [this](std::vector<uint8_t> bytes, bool compress, bool addToFlush) {
      if (connection) connection->Send(std::move(bytes), compress, addToFlush);
    };
    relay.account.ProfileFlexData = [this] { return profile; };
    relay.account.GetResource = [this](const std::string&, double) { return trophy; };
    relay.account.SetResource = [this](const std::string&, double v) { trophy = v; };
    relay.account.EarnResource = [this](const std::string&, double v) { trophy += v; };
  }
  std::string Request(const std::string& name, json input) {
    const std::string id = "B" + std::to_string(++next);
    connection->Send(
        json{{"type", "Request"}, {"data", {{"name", name}, {"id", id}, {"input", std::move(input)}}}}.dump(), true,
        false);
    return id;
  }
  // Waits for the reply while the frames run.
  json Await(const std::string& id) {
    EXPECT_TRUE(PumpUntil([&] { return results.count(id) != 0; }, 10.0)) << id;
    return results.count(id) ? results[id] : json();
  }
  // Register, log in and read the account id.
  void LogIn(int port) {
    connection->Connect("127.0.0.1", port, "");
    ASSERT_TRUE(PumpUntil([&] { return connected; }, 10.0));
    const json token = Await(Request("Register", {{"Language", "Farsi"}}));
    ASSERT_TRUE(token.contains("LoginToken"));
    ASSERT_EQ(Await(Request("Login", {{"LoginToken", token["LoginToken"]}, {"Version", 1.5}}))["Status"], "Success");
    accountId = Await(Request("Content", json::object())).value("AccountId", "");
    ASSERT_FALSE(accountId.empty());
  }
  // Sends the match request; the reply is read by Matched.
  std::string AskMatch(const json& car, int32_t carScore = 35) {
    return Request("Match.Make",
                   {{"MatchName", "MainMatch"},
                    {"flexData", Zandrel::GameSessionRelay::BuildMatchInput(100, carScore, car, Zandrel::MatchType::Leauge)
                                     ->ToJObject()}});
  }
  // What the backend client and the facade do with a successful match reply.
  void Matched(const std::string& requestId) {
    const json reply = Await(requestId);
    ASSERT_EQ(reply.value("Status", ""), "Success") << reply.dump();
    const json& session = reply["GameSession"];
    channel.IsOnline = true;
    channel.AccountId = accountId;
    channel.NameSession(session["Id"], session["Config"]);
    std::vector<SessionMember::Ptr> members;
    for (const auto& m : session["Members"]) members.push_back(SessionMember::Parse(m, accountId));
    relay.OnMatchSucceeded(session["Id"], members);
  }
};

}  // namespace testing_support
