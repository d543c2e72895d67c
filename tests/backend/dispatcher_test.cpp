// The dispatcher of text messages from the server, fed directly: the timer, master-server and
// social pushes reach their handlers (resources, maintenance, errors and entity changes are shown
// over the wire in server_pushes_test), bad messages are logged and skipped, and responses find
// their callbacks once.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/entity.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_domain.h"
#include "backend/velmo_server_resource.h"
#include "backend/velmo_server_services.h"
#include "test_support.h"

using backend::VelmoServer;
using nlohmann::json;
using testing_support::EngineTest;

namespace {

// Hands text straight to the client's receive handler, as if the connection had delivered it, so
// no server is needed and the effects can be checked as soon as Push returns. PushText sends its
// text untouched, which lets a test deliver something that is not JSON.
class DispatcherTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Application::version = "1.5";
    client = VelmoServer::Instance();
    client->entities.clear();  // not the shipped fallback entities
  }
  void Push(const json& message) { client->GameConnection_onRecievedString(message.dump()); }
  void PushText(const std::string& text) { client->GameConnection_onRecievedString(text); }
  VelmoServer* client = nullptr;
};

// The Data field of an entity push is itself JSON text, so the entity is dumped to a string here
// and escaped once more when the push is dumped. The property value is text as well: "2" with type
// Int is read back as the number 2.
std::string EntityText(const std::string& group, const std::string& name, const std::string& value) {
  return json{{"name", name},
              {"group", group},
              {"properties", json::array({{{"name", "v"}, {"type", "Int"}, {"data", value}}})}}
      .dump();
}

}  // namespace

// The rows run in order on one client, and most checks look at the last entry of heard. A push
// that must be ignored is therefore proved by the entry of the row before it still being last.
TEST_F(DispatcherTest, TimerMasterAndSocialPushesReachTheirHandlers) {
  std::vector<std::string> heard;
  auto& social = VelmoServer::Social();
  bool inClan = false;
  // Asked when a "Clan" packet arrives; while it answers false the packet is dropped. It reads
  // inClan by reference, so setting the variable later changes the answer without a new hook.
  social.clanExist = [&] { return inClan; };
  social.clanInitData = [&](bool exist, const json* data) {
    // The pointer is null when there is no clan data, as after "Clan.UnSet", and must be tested
    // before use.
    heard.push_back(std::string("clanInit:") + (exist ? "1" : "0") + ":" + (data ? data->dump() : "none"));
  };
  social.clanRawPacket = [&](const std::string& t, const json& d) { heard.push_back("clan:" + t + ":" + d.dump()); };
  social.inboxRawPacket = [&](const std::string& t, const json& d) { heard.push_back("inbox:" + t + ":" + d.dump()); };
  social.friendsRawPacket = [&](const std::string& t, const json& d) {
    heard.push_back("friends:" + t + ":" + d.dump());
  };
  social.inviteRawPacket = [&](const std::string& t, const json& m) {
    heard.push_back("invite:" + t + ":" + m["Data"].dump());
  };
  // The packet is recorded before the room is compared, so the table's packet for r9 is heard
  // although the handler returns false for it.
  social.chatRoomPacket = [&](const std::string& room, const std::string& t, const json& d) {
    heard.push_back("chat:" + room + ":" + t + ":" + d.dump());
    return room == "r1";
  };
  std::string master;
  VelmoServer::Maintenance::OnChangeMasterServer().Subscribe([&](const std::string& id) { master = id; });

  // The check runs right after its own push, because the next row may overwrite what it looks at.
  struct Row {
    json message;
    std::function<void()> check;
  };
  // nlohmann::json turns a brace list into an object when each element is a pair that starts with
  // a string, and into an array otherwise. A mistake in the braces of a row changes the message
  // silently.
  const std::vector<Row> table = {
      {{{"type", "Timer.OnFinished"}, {"data", {{"id", "x"}}}},
       [&] { EXPECT_EQ(log->Count("On Finished timer : x", engine::LogLevel::Info), 1u); }},
      {{{"type", "Maintenance.ChangeMasterServer"}, {"MasterInstanceId", "node-2"}},
       [&] {
         EXPECT_FALSE(VelmoServer::Maintenance::IsMaster());
         EXPECT_EQ(master, "node-2");
       }},
      {{{"type", "Clan.Set"}, {"Data", {{"Name", "club"}}}},
       [&] { EXPECT_EQ(heard.back(), R"(clanInit:1:{"Name":"club"})"); }},
      {{{"type", "Clan"}, {"Data", {{"Type", "NewMessage"}, {"Data", {{"t", 1}}}}}},
       [&] { EXPECT_EQ(heard.back(), R"(clanInit:1:{"Name":"club"})"); }},  // not in a clan: ignored
      {{{"type", "Clan.UnSet"}}, [&] { EXPECT_EQ(heard.back(), "clanInit:0:none"); }},
      {{{"type", "Inbox.RawData"}, {"Data", {{"Type", "NewMessage"}, {"Data", {{"message", 1}}}}}},
       [&] { EXPECT_EQ(heard.back(), R"(inbox:NewMessage:{"message":1})"); }},
      {{{"type", "Friends"}, {"Data", {{"Type", "OnAddFriend"}, {"Data", {{"a", 2}}}}}},
       [&] { EXPECT_EQ(heard.back(), R"(friends:OnAddFriend:{"a":2})"); }},
      {{{"type", "Invite"}, {"subType", "OnInvitedUser"}, {"Data", {{"Nickname", "n"}}}},
       [&] { EXPECT_EQ(heard.back(), R"(invite:OnInvitedUser:{"Nickname":"n"})"); }},
      {{{"type", "chatRoom.internal"}, {"roomId", "r9"}, {"dataType", "isTyping"}, {"data", {{"u", 3}}}},
       [&] { EXPECT_EQ(heard.back(), R"(chat:r9:isTyping:{"u":3})"); }},
  };
  for (const auto& row : table) {
    Push(row.message);
    row.check();
  }
  // The same packet that was ignored in the table now gets through, so membership alone made the
  // difference.
  inClan = true;
  Push({{"type", "Clan"}, {"Data", {{"Type", "NewMessage"}, {"Data", {{"t", 1}}}}}});
  EXPECT_EQ(heard.back(), R"(clan:NewMessage:{"t":1})");
}

