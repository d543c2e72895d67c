/*
 * Keeps the friends list, the received game requests and the friend request count in one shared
 * FriendsState and follows the server's changes to them. FillFromContent loads whole lists, and
 * OnRecivedRawPacket then applies single pushes, updating the state before it raises the matching
 * event. The request methods build a JSON input and send it through VelmoServer::Request, with
 * Reply turning the response into a typed record for the caller's callback. Apart from dropping a
 * game request on cancel or reject, they leave the held state alone.
 */
#include "social/velmo_server_friends.h"

#include <stdexcept>

#include "backend/velmo_server_match.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "social/detail/json_read.h"

namespace backend {

using nlohmann::json;
using nlohmann::ordered_json;
using social::detail::Find;
using social::detail::Text;
using Velmo::Data::FlexData;
using Friends = VelmoServer::Friends;

namespace {

// The public accessors return references into this state, so callers see and can change the live
// values. The lists hold shared pointers, so a friend or request stays valid for whoever holds it
// after it leaves its list.
struct FriendsState {
  std::vector<Friends::FriendPtr> members;
  std::vector<Friends::RequestPtr> requests;
  int32_t friendRequests = 0;
  Friends::FriendEvent onRemoveFriend, onAddFriend, onUpdateFriend, onFriendRequest, onOnlineFriend, onOfflineFriend;
  Friends::RequestEvent onGameRequest, onCancellGameRequest, onGameSessionStart;
  Friends::RejectEvent onRejectGameRequest;
};

FriendsState& St() { return engine::State<FriendsState>(); }

// An object member with content; none otherwise.
const json* Filled(const json& obj, const char* key) {
  const json* v = Find(obj, key);
  return v && v->is_object() && !v->empty() ? v : nullptr;
}

// Throws when the reply has no Data object, so a record is never parsed from a malformed reply.
// The returned reference points into the response and must not outlive it.
const json& DataOf(const VelmoServer::ResponseClass& r) {
  const json* data = Find(r.result, "Data");
  if (!data || !data->is_object()) throw std::invalid_argument("the friends reply has no Data object");
  return *data;
}

// Record is deduced from the callback's parameter: a ResultCallback parses a Result and a
// SearchCallback a SearchResult. The record is a temporary, so a callback that needs it later must
// copy it.
template <class Record>
VelmoServer::ResponseCallback Reply(std::function<void(const Record&)> callback) {
  // An empty callback gives an empty response callback; wrapping it would make the lambda throw
  // bad_function_call when the reply comes.
  if (!callback) return {};
  return [callback = std::move(callback)](const VelmoServer::ResponseClass& r) { callback(Record::Parse(DataOf(r))); };
}

// A null tree is sent as an empty object, so the InputFlexData key is present in the request
// either way.
json TreeJson(const FlexData::Ptr& tree) { return tree ? tree->ToJObject() : json::object(); }

template <class Event, class... Args>
void Raise(Event& event, const Args&... args) {
  if (event.HasSubscribers()) event.Raise(args...);
}

// Returns the shared record from the list, not a copy, which lets OnUpdateFriend edit it in place.
// Null means the account is not held.
Friends::FriendPtr HeldFriend(const std::string& accountId) {
  for (const auto& f : St().members)
    if (f->AccountId() == accountId) return f;
  return nullptr;
}

Friends::RequestPtr HeldRequest(const std::string& requestId) {
  for (const auto& r : St().requests)
    if (r->RequestId == requestId) return r;
  return nullptr;
}

// Removes every request with this id, duplicates included, and does nothing when there is none. No
// event is raised here; that is left to the caller.
void DropRequests(const std::string& requestId) {
  std::erase_if(St().requests, [&](const Friends::RequestPtr& r) { return r->RequestId == requestId; });
}

// A friend read from a push; none (with a warning) when it names no account.
Friends::FriendPtr PushedFriend(const std::string& type, const json& data) {
  // The push data is the friend object itself, with Info and ClanInfo directly inside it.
  auto f = Friends::Friend::Parse(data);
  if (f->AccountId().empty()) {
    engine::Log::Warning("Friends push \"" + type + "\" without a friend's account: ignored");
    return nullptr;
  }
  return f;
}

// The id must be a non-empty string, so a numeric id such as 42 is refused too. The type test has
// to come before get_ref, which throws on a value of another type.
bool HasRequestId(const std::string& type, const json& data) {
  const json* id = Find(data, "RequestId");
  if (id && id->is_string() && !id->get_ref<const std::string&>().empty()) return true;
  engine::Log::Warning("Friends push \"" + type + "\" without a request id: ignored");
  return false;
}

}  // namespace

// --- records -----------------------------------------------------------------------------------

Friends::FriendPtr Friends::Friend::Parse(const json& obj) {
  auto f = std::make_shared<Friend>();
  // Filled treats an empty object like a missing one, so Info stays null instead of becoming a
  // blank account.
  if (const json* info = Filled(obj, "Info")) f->Info = AccountInfo::Parse(*info);
  if (const json* clan = Filled(obj, "ClanInfo")) f->ClanInfo = VelmoServer::ClanInfo::Parse(*clan);
  return f;
}

Friends::RequestPtr Friends::GameRequest::Parse(const json& obj) {
  auto r = std::make_shared<GameRequest>();
  r->FromAccountId = Text(obj, "FromAccountId");
  r->FromNickname = Text(obj, "FromNickname");
  r->RequestId = Text(obj, "RequestId");
  if (const json* lobby = Filled(obj, "Lobby")) r->Lobby = Lobby::Parse(*lobby);
  return r;
}

Friends::Result Friends::Result::Parse(const json& data) {
  Result r;
  // Only 0 means success. A missing status reads as 1 and so becomes Error, as does any other
  // number.
  r.status = social::detail::Int(data, "Status", 1) == 0 ? Status::Successful : Status::Error;
  r.ErrorCode = Text(data, "Error");
  return r;
}

Friends::SearchResult::Row Friends::SearchResult::Row::Parse(const json& obj) {
  Row row;
  const std::string state = Text(obj, "State");
  static const char* const names[] = {"Requested", "Accepted", "Rejected", "NotRelate", "RequestPending"};
  // The state is accepted as a name or as its number in text: "Accepted" and "1" both give the
  // value 1. The names must therefore keep the order of FriendState. With no match, State keeps
  // its initial value.
  for (int i = 0; i < 5; ++i)
    if (state == names[i] || state == std::to_string(i)) row.State = static_cast<FriendState>(i);
  if (const json* info = Filled(obj, "Info")) row.Info = AccountInfo::Parse(*info);
  if (const json* clan = Filled(obj, "ClanInfo")) row.ClanInfo = VelmoServer::ClanInfo::Parse(*clan);
  return row;
}

Friends::SearchResult Friends::SearchResult::Parse(const json& data) {
  SearchResult r;
  r.status = social::detail::Int(data, "Status", 1) == 0 ? Status::Successful : Status::Error;
  for (const auto& item : social::detail::Array(data, "Items")) r.Items.push_back(Row::Parse(item));
  return r;
}

// --- state and events --------------------------------------------------------------------------

std::vector<Friends::FriendPtr>& Friends::Members() { return St().members; }
std::vector<Friends::RequestPtr>& Friends::InboxGameRequests() { return St().requests; }
int32_t& Friends::InBoxFriendRequestCount() { return St().friendRequests; }
Friends::FriendEvent& Friends::OnRemoveFriend() { return St().onRemoveFriend; }
Friends::FriendEvent& Friends::OnAddFriend() { return St().onAddFriend; }
Friends::FriendEvent& Friends::OnUpdateFriend() { return St().onUpdateFriend; }
Friends::FriendEvent& Friends::OnFriendRequest() { return St().onFriendRequest; }
Friends::FriendEvent& Friends::OnOnlineFriend() { return St().onOnlineFriend; }
Friends::FriendEvent& Friends::OnOfflineFriend() { return St().onOfflineFriend; }
Friends::RequestEvent& Friends::OnGameRequest() { return St().onGameRequest; }
Friends::RequestEvent& Friends::OnCancellGameRequest() { return St().onCancellGameRequest; }
Friends::RejectEvent& Friends::OnRejectGameRequest() { return St().onRejectGameRequest; }
Friends::RequestEvent& Friends::OnGameSessionStart() { return St().onGameSessionStart; }

// Each part is handled on its own: a missing key leaves the held value, while an empty array
// clears the list. No events are raised, so listeners do not learn of the new content from here.
void Friends::FillFromContent(const json& content) {
  FriendsState& s = St();
  if (const json* members = Find(content, "FriendMembers"); members && members->is_array()) {
    // The new list is built completely before it replaces the old one, so an exception while
    // parsing leaves the held list untouched.
    std::vector<FriendPtr> list;
    for (const auto& m : *members) list.push_back(Friend::Parse(m));
    s.members = std::move(list);
  }
  if (const json* requests = Find(content, "InboxGameRequests"); requests && requests->is_array()) {
    std::vector<RequestPtr> list;
    for (const auto& r : *requests) list.push_back(GameRequest::Parse(r));
    s.requests = std::move(list);
  }
  if (Find(content, "InBoxFriendRequestCount"))
    s.friendRequests = social::detail::Int(content, "InBoxFriendRequestCount", s.friendRequests);
}

// Each branch checks its data first, then changes the state, then raises the event, so handlers
// already see the new state. A malformed push is logged and ignored, and one that names a friend
// or request not held is mostly dropped silently.
void Friends::OnRecivedRawPacket(const std::string& type, const json& data) {
  FriendsState& s = St();
  if (!data.is_object()) {
    engine::Log::Warning("Friends push \"" + type + "\" without a data object: ignored");
    return;
  }
  if (type == "OnAddFriend") {
    const auto f = PushedFriend(type, data);
    if (!f) return;
    s.members.push_back(f);
    Raise(s.onAddFriend, f);
  } else if (type == "OnRemoveFriend") {
    const auto f = PushedFriend(type, data);
    if (!f) return;
    // The match is by account id because the pushed friend is a new object, never the pointer in
    // the list. The event carries the pushed record and is raised even if nothing was removed.
    std::erase_if(s.members, [&](const FriendPtr& m) { return m->AccountId() == f->AccountId(); });
    Raise(s.onRemoveFriend, f);
  } else if (type == "OnUpdateFriend") {
    const auto pushed = PushedFriend(type, data);
    if (!pushed) return;
    const auto held = HeldFriend(pushed->AccountId());
    if (!held) return;
    // Must be read before Info is replaced, or the change could not be seen. A friend without Info
    // counts as offline.
    const bool wasOnline = held->Info && held->Info->IsOnline;
    // The held record is edited in place, so everyone who shares the pointer sees the update. A
    // push without ClanInfo clears the held one.
    held->Info = pushed->Info;
    held->ClanInfo = pushed->ClanInfo;
    // Raised only on a change: going from offline to online raises OnOnlineFriend and then
    // OnUpdateFriend, while a push with the same online state raises only the latter.
    if (held->Info->IsOnline != wasOnline) Raise(held->Info->IsOnline ? s.onOnlineFriend : s.onOfflineFriend, held);
    Raise(s.onUpdateFriend, held);
  } else if (type == "OnFriendRequest") {
    const auto f = PushedFriend(type, data);
    // Only announces the request. The count is not raised here; it comes with
    // UpdateInboxRequestFriendBage or FillFromContent.
    if (f) Raise(s.onFriendRequest, f);
  } else if (type == "OnGameRequest") {
    // A request without an id could never be found again by the cancel, reject and start pushes,
    // so it is not stored.
    if (!HasRequestId(type, data)) return;
    const auto r = GameRequest::Parse(data);
    s.requests.push_back(r);
    Raise(s.onGameRequest, r);
  } else if (type == "OnCancellGameRequest") {
    if (!HasRequestId(type, data)) return;
    const auto held = HeldRequest(Text(data, "RequestId"));
    // A request already dropped by CencellGameRequest or RejectGameRequest is not found here, so a
    // later push for it raises no event.
    if (!held) return;
    // The held pointer keeps the request, and with it the id string passed here, alive while the
    // list entry is erased. The event below needs it too.
    DropRequests(held->RequestId);
    Raise(s.onCancellGameRequest, held);
  } else if (type == "OnRejectGameRequest") {
    if (!HasRequestId(type, data)) return;
    const json* from = Find(data, "From");
    // Without a From object a blank friend is used, so handlers get a friend pointer that is not
    // null.
    auto f = from && from->is_object() ? Friend::Parse(*from) : std::make_shared<Friend>();
    // Prefers the record from the friends list over the pushed one, so handlers get the shared
    // object. The empty check keeps a blank friend from matching a list entry that has no account
    // id.
    if (auto member = HeldFriend(f->AccountId()); member && !f->AccountId().empty()) f = member;
    const auto held = HeldRequest(Text(data, "RequestId"));
    if (held) Raise(s.onRejectGameRequest, held, f);
  } else if (type == "OnGameSessionStart") {
    if (!HasRequestId(type, data)) return;
    const auto held = HeldRequest(Text(data, "RequestId"));
    if (!held) return;
    const json* session = Find(data, "GameSession");
    // Tested before anything is changed, so a push without a usable session leaves the request in
    // the list.
    if (!session || !session->is_object() || Text(*session, "Id").empty()) {
      engine::Log::Warning("Friends push \"OnGameSessionStart\" without a game session: ignored");
      return;
    }
    DropRequests(held->RequestId);
    const auto current = VelmoServer::GetCurrentSessionMatch();
    if (current) {
      current->Id = Text(*session, "Id");
      // IdHash is derived from Id, so the two must be set together.
      current->IdHash = Velmo::Core::Util::CalculateHash(current->Id);
      const json* config = Find(*session, "Config");
      current->Config = MatchConfig::Parse(config && config->is_object() ? *config : json::object());
    }
    // Set before the event so handlers find the session flag on. This happens even when there is
    // no current session object to fill in.
    VelmoServer::HasGameSession() = true;
    Raise(s.onGameSessionStart, held);
  } else if (type == "UpdateInboxRequestFriendBage") {
    const json* count = Find(data, "count");
    // A count of 0 is valid and resets the number; a missing or non-integer count leaves the held
    // one.
    if (!count || !count->is_number_integer()) {
      engine::Log::Warning("Friends push \"UpdateInboxRequestFriendBage\" without a count: ignored");
      return;
    }
    s.friendRequests = social::detail::Int(data, "count", s.friendRequests);
  } else {
    engine::Log::Warning("Friends push of unknown type \"" + type + "\": ignored");
  }
}

// --- requests ----------------------------------------------------------------------------------

void Friends::Search(const std::string& searchText, SearchCallback onResult, int32_t page, int32_t perPage,
                     engine::Object* caller) {
  // ordered_json keeps keys in insertion order, so the input is written out in the order of these
  // lines.
  ordered_json input;
  input["SearchText"] = searchText;
  input["Page"] = page;
  input["PerPage"] = perPage;
  VelmoServer::Request("Friends.Search", std::move(input), Reply(std::move(onResult)), caller);
}

void Friends::CreateGameRequest(const std::string& accountId, const std::string& matchName, FlexData::Ptr inputFlexData,
                                ResultCallback onResult, engine::Object* caller) {
  // One target is sent as a list of one, so the server gets Targets as an array in both cases.
  // Naming the vector type selects the other overload.
  CreateGameRequest(std::vector<std::string>{accountId}, matchName, std::move(inputFlexData), std::move(onResult),
                    caller);
}

void Friends::CreateGameRequest(const std::vector<std::string>& accountIds, const std::string& matchName,
                                FlexData::Ptr inputFlexData, ResultCallback onResult, engine::Object* caller) {
  ordered_json input;
  input["Targets"] = accountIds;
  input["MatchName"] = matchName;
  input["InputFlexData"] = TreeJson(inputFlexData);
  VelmoServer::Request("Friends.CreateGameRequest", std::move(input), Reply(std::move(onResult)), caller);
}

void Friends::CencellGameRequest(const std::string& requestId, ResultCallback onResult, engine::Object* caller) {
  // Dropped before the request is sent, so the entry is gone at once and does not come back if the
  // server answers with an error.
  DropRequests(requestId);
  VelmoServer::Request("Friends.CancellGameRequest", ordered_json{{"RequestId", requestId}}, Reply(std::move(onResult)),
                       caller);
}

void Friends::RejectGameRequest(const std::string& requestId, ResultCallback onResult, engine::Object* caller) {
  DropRequests(requestId);
  VelmoServer::Request("Friends.RejectGameRequest", ordered_json{{"RequestId", requestId}}, Reply(std::move(onResult)),
                       caller);
}

// Unlike cancel and reject, this keeps the request in the list. OnGameSessionStart looks it up by
// id and ignores the push if it is gone, so dropping it here would lose the start of the game.
void Friends::AcceptGameRequest(const std::string& requestId, FlexData::Ptr inputFlexData, ResultCallback onResult,
                                engine::Object* caller) {
  ordered_json input;
  input["RequestId"] = requestId;
  input["InputFlexData"] = TreeJson(inputFlexData);
  VelmoServer::Request("Friends.AcceptGameRequest", std::move(input), Reply(std::move(onResult)), caller);
}

namespace {
// Common body of the friend calls below, which differ only in the method name. The nested braces
// make a JSON object with the single key AccountId.
void ByAccount(const char* name, const std::string& accountId, Friends::ResultCallback onResult,
               engine::Object* caller) {
  VelmoServer::Request(name, ordered_json{{"AccountId", accountId}}, Reply(std::move(onResult)), caller);
}
}  // namespace

void Friends::SendFriendRequest(const std::string& accountId, ResultCallback onResult, engine::Object* caller) {
  ByAccount("Friends.SendFriendRequest", accountId, std::move(onResult), caller);
}
void Friends::CancellFriendRequest(const std::string& accountId, ResultCallback onResult, engine::Object* caller) {
  ByAccount("Friends.CancellFriendRequest", accountId, std::move(onResult), caller);
}
// Neither the friends list nor the request count changes here; a new friend enters the list
// through an OnAddFriend push or FillFromContent.
void Friends::AcceptFriendRequest(const std::string& accountId, ResultCallback onResult, engine::Object* caller) {
  ByAccount("Friends.AcceptFriendRequest", accountId, std::move(onResult), caller);
}
void Friends::RejectFriendRequest(const std::string& accountId, ResultCallback onResult, engine::Object* caller) {
  ByAccount("Friends.RejectFriendRequest", accountId, std::move(onResult), caller);
}
// The friend stays in Members() until an OnRemoveFriend push or new content takes it out, whatever
// the reply says.
void Friends::RemoveFriend(const std::string& accountId, ResultCallback onResult, engine::Object* caller) {
  ByAccount("Friends.RemoveFriend", accountId, std::move(onResult), caller);
}

// Uses the same callback type as Search, so the senders arrive as SearchResult rows. The held
// request count is not updated from the reply.
void Friends::GetInBoxFriendRequests(SearchCallback onResult, int32_t page, int32_t perPage, engine::Object* caller) {
  ordered_json input;
  input["Page"] = page;
  input["PerPage"] = perPage;
  VelmoServer::Request("Friends.GetInBoxFriendRequests", std::move(input), Reply(std::move(onResult)), caller);
}

}  // namespace backend
