// The friends module against the local backend (friend requests, presence, game requests, the
// login content) and its handling of pushes it cannot match or read.
#include <gtest/gtest.h>

#include "social/social_fixture.h"
#include "social/velmo_server_friends.h"

using backend::VelmoServer;
using social_test::json;
using social_test::PumpUntil;
using social_test::RawClient;
using Friends = VelmoServer::Friends;

namespace {

// Every event of the module, by name, in the order raised.
struct EventLog {
  // Parallel to ids: entry i of both vectors describes the same event, which is why Add and Clear
  // touch the two together.
  std::vector<std::string> names;
  std::vector<std::string> ids;  // the friend's account id or the request's id
  // The subscribed handlers keep a pointer to this log, so it must not be copied or moved and has
  // to live as long as events can be raised.
  EventLog() {
    // Builds one handler per event name. The name is captured as a plain pointer, which is fine
    // for the string literals passed below but would not be for a temporary string.
    const auto onFriend = [this](const char* name) {
      return [this, name](const Friends::FriendPtr& f) { Add(name, f->AccountId()); };
    };
    const auto onRequest = [this](const char* name) {
      return [this, name](const Friends::RequestPtr& r) { Add(name, r->RequestId); };
    };
    Friends::OnAddFriend().Subscribe(onFriend("add"));
    Friends::OnRemoveFriend().Subscribe(onFriend("remove"));
    Friends::OnUpdateFriend().Subscribe(onFriend("update"));
    Friends::OnFriendRequest().Subscribe(onFriend("request"));
    Friends::OnOnlineFriend().Subscribe(onFriend("online"));
    Friends::OnOfflineFriend().Subscribe(onFriend("offline"));
    Friends::OnGameRequest().Subscribe(onRequest("game"));
    Friends::OnCancellGameRequest().Subscribe(onRequest("cancel"));
    Friends::OnGameSessionStart().Subscribe(onRequest("start"));
    // This event carries both a request and a friend, so it needs its own handler and logs the two
    // ids joined, for example "R/A".
    Friends::OnRejectGameRequest().Subscribe(
        [this](const Friends::RequestPtr& r, const Friends::FriendPtr& f) { Add("reject", r->RequestId + "/" + f->AccountId()); });
  }
  void Add(const char* name, const std::string& id) {
    names.emplace_back(name);
    ids.push_back(id);
  }
  void Clear() {
    names.clear();
    ids.clear();
  }
};

class FriendsTest : public social_test::SocialTest {
 protected:
  // Turns a callback call into a return value: it pumps until the callback has stored a result. If
  // none comes in time the optional stays empty, so callers check it before reading the status.
  static std::optional<Friends::Result> Wait(std::function<void(Friends::ResultCallback)> call) {
    std::optional<Friends::Result> result;
    call([&](const Friends::Result& r) { result = r; });
    PumpUntil([&] { return result.has_value(); });
    return result;
  }
  static std::optional<Friends::SearchResult> Search(const std::string& text) {
    std::optional<Friends::SearchResult> result;
    Friends::Search(text, [&](const Friends::SearchResult& r) { result = r; });
    PumpUntil([&] { return result.has_value(); });
    return result;
  }
  // The game client and `other` become friends.
  bool Befriend(RawClient& other) {
    const auto sent = Wait([&](auto cb) { Friends::SendFriendRequest(other.accountId, cb); });
    if (!sent || sent->status != Friends::Result::Status::Successful) return false;
    // The accept names the account that sent the request, here the game client, and not the one
    // accepting it.
    if (other.Call("Friends.AcceptFriendRequest", {{"AccountId", VelmoServer::AccountId()}})["Data"]["Status"] != 0)
      return false;
    return PumpUntil([] { return Friends::Members().size() == 1; });
  }
  // Sends a game request from the raw client to the game client and returns the id the server gave
  // it, or an empty string if the reply carries none.
  std::string GameRequest(RawClient& from) {
    const json r = from.Call("Friends.CreateGameRequest", {{"Targets", {VelmoServer::AccountId()}},
                                                           {"MatchName", "Duel"},
                                                           {"InputFlexData", {{"carData", "{}"}}}});
    return r["Data"].value("RequestId", "");
  }
};

}  // namespace