// Other code may hold the entity and subscribe to it, so an update has to change the listed object
// in place.
TEST_F(DispatcherTest, EntityUpdatesKeepTheListedObject) {
  const auto params = Velmo::Entity::Parse(json::parse(EntityText("Global", "Params", "1")));
  client->entities.push_back(params);
  int updates = 0, removals = 0;
  params->OnUpdate.Subscribe([&](Velmo::Entity&) { ++updates; });
  params->OnRemove.Subscribe([&](Velmo::Entity&) { ++removals; });

  Push({{"type", "Entity.Update"},
        {"Name", "Params"},
        {"Group", "Global"},
        {"Data", EntityText("Global", "Params", "2")}});
  ASSERT_EQ(client->entities.size(), 1u);
  // Compares pointers, not contents: a new object with the right value would pass the Item check
  // below but would lose the subscribers.
  EXPECT_EQ(client->entities[0], params);
  EXPECT_EQ(params->Item("v")->AsInt(), 2);
  EXPECT_EQ(updates, 1);

  // Pushed matching is exact: another letter case is another entity.
  Push({{"type", "Entity.Update"},
        {"Name", "params"},
        {"Group", "Global"},
        {"Data", EntityText("Global", "params", "3")}});
  EXPECT_EQ(client->entities.size(), 2u);

  // Without a Data field, a name that is not listed adds nothing. The next push carries an
  // explicit null for a listed name, which removes that entity and raises OnRemove once.
  Push({{"type", "Entity.Update"}, {"Name", "Missing"}, {"Group", "Global"}});
  EXPECT_EQ(client->entities.size(), 2u);
  Push({{"type", "Entity.Update"}, {"Name", "Params"}, {"Group", "Global"}, {"Data", nullptr}});
  EXPECT_EQ(removals, 1);
  ASSERT_EQ(client->entities.size(), 1u);
  // The entity whose name differs only in case survives, so removal matches names as exactly as
  // updates do.
  EXPECT_EQ(client->entities[0]->name, "params");
}

