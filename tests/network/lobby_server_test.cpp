// Lobbies of the local backend while players wait for a match: the game's backend client and a
// second player on a plain message connection.
#include <map>

#include "backend/velmo_server_lobby.h"
#include "backend/velmo_server_match.h"
#include "core/game_connection.h"
#include "facade_fixture.h"

using backend::VelmoServer;

using namespace facade_test;
using nlohmann::json;
using Lobby = VelmoServer::Lobby;

namespace {

// A second player speaking the JSON protocol itself.
struct OtherPlayer {
  // Replies are kept by request id and other messages in order of arrival, so a test can look at
  // pushes long after they came. The handlers capture this, so an OtherPlayer must stay where it
  // was built.
  Velmo::Core::GameConnection connection;
  std::map<std::string, json> replies;
  std::vector<json> pushes;
  int next = 0;
  bool connected = false;
  OtherPlayer() {
    connection.OnConnectedToServer.Subscribe([this] { connected = true; });
    // Parsing with exceptions off turns bad text into a discarded value, which the object check
    // then drops.
    connection.OnRecievedString.Subscribe([this](const std::string& text) {
      auto m = json::parse(text, nullptr, false);
      if (!m.is_object()) return;
      if (m.value("type", "") == "Response")
        replies[m["data"].value("id", "")] = m["data"].value("result", json());
      else
        pushes.push_back(std::move(m));
    });
  }
  // Sends one request under a fresh id (P1, P2, ...) and pumps until its reply is in, so calls
  // read as if synchronous. On a timeout the failure is recorded and the result is a null value.
  json Call(const std::string& name, json input) {
    const std::string id = "P" + std::to_string(++next);
    connection.Send(
        json{{"type", "Request"}, {"data", {{"name", name}, {"id", id}, {"input", std::move(input)}}}}.dump(), true,
        false);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return replies.count(id) != 0; })) << name;
    return replies[id];
  }
  size_t Count(const std::string& type) const {
    return std::count_if(pushes.begin(), pushes.end(), [&](const json& p) { return p.value("type", "") == type; });
  }
};

class LobbyServerTest : public FacadeTest {};

TEST_F(LobbyServerTest, WaitingPlayersShareARoomUntilTheyAreMatched) {
  // A long wait, so that the match comes from the second player and not from a bot.
  service().SetBotWait(std::chrono::seconds(60));
  ASSERT_TRUE(Login());
  const std::string me = VelmoServer::AccountId();
  std::shared_ptr<Lobby> lobby;
  std::vector<std::string> heard;
  auto input = Velmo::Data::FlexData::New();
  (*input)["car"].asString("Hornet");
  std::optional<VelmoServer::MatchResult> result;
  // The lobby callback comes while the player waits, the result callback once there is a match.
  // Both write to locals of this test, which are therefore declared before the call.
  VelmoServer::Match::Make(
      "Room", input, [&](const VelmoServer::MatchResult& r) { result = r; },
      [&](const std::shared_ptr<Lobby>& l) {
        lobby = l;
        // Subscribed as soon as the lobby is handed over, so no later entry or message is missed.
        l->OnEnterMember.Subscribe(
            [&](const std::shared_ptr<Lobby::Member>& m) { heard.push_back("enter " + m->AccountInfo->Nickname); });
        l->OnReceivedMessage.Subscribe([&](const std::shared_ptr<Lobby::Member>& m, const std::string& text) {
          heard.push_back(m->AccountInfo->AccountId + ": " + text);
        });
      });
  ASSERT_TRUE(testing_support::PumpUntil([&] { return lobby != nullptr; }));
  EXPECT_EQ(lobby->MatchName, "Room");
  ASSERT_EQ(lobby->Members.size(), 1u);
  EXPECT_EQ(lobby->Members[0]->AccountInfo->AccountId, me);
  EXPECT_EQ((*lobby->Members[0]->InputFlexData)["car"].asString(), "Hornet");

  // A chat line goes to every member, the sender too; a long one is cut.
  Lobby::SendMessage("salam");
  Lobby::SendMessage(std::string(600, 'x'));
  ASSERT_TRUE(testing_support::PumpUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard[0], me + ": salam");
  // A heard line is the account id, two characters for ": ", and the text, so the 600 bytes sent
  // must have been cut to the limit exactly.
  EXPECT_EQ(heard[1].size(), me.size() + 2 + korvask::server::LobbyRooms::kMaxMessageBytes);

  // A second player joins the room and is matched with the first at once.
  OtherPlayer other;
  other.connection.Connect("127.0.0.1", backend->Port(), "");
  ASSERT_TRUE(testing_support::PumpUntil([&] { return other.connected; }));
  const json token = other.Call("Register", {{"Language", "Farsi"}});
  ASSERT_EQ(other.Call("Login", {{"LoginToken", token["LoginToken"]}, {"Version", 1.5}})["Status"], "Success");
  // A known nickname, which the first player's enter event should carry.
  other.Call("Profile.ChangeNickname", {{"NewNickname", "Other"}});
  // Drops the chat lines, so the later comparison sees only what the join caused.
  heard.clear();
  const json matched = other.Call("Match.Make", {{"MatchName", "Room"}, {"flexData", json::object()}});
  EXPECT_EQ(matched["Status"], "Success");
  // Waits for both, since the result and the client's leaving of the lobby need not come in the
  // same frame.
  ASSERT_TRUE(testing_support::PumpUntil([&] { return result.has_value() && !VelmoServer::Instance()->CurrentLobby; }));
  EXPECT_EQ(result->Status, VelmoServer::Status::Success);
  // Exactly one entry: the first player hears the other come in, and no enter event for itself.
  EXPECT_EQ(heard, std::vector<std::string>{"enter Other"});
  // The second player saw the room with both of them, then left it with the match.
  ASSERT_TRUE(testing_support::PumpUntil([&] { return other.Count("Lobby.UnSet") == 1; }));
  const auto set =
      std::find_if(other.pushes.begin(), other.pushes.end(), [](const json& p) { return p["type"] == "Lobby.Set"; });
  // Must stop the test here, because the next line dereferences the iterator.
  ASSERT_NE(set, other.pushes.end());
  EXPECT_EQ((*set)["Data"]["Members"].size(), 2u);
}

TEST_F(LobbyServerTest, CancellingLeavesTheRoom) {
  service().SetBotWait(std::chrono::seconds(60));
  ASSERT_TRUE(Login());
  bool active = false;
  // Neither input nor a result callback is given; waiting in a room needs only the lobby callback
  // here.
  VelmoServer::Match::Make("Room", nullptr, {}, [&](const std::shared_ptr<Lobby>&) { active = true; });
  ASSERT_TRUE(testing_support::PumpUntil([&] { return active; }));
  std::optional<VelmoServer::CancelledMatchResult> cancelled;
  VelmoServer::Match::Cancel([&](const VelmoServer::CancelledMatchResult& r) { cancelled = r; });
  // The reply alone is not enough: the client must also have dropped its lobby, or the message
  // below would be sent from inside the room.
  ASSERT_TRUE(testing_support::PumpUntil([&] { return cancelled && !VelmoServer::Instance()->CurrentLobby; }));
  EXPECT_TRUE(cancelled->Success);
  // A line from a player in no room goes nowhere.
  Lobby::SendMessage("anyone?");
  // Waits until the server has counted the message, so the last check looks at the state after the
  // line arrived, not before.
  ASSERT_TRUE(testing_support::PumpUntil([&] { return service().MessageCount("Lobby") == 1; }));
  EXPECT_FALSE(VelmoServer::Instance()->CurrentLobby);
}

}  // namespace