TEST_F(FriendsTest, AFriendRequestAcceptedPresenceAndRemovalReachTheListAndItsEvents) {
  ASSERT_TRUE(Login());
  EventLog events;
  RawClient& other = Other();
  // Copied because the raw client is dropped further down by others.clear(), after which the
  // reference to it must not be used.
  const std::string friendId = other.accountId;

  // Searching goes by unique id, while friend requests and accepts go by account id; the two are
  // not interchangeable.
  auto found = Search(other.uniqueId);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->Items.size(), 1u);
  EXPECT_EQ(found->Items[0].State, VelmoServer::FriendState::NotRelate);

  const auto sent = Wait([&](auto cb) { Friends::SendFriendRequest(other.accountId, cb); });
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, Friends::Result::Status::Successful);
  ASSERT_TRUE(other.WaitFor("Friends"));
  EXPECT_EQ(other.Pushes("Friends", "OnFriendRequest").size(), 1u);
  found = Search(other.uniqueId);
  ASSERT_TRUE(found && found->Items.size() == 1u);
  // The same search now gives another state, since a row's state tells how the found player
  // relates to the one searching.
  EXPECT_EQ(found->Items[0].State, VelmoServer::FriendState::Requested);
  const auto twice = Wait([&](auto cb) { Friends::SendFriendRequest(other.accountId, cb); });
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->status, Friends::Result::Status::Error);
  EXPECT_EQ(twice->ErrorCode, "AlreadyRequested");

  ASSERT_EQ(other.Call("Friends.AcceptFriendRequest", {{"AccountId", VelmoServer::AccountId()}})["Data"]["Status"], 0);
  ASSERT_TRUE(PumpUntil([] { return Friends::Members().size() == 1; }));
  // Only the accept raised an event here; sending the request, and its refused repeat, raised none
  // on the sender's side.
  EXPECT_EQ(events.names, std::vector<std::string>{"add"});
  EXPECT_EQ(Friends::Members()[0]->AccountId(), other.accountId);
  EXPECT_TRUE(Friends::Members()[0]->Info->IsOnline);

  // The friend goes offline: told once, the held member updated in place.
  events.Clear();
  // Dropping the raw clients ends the friend's connection, which is what makes the server report
  // it offline.
  others.clear();
  ASSERT_TRUE(PumpUntil([&] { return events.names.size() == 2; }));
  // The order counts: "offline" is raised before the general "update", and both name the same
  // friend.
  EXPECT_EQ(events.names, (std::vector<std::string>{"offline", "update"}));
  EXPECT_EQ(events.ids, (std::vector<std::string>{friendId, friendId}));
  EXPECT_FALSE(Friends::Members()[0]->Info->IsOnline);

  // A new start: the content brings the friend back.
  Restart();
  // Subscribed before the login, so it would catch any event raised while the content is read.
  // None is expected: friends restored by a login are not announced as added.
  EventLog later;
  ASSERT_TRUE(Login());
  // Checked without pumping, because the list has to be filled by the time Login() returns.
  ASSERT_EQ(Friends::Members().size(), 1u);
  EXPECT_EQ(Friends::Members()[0]->AccountId(), friendId);
  EXPECT_TRUE(later.names.empty());

  const auto removed = Wait([&](auto cb) { Friends::RemoveFriend(friendId, cb); });
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->status, Friends::Result::Status::Successful);
  ASSERT_TRUE(PumpUntil([] { return Friends::Members().empty(); }));
  EXPECT_EQ(later.names, std::vector<std::string>{"remove"});
}