// Request returns the id that the response must carry. The client is not connected here, yet the
// callbacks are kept as pending, so the responses can be pushed by hand.
TEST_F(DispatcherTest, ResponsesFindTheirCallbackOnceAndBadOnesAreDropped) {
  std::vector<json> results;
  const std::string a =
      VelmoServer::Request("A", [&](const VelmoServer::ResponseClass& r) { results.push_back(r.result); });
  const std::string b =
      VelmoServer::Request("B", [&](const VelmoServer::ResponseClass& r) { results.push_back(r.result); });
  // The exception must not leave the Push that runs the callback. It ends as one logged error, and
  // the request still counts as answered.
  const std::string thrower =
      VelmoServer::Request("C", [](const VelmoServer::ResponseClass&) { throw std::runtime_error("callback broke"); });
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 10u);
  // The id consists of ten uppercase hex digits; npos means that no other character was found.
  EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(client->PendingRequestCount(), 3u);

  Push({{"type", "Response"}, {"data", {{"id", b}, {"result", {{"n", 2}}}}}});  // either order
  // Nobody asked with this id, so the response is dropped and the three waiting requests are left
  // alone.
  Push({{"type", "Response"}, {"data", {{"id", "0000000000"}, {"result", {}}}}});
  Push({{"type", "Response"}, {"data", {{"id", a}, {"result", {{"n", 1}}}}}});
  Push({{"type", "Response"}, {"data", {{"id", a}, {"result", {{"n", 9}}}}}});  // a second time: dropped
  Push({{"type", "Response"}, {"data", {{"id", thrower}, {"result", {}}}}});
  // The results are in order of arrival, 2 before 1. The 9 is missing because the callback for a
  // was used up by its first response.
  EXPECT_EQ(results, (std::vector<json>{{{"n", 2}}, {{"n", 1}}}));
  EXPECT_EQ(client->PendingRequestCount(), 0u);
  EXPECT_EQ(log->Count("callback broke", engine::LogLevel::Error), 1u);
}

// The request is made before the bad texts, so the test also shows that they leave a waiting
// callback intact.
TEST_F(DispatcherTest, BadMessagesAreLoggedAndTheNextOneIsHandled) {
  int handled = 0;
  const std::string id = VelmoServer::Request("A", [&](const VelmoServer::ResponseClass&) { ++handled; });
  // The texts fail at different depths: no JSON, JSON that is no object, a type that is missing,
  // not a string or unknown, and known types whose fields are of the wrong kind or name an unknown
  // domain.
  const std::vector<std::string> bad = {
      "not json at all {\"LoginToken\": \"secret-token\"",
      "[1, 2, 3]",
      R"({"type": 5})",
      R"({"type": "NoSuchPush", "x": 1})",
      R"({"no": "type"})",
      R"({"type": "Resource.Set", "ResourceName": "Coin", "BeforValue": "one", "AfterValue": 3})",
      R"({"type": "Entity.Update", "Name": "E", "Group": "G", "Data": "{broken"})",
      R"({"type": "Response", "data": "not an object"})",
      R"({"type": "FlexData.Update", "DomainName": "Nope", "Diff": {"a": 1}})",
      R"({"type": "Maintenance.Start", "data": 7})",
  };
  for (const auto& text : bad) PushText(text);
  PushText(json{{"type", "Response"}, {"data", {{"id", id}, {"result", {}}}}}.dump());
  EXPECT_EQ(handled, 1);
  // The fallback -1 comes back, so the push did not even create the resource with its valid
  // AfterValue of 3.
  EXPECT_EQ(VelmoServer::Resource::Get("Coin", -1), -1);  // the wrong-typed push changed nothing
  // A lower bound, because not every text has to end in this particular message.
  EXPECT_GE(log->Count("Bad message from the server", engine::LogLevel::Error), 4u);
  // The first bad text contains a token. The log must report the failure without quoting the
  // message, or login tokens would end up in log files.
  EXPECT_EQ(log->Count("secret-token"), 0u);
}

TEST_F(DispatcherTest, PushedDocumentChangesAreMergedAndNotSentBack) {
  const auto client_tree = VelmoServer::ClientFlexData();
  ASSERT_TRUE(client_tree);
  int changes = 0;
  client_tree->OnChange.Subscribe(
      [&](const std::string&, const std::optional<std::string>&, Velmo::Data::FlexData&) { ++changes; });
  Push({{"type", "FlexData.Update"}, {"DomainName", "Client"}, {"Diff", {{"Prefs", {{"music", "1"}}}}}});
  EXPECT_EQ((*client_tree)["Prefs"]["music"].asString(), "1");
  EXPECT_GT(changes, 0);
  const auto domain = VelmoServer::Domain("Client");
  // Changes waiting to be sent gather here. If a merged push landed in it, the client would send
  // the server's own change back.
  EXPECT_EQ(domain->ServerSyncDiffData->ToJObject(), json::object());
  // Ten frames of 0.01 s are long enough for a flush, so a change queued by mistake would show up
  // in the next check.
  engine::Loop::RunFrames(10, 0.01f);
  EXPECT_EQ(domain->LocalSyncDiffData, json::object());  // offline: nothing to carry either
}