TEST_F(FriendsTest, GameRequestsAreHeldUntilCancelledRejectedOrStarted) {
  ASSERT_TRUE(Login());
  RawClient& other = Other();
  ASSERT_TRUE(Befriend(other));
  EventLog events;

  // Two requests from the same friend are held side by side in order of arrival, so the cancel
  // below must remove the first and leave the second.
  const std::string first = GameRequest(other);
  const std::string second = GameRequest(other);
  ASSERT_TRUE(PumpUntil([] { return Friends::InboxGameRequests().size() == 2; }));
  EXPECT_EQ(events.names, (std::vector<std::string>{"game", "game"}));
  EXPECT_EQ(Friends::InboxGameRequests()[0]->FromAccountId, other.accountId);
  ASSERT_TRUE(Friends::InboxGameRequests()[0]->Lobby);

  // Withdrawn by the sender.
  ASSERT_EQ(other.Call("Friends.CancellGameRequest", {{"RequestId", first}})["Data"]["Status"], 0);
  ASSERT_TRUE(PumpUntil([] { return Friends::InboxGameRequests().size() == 1; }));
  EXPECT_EQ(events.names.back(), "cancel");
  EXPECT_EQ(events.ids.back(), first);

  // Rejected here: dropped before the server answers, the sender told.
  Friends::RejectGameRequest(second);
  // No frame is pumped between the reject and this check. That is what shows the drop to be local;
  // a wait here would also pass if it came from the server.
  EXPECT_TRUE(Friends::InboxGameRequests().empty());
  ASSERT_TRUE(other.WaitFor("Friends", "OnRejectGameRequest"));
  EXPECT_EQ(other.Pushes("Friends", "OnRejectGameRequest")[0]["Data"]["Data"]["RequestId"], second);

  // Accepted: one session of the two; the client's current session takes its id.
  const std::string third = GameRequest(other);
  ASSERT_TRUE(PumpUntil([] { return Friends::InboxGameRequests().size() == 1; }));
  // A successful reply does not yet mean the session has started for the client; the "start" event
  // is waited for separately.
  const auto accepted = Wait([&](auto cb) { Friends::AcceptGameRequest(third, nullptr, cb); });
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->status, Friends::Result::Status::Successful) << accepted->ErrorCode;
  // Calling back() is valid because earlier steps have already logged events; on an empty log it
  // would be undefined.
  ASSERT_TRUE(PumpUntil([&] { return events.names.back() == "start"; }));
  EXPECT_EQ(events.ids.back(), third);
  EXPECT_TRUE(Friends::InboxGameRequests().empty());
  EXPECT_TRUE(VelmoServer::HasGameSession());
  const std::string sessionId = VelmoServer::GetCurrentSessionMatch()->Id;
  EXPECT_FALSE(sessionId.empty());
  EXPECT_EQ(VelmoServer::GetCurrentSessionMatch()->IdHash, Velmo::Core::Util::CalculateHash(sessionId));
  EXPECT_TRUE(service().InSession(VelmoServer::AccountId()));
  EXPECT_TRUE(service().InSession(other.accountId));
  ASSERT_TRUE(other.WaitFor("Friends", "OnGameSessionStart"));
  // Both players must be told of the same session, so the id pushed to the sender is compared with
  // the one the client holds.
  EXPECT_EQ(other.Pushes("Friends", "OnGameSessionStart")[0]["Data"]["Data"]["GameSession"]["Id"], sessionId);
}

// Works without a login: each push is handed straight to the module's entry point, so the effects
// can be checked at once without pumping.
TEST_F(FriendsTest, PushesThatNameNothingHeldOrCannotBeReadChangeNothing) {
  EventLog events;
  const json friendA = {{"Info", {{"AccountId", "A"}, {"IsOnline", false}}}};
  Friends::OnRecivedRawPacket("OnAddFriend", friendA);
  Friends::OnRecivedRawPacket("OnGameRequest", {{"RequestId", "R"}, {"FromAccountId", "A"}});
  // The repeated id is deliberate. Requests are not merged by id, so two entries are held, which
  // the single cancel at the end relies on.
  Friends::OnRecivedRawPacket("OnGameRequest", {{"RequestId", "R"}, {"FromAccountId", "A"}});
  ASSERT_EQ(Friends::InboxGameRequests().size(), 2u);
  // Drops the events of the setup, so that in the loop any logged name is a failure.
  events.Clear();

  struct Case {
    std::string type;
    json data;
  };
  // The cases cover ids not held, a start for the held "R" that lacks its session, fields of the
  // wrong type, an array in place of an object and an unknown type. All run against the same
  // state, so a new case must leave one friend and two requests behind.
  const std::vector<Case> ignored = {
      {"OnUpdateFriend", {{"Info", {{"AccountId", "B"}, {"IsOnline", true}}}}},
      {"OnCancellGameRequest", {{"RequestId", "other"}}},
      {"OnRejectGameRequest", {{"RequestId", "other"}, {"From", friendA}}},
      {"OnGameSessionStart", {{"RequestId", "other"}, {"GameSession", {{"Id", "S"}}}}},
      {"OnGameSessionStart", {{"RequestId", "R"}}},
      {"OnAddFriend", {{"Info", "not an object"}}},
      {"OnGameRequest", {{"RequestId", 5}}},
      {"UpdateInboxRequestFriendBage", {{"count", "many"}}},
      {"OnAddFriend", json::array()},
      {"NoSuchType", friendA},
  };
  for (const auto& c : ignored) {
    SCOPED_TRACE(c.type + " " + c.data.dump());
    Friends::OnRecivedRawPacket(c.type, c.data);
    EXPECT_TRUE(events.names.empty());
    EXPECT_EQ(Friends::Members().size(), 1u);
    EXPECT_EQ(Friends::InboxGameRequests().size(), 2u);
  }
  EXPECT_TRUE(Warned("without a game session"));
  EXPECT_TRUE(Warned("unknown type \"NoSuchType\""));

  // An update that keeps the online flag raises only the update; one cancel drops both
  // requests of that id.
  Friends::OnRecivedRawPacket("OnUpdateFriend", {{"Info", {{"AccountId", "A"}, {"Nickname", "new"}}}});
  // The push leaves out IsOnline, and A is held as offline. A missing flag counts as no change, so
  // neither "online" nor "offline" is raised.
  EXPECT_EQ(events.names, std::vector<std::string>{"update"});
  EXPECT_EQ(Friends::Members()[0]->Info->Nickname, "new");
  Friends::OnRecivedRawPacket("OnCancellGameRequest", {{"RequestId", "R"}});
  // Two requests are removed but only one "cancel" is raised: the event follows the push, not the
  // number of entries dropped.
  EXPECT_EQ(events.names, (std::vector<std::string>{"update", "cancel"}));
  EXPECT_TRUE(Friends::InboxGameRequests().empty());

  // Search rows read their state as a name or a number.
  const json rows = {{"Status", 0},
                     {"Items", {{{"State", "Accepted"}}, {{"State", 4}}, json::object(), {{"State", "Unknown"}}}}};
  const auto search = Friends::SearchResult::Parse(rows);
  // A row with a missing or unknown state is still kept. Of the four, "Accepted" is read by name
  // and 4 as RequestPending, while the empty row and "Unknown" both fall back to NotRelate.
  ASSERT_EQ(search.Items.size(), 4u);
  using State = VelmoServer::FriendState;
  EXPECT_EQ(search.Items[0].State, State::Accepted);
  EXPECT_EQ(search.Items[1].State, State::RequestPending);
  EXPECT_EQ(search.Items[2].State, State::NotRelate);
  EXPECT_EQ(search.Items[3].State, State::NotRelate);
}
