/*
 * Handles friend lists, friend requests, game invitations and inviter links as edits of JSON
 * accounts reached through the context callbacks. A request handler reads the other player's id
 * from the input, checks the lists of one or both sides, changes the lists, reports the accounts
 * changed and then pushes the news to the clients. A pending friend request is held twice, as an
 * "Outgoing" id on one side and an "Incoming" id on the other, so the handlers edit both sides
 * together. Game requests stay outside the accounts, in games_, until they end or
 * AcceptGameRequest turns one into a session.
 */
#include "server/detail/friends.h"

#include <algorithm>

#include "server/detail/json_text.h"

namespace korvask::server {

using nlohmann::json;
using detail::Characters;
using detail::Text;

namespace {

// Falls back to def for a missing key, a non-integer number or a value outside 32 bits: 2147483648
// gives def rather than a wrapped negative. The paging code can therefore clamp the result without
// checking types first.
int32_t Int(const json& obj, const char* key, int32_t def) {
  if (!obj.is_object()) return def;
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer()) return def;
  const int64_t v = it->get<int64_t>();
  return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : def;
}

// "Error" is added only when there is a text, so a success reply is just {"Data": {"Status": 0}}.
json Status(int status, const std::string& error = "") {
  json data = {{"Status", status}};
  if (!error.empty()) data["Error"] = error;
  return {{"Data", data}};
}

// The lambda takes unsigned char because std::tolower is undefined for negative char values, which
// bytes of UTF-8 text can be. The folding goes byte by byte, not character by character.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// options is copied without a move because it holds only plain numbers, while context owns
// callbacks and is moved.
Friends::Friends(FriendOptions options, Context context) : options_(options), context_(std::move(context)) {}

// --- the lists in the account ------------------------------------------------------------------

json& Friends::Lists(Account& account) {
  // Repairs as it reads: a missing or wrongly typed "Friends" or list is replaced by an empty one,
  // so callers may index and append at once. This writes to the account, which is why read-only
  // callers go through List instead.
  json& lists = account["Friends"];
  if (!lists.is_object()) lists = json::object();
  for (const char* name : {"Members", "Incoming", "Outgoing"})
    if (!lists[name].is_array()) lists[name] = json::array();
  return lists;
}

// Returns a copy of the ids, skipping entries that are not strings and giving an empty vector when
// the list is absent. Because it is a copy, a caller can loop over it while the account's own list
// changes.
std::vector<std::string> Friends::List(const Account& account, const char* name) {
  std::vector<std::string> out;
  const auto lists = account.find("Friends");
  if (lists == account.end() || !lists->is_object()) return out;
  const auto list = lists->find(name);
  if (list == lists->end() || !list->is_array()) return out;
  for (const auto& id : *list)
    if (id.is_string()) out.push_back(id.get<std::string>());
  return out;
}

bool Friends::Has(const Account& account, const char* name, const std::string& id) {
  const auto list = List(account, name);
  return std::find(list.begin(), list.end(), id) != list.end();
}

// The Has test keeps each id at most once in a list, so adding the same friend twice changes
// nothing.
void Friends::Add(Account& account, const char* name, const std::string& id) {
  if (!Has(account, name, id)) Lists(account)[name].push_back(id);
}

// Walks from the end so that an erase shifts only entries already visited. Dropping "a" from
// ["a","b","a"] erases index 2, keeps index 1, erases index 0 and leaves ["b"]. An id that is not
// in the list is no error.
void Friends::Drop(Account& account, const char* name, const std::string& id) {
  json& list = Lists(account)[name];
  for (size_t i = list.size(); i-- > 0;)
    if (list[i] == id) list.erase(i);
}

// --- what clients are told ---------------------------------------------------------------------

json Friends::FriendJson(const std::string& accountId) const {
  // An unknown account still gives a full record, with empty texts and no resources, so a removed
  // account can be shown by its id alone. "Avatar" falls back to the text "{}", not to an object.
  const Account* a = context_.findAccount(accountId);
  json resources = json::object();
  // Each resource is flattened to its number: {"X": {"Value": 7}} becomes {"X": 7.0}, and an entry
  // that is not an object counts as 0.
  if (a && a->contains("Resources") && (*a)["Resources"].is_object())
    for (const auto& [name, r] : (*a)["Resources"].items())
      resources[name] = r.is_object() ? r.value("Value", 0.0) : 0.0;
  return {{"Info",
           {{"AccountId", accountId},
            {"UniqueId", a ? a->value("UniqueId", "") : ""},
            {"IsOnline", context_.isOnline(accountId)},
            {"Nickname", a ? a->value("Nickname", "") : ""},
            {"Avatar", a ? a->value("Avatar", "{}") : "{}"},
            {"Resources", resources}}},
          {"ClanInfo", context_.clanInfo(accountId)}};
}

// Two layers are built here: the outer "type" is the same for every push of this helper, and the
// inner "Type" names the event. Invite pushes have another shape and call context_.push directly.
void Friends::Push(const std::string& accountId, const std::string& type, const json& data) {
  context_.push(accountId, {{"type", "Friends"}, {"Data", {{"Type", type}, {"Data", data}}}});
}

// Sends the absolute count, read afresh from the account, not a difference. It must therefore run
// after the "Incoming" list has been changed, or the client would show the old number.
void Friends::Badge(const std::string& accountId) {
  if (const Account* a = context_.findAccount(accountId))
    Push(accountId, "UpdateInboxRequestFriendBage", {{"count", List(*a, "Incoming").size()}});
}

// Adds to the friend record how self stands to the other player. Membership is tested first, so it
// wins over a request entry for the same id, and state indexes the names table below, whose order
// must match these numbers.
json Friends::Row(const Account& self, const std::string& otherId) const {
  json row = FriendJson(otherId);
  int state = 3;  // NotRelate
  if (Has(self, "Members", otherId))
    state = 1;  // Accepted
  else if (Has(self, "Outgoing", otherId))
    state = 0;  // Requested
  else if (Has(self, "Incoming", otherId))
    state = 4;  // RequestPending
  static const char* const names[] = {"Requested", "Accepted", "Rejected", "NotRelate", "RequestPending"};
  row["State"] = names[state];
  return row;
}

// --- friend requests ---------------------------------------------------------------------------

json Friends::Search(const Account& self, const json& input) const {
  // A nickname matches on any part, ignoring case, while a unique id must equal the text exactly.
  // An empty text matches nobody, because every account is skipped in the loop.
  const std::string text = Text(input, "SearchText");
  if (Characters(text) > options_.maxSearchLength)
    return {{"Data", {{"Status", 1}, {"Error", "SearchTextTooLong"}, {"Items", json::array()}}}};
  const std::string needle = Lower(text);
  const std::string selfId = self.value("AccountId", "");
  const int32_t page = std::max(1, Int(input, "Page", 1));
  const int32_t perPage = std::clamp(Int(input, "PerPage", 20), 1, 100);
  // Counts the matches on earlier pages: page 3 with 20 per page starts at 40, so the first 40
  // matches are passed over. The 64-bit product holds even the largest page number times 100.
  int64_t skip = static_cast<int64_t>(page - 1) * perPage;
  json items = json::array();
  for (const auto& [id, account] : context_.accounts()) {
    if (id == selfId || needle.empty()) continue;
    const bool match =
        Lower(account.value("Nickname", "")).find(needle) != std::string::npos || account.value("UniqueId", "") == text;
    // The short circuit matters: skip is only decremented for accounts that match, so accounts
    // that do not match never use up a page's places.
    if (!match || skip-- > 0) continue;
    if (items.size() >= static_cast<size_t>(perPage)) break;
    items.push_back(Row(self, id));
  }
  return {{"Data", {{"Status", 0}, {"Items", items}}}};
}

// The order of the checks decides the outcome. An existing friendship is refused first, and then a
// request from the other side is turned into an accept, which applies its own limits. Only a
// really new request reaches the limits here, where both friend lists and the other player's inbox
// must have room.
json Friends::SendFriendRequest(Account& self, const json& input) {
  const std::string selfId = self.value("AccountId", "");
  const std::string otherId = Text(input, "AccountId");
  Account* other = context_.findAccount(otherId);
  if (!other || otherId == selfId) return Status(1, "NotFoundAccount");
  if (Has(self, "Members", otherId)) return Status(1, "AlreadyFriend");
  // They asked first: this is an accept.
  if (Has(self, "Incoming", otherId)) return AcceptFriendRequest(self, input);
  if (Has(self, "Outgoing", otherId)) return Status(1, "AlreadyRequested");
  if (List(self, "Members").size() >= options_.maxFriends || List(*other, "Members").size() >= options_.maxFriends)
    return Status(1, "TooManyFriends");
  if (List(*other, "Incoming").size() >= options_.maxIncoming) return Status(1, "TooManyRequests");
  Add(self, "Outgoing", otherId);
  Add(*other, "Incoming", selfId);
  // Both accounts are reported only after both lists are edited, so the callback finds the pair of
  // entries complete. The badge follows for the receiver alone, since only that inbox grew.
  context_.accountChanged(selfId);
  context_.accountChanged(otherId);
  Push(otherId, "OnFriendRequest", FriendJson(selfId));
  Badge(otherId);
  return Status(0);
}

// Only the side that asked can cancel, since the id must be in its "Outgoing" list. The other
// player gets no separate event, just the lowered badge count.
json Friends::CancellFriendRequest(Account& self, const json& input) {
  const std::string selfId = self.value("AccountId", "");
  const std::string otherId = Text(input, "AccountId");
  Account* other = context_.findAccount(otherId);
  if (!other || !Has(self, "Outgoing", otherId)) return Status(1, "NotFoundRequest");
  Drop(self, "Outgoing", otherId);
  Drop(*other, "Incoming", selfId);
  context_.accountChanged(selfId);
  context_.accountChanged(otherId);
  Badge(otherId);
  return Status(0);
}

// Also reached from SendFriendRequest with the same input, which works because both read
// "AccountId" from it.
json Friends::AcceptFriendRequest(Account& self, const json& input) {
  const std::string selfId = self.value("AccountId", "");
  const std::string otherId = Text(input, "AccountId");
  Account* other = context_.findAccount(otherId);
  if (!other || !Has(self, "Incoming", otherId)) return Status(1, "NotFoundRequest");
  // The limit is tested again because either list may have filled since the request was sent.
  // Returning before the drops leaves the request in place, so it can be accepted later once there
  // is room.
  if (List(self, "Members").size() >= options_.maxFriends || List(*other, "Members").size() >= options_.maxFriends)
    return Status(1, "TooManyFriends");
  Drop(self, "Incoming", otherId);
  Drop(*other, "Outgoing", selfId);
  Add(self, "Members", otherId);
  Add(*other, "Members", selfId);
  context_.accountChanged(selfId);
  context_.accountChanged(otherId);
  Push(selfId, "OnAddFriend", FriendJson(otherId));
  Push(otherId, "OnAddFriend", FriendJson(selfId));
  Badge(selfId);
  return Status(0);
}

// Unlike an accept, this does not need the other account to exist, so a request from an account
// that is gone can still be cleared. The player who asked is not pushed anything.
json Friends::RejectFriendRequest(Account& self, const json& input) {
  const std::string selfId = self.value("AccountId", "");
  const std::string otherId = Text(input, "AccountId");
  if (!Has(self, "Incoming", otherId)) return Status(1, "NotFoundRequest");
  Drop(self, "Incoming", otherId);
  if (Account* other = context_.findAccount(otherId)) Drop(*other, "Outgoing", selfId);
  context_.accountChanged(selfId);
  context_.accountChanged(otherId);
  Badge(selfId);
  return Status(0);
}

// Ends the friendship on both sides, each of which receives the record of the other. If the other
// account no longer exists, self's entry is still removed.
json Friends::RemoveFriend(Account& self, const json& input) {
  const std::string selfId = self.value("AccountId", "");
  const std::string otherId = Text(input, "AccountId");
  if (!Has(self, "Members", otherId)) return Status(1, "NotFriend");
  Drop(self, "Members", otherId);
  if (Account* other = context_.findAccount(otherId)) Drop(*other, "Members", selfId);
  context_.accountChanged(selfId);
  context_.accountChanged(otherId);
  Push(selfId, "OnRemoveFriend", FriendJson(otherId));
  Push(otherId, "OnRemoveFriend", FriendJson(selfId));
  return Status(0);
}

// A page past the end gives an empty "Items" with status 0, not an error. With 45 requests and 20
// per page, page 3 starts at index 40 and returns 5 rows.
json Friends::GetInBoxFriendRequests(const Account& self, const json& input) const {
  const int32_t page = std::max(1, Int(input, "Page", 1));
  const int32_t perPage = std::clamp(Int(input, "PerPage", 20), 1, 100);
  const auto incoming = List(self, "Incoming");
  json items = json::array();
  for (size_t i = static_cast<size_t>(page - 1) * perPage;
       i < incoming.size() && items.size() < static_cast<size_t>(perPage); ++i)
    items.push_back(Row(self, incoming[i]));
  return {{"Data", {{"Status", 0}, {"Items", items}}}};
}

void Friends::OnlineChanged(const std::string& accountId) {
  const Account* a = context_.findAccount(accountId);
  if (!a) return;
  // Built once and shared by all receivers. "IsOnline" is asked from the context at this moment,
  // so the caller must have switched the account's online state before calling.
  const json me = FriendJson(accountId);
  for (const auto& id : List(*a, "Members"))
    if (context_.isOnline(id)) Push(id, "OnUpdateFriend", me);
}

// --- game requests -----------------------------------------------------------------------------

json Friends::MemberOf(const std::string& accountId) const {
  const Account* a = context_.findAccount(accountId);
  const json info = FriendJson(accountId)["Info"];
  return {{"Nickname", info["Nickname"]},
          {"Avatar", info["Avatar"]},
          {"AccountId", accountId},
          {"IsOnline", info["IsOnline"]},
          {"UniqueId", a ? a->value("UniqueId", "") : ""},
          {"Resources", info["Resources"]}};
}

// One id serves as the request's and the lobby's. The lobby lists the asking player alone, with
// the match input under "FlexData"; invited players are not in it.
json Friends::RequestJson(const GameRequest& r) const {
  const Account* from = context_.findAccount(r.from);
  json member = MemberOf(r.from);
  member["FlexData"] = r.input;
  return {
      {"FromAccountId", r.from},
      {"FromNickname", from ? from->value("Nickname", "") : ""},
      {"RequestId", r.id},
      {"Lobby", {{"Id", r.id}, {"UniqueId", r.id}, {"MatchName", r.matchName}, {"Members", json::array({member})}}}};
}

// Validates everything before it stores or pushes anything, so a refused call leaves no trace and
// uses up no request number.
json Friends::CreateGameRequest(Account& self, const json& input) {
  const std::string selfId = self.value("AccountId", "");
  const std::string matchName = Text(input, "MatchName");
  if (matchName.empty() || Characters(matchName) > 32) return Status(1, "BadMatchName");
  const auto targets = input.is_object() ? input.find("Targets") : input.end();
  // The object test has to come first, because for any other input the iterator was not obtained
  // by a lookup. The size limit counts the list as sent, before repeated ids are merged.
  if (!input.is_object() || targets == input.end() || !targets->is_array() || targets->empty() ||
      targets->size() > options_.maxTargets)
    return Status(1, "BadTargets");
  // A null is taken like a missing value and becomes an empty object. The limit is measured on the
  // serialized text.
  json data = input.value("InputFlexData", json::object());
  if (data.is_null()) data = json::object();
  if (!data.is_object() || data.dump().size() > options_.maxInputBytes) return Status(1, "BadFlexData");
  size_t open = 0;
  for (const auto& [id, r] : games_) open += r.from == selfId ? 1 : 0;
  if (open >= options_.maxGameRequests) return Status(1, "TooManyRequests");
  GameRequest r;
  for (const auto& t : *targets) {
    // One target who is not a friend refuses the whole request. Repeated ids are merged below, so
    // nobody is invited twice and one rejection is enough to remove a target.
    if (!t.is_string() || !Has(self, "Members", t.get<std::string>())) return Status(1, "NotFriend");
    if (std::find(r.targets.begin(), r.targets.end(), t.get<std::string>()) == r.targets.end())
      r.targets.push_back(t.get<std::string>());
  }
  r.id = "G" + std::to_string(nextGame_++);
  r.from = selfId;
  r.matchName = matchName;
  r.input = data;
  const json pushed = RequestJson(r);
  for (const auto& t : r.targets) Push(t, "OnGameRequest", pushed);
  // The reply is built before the request is moved into games_, because r.id may no longer be read
  // after that.
  json reply = {{"Status", 0}, {"RequestId", r.id}};
  games_[r.id] = std::move(r);
  return {{"Data", reply}};
}

json Friends::CancellGameRequest(Account& self, const json& input) {
  const auto it = games_.find(Text(input, "RequestId"));
  if (it == games_.end() || it->second.from != self.value("AccountId", "")) return Status(1, "NotFoundRequest");
  // Targets that rejected earlier have left this list and are not told again. The erase comes last
  // because the pushes read the id through the iterator.
  for (const auto& t : it->second.targets) Push(t, "OnCancellGameRequest", {{"RequestId", it->first}});
  games_.erase(it);
  return Status(0);
}

json Friends::RejectGameRequest(Account& self, const json& input) {
  const std::string selfId = self.value("AccountId", "");
  const auto it = games_.find(Text(input, "RequestId"));
  if (it == games_.end()) return Status(1, "NotFoundRequest");
  auto& targets = it->second.targets;
  if (std::find(targets.begin(), targets.end(), selfId) == targets.end()) return Status(1, "NotFoundRequest");
  // The asker hears of each rejection, and the request stays open for the remaining targets. When
  // the last one is gone the entry is erased, which also frees a place in the asker's count of
  // open requests.
  std::erase(targets, selfId);
  Push(it->second.from, "OnRejectGameRequest", {{"RequestId", it->first}, {"From", FriendJson(selfId)}});
  if (targets.empty()) games_.erase(it);
  return Status(0);
}

// The first target to accept takes the request, and later answers find no entry. The reply carries
// just a status; the session itself reaches both players through the "OnGameSessionStart" push.
json Friends::AcceptGameRequest(Account& self, const json& input) {
  const std::string selfId = self.value("AccountId", "");
  const auto it = games_.find(Text(input, "RequestId"));
  if (it == games_.end()) return Status(1, "NotFoundRequest");
  const auto& targets = it->second.targets;
  if (std::find(targets.begin(), targets.end(), selfId) == targets.end()) return Status(1, "NotFoundRequest");
  json data = input.is_object() ? input.value("InputFlexData", json::object()) : json::object();
  if (data.is_null()) data = json::object();
  if (!data.is_object() || data.dump().size() > options_.maxInputBytes) return Status(1, "BadFlexData");
  if (!context_.isOnline(it->second.from)) return Status(1, "RequesterOffline");
  // All refusals lie above this point, so a failed accept leaves the request open. From here on
  // the targets reference above must not be used, since its entry is moved from and erased; r owns
  // the data.
  GameRequest r = std::move(it->second);
  games_.erase(it);
  // The other targets' invitations end.
  for (const auto& t : r.targets)
    if (t != selfId) Push(t, "OnCancellGameRequest", {{"RequestId", r.id}});
  // Reshapes a member for the matchmaker: "Resources" is renamed to "Resource", and the online
  // flag and unique id are left out. The inner callback copies the player's and the request's id,
  // so it does not depend on the local r whenever it is called.
  auto entrant = [&](const std::string& id, json flex) {
    json member = MemberOf(id);
    member.erase("IsOnline");
    member.erase("UniqueId");
    member["Resource"] = member["Resources"];
    member.erase("Resources");
    member["FlexData"] = std::move(flex);
    const std::string requestId = r.id;
    return MatchMaker::Entrant{
        id, std::move(member), [this, id, requestId](const json& result) {
          const json& s = result["GameSession"];
          Push(id, "OnGameSessionStart",
               {{"RequestId", requestId},
                {"GameSession", {{"Id", s.value("Id", "")}, {"Config", s.value("Config", json::object())}}}});
        }};
  };
  std::vector<MatchMaker::Entrant> entrants;
  entrants.push_back(entrant(r.from, r.input));
  entrants.push_back(entrant(selfId, data));
  // The race is drawn once and given to one FormNow call, so both players get the same seed and
  // scene.
  const auto [seed, scene] = context_.matches->DrawRace();
  context_.matches->FormNow(r.matchName, std::move(entrants), seed, scene);
  return Status(0);
}

// --- content and invitations -------------------------------------------------------------------

void Friends::AddToContent(const Account& account, json& content) const {
  const std::string selfId = account.value("AccountId", "");
  json members = json::array();
  for (const auto& id : List(account, "Members")) members.push_back(FriendJson(id));
  content["FriendMembers"] = members;
  json requests = json::array();
  // Game requests are found by scanning the ones in memory, so a player who loads its content sees
  // the invitations still open to it, even those pushed earlier.
  for (const auto& [id, r] : games_)
    if (std::find(r.targets.begin(), r.targets.end(), selfId) != r.targets.end()) requests.push_back(RequestJson(r));
  content["InboxGameRequests"] = requests;
  content["InBoxFriendRequestCount"] = List(account, "Incoming").size();
  const auto invited = account.find("Invited");
  content["InvitedMemebers"] = invited != account.end() && invited->is_array() ? *invited : json::array();
  const auto inviter = account.find("Inviter");
  content["Inviter"] = inviter != account.end() && inviter->is_object() ? *inviter : json(nullptr);
}

// The inviter can be set once; there is no path here that changes it. Replies are flat, with
// "Success" and "Message" at the top and no "Data" around them.
json Friends::SetMyInviter(Account& self, const json& input) {
  auto fail = [](const char* message) { return json{{"Success", false}, {"Message", message}}; };
  const std::string selfId = self.value("AccountId", "");
  const std::string uniqueId = Text(input, "UniqueId");
  if (self.contains("Inviter") && self["Inviter"].is_object()) return fail("AlreadySet");
  Account* inviter = nullptr;
  if (!uniqueId.empty())
    for (const auto& [id, a] : context_.accounts())
      if (a.value("UniqueId", "") == uniqueId) inviter = context_.findAccount(id);
  if (!inviter) return fail("NotFoundAccount");
  const std::string inviterId = inviter->value("AccountId", "");
  if (inviterId == selfId) return fail("OwnCode");
  // Refuses a pair that would invite each other: if A has already named B, B cannot name A.
  if (inviter->contains("Inviter") && Text((*inviter)["Inviter"], "AccountId") == selfId) return fail("Cycle");
  // This reference points into the inviter's account and stays valid while self is written below,
  // because the own-code check has ensured that these are two different accounts.
  json& invited = (*inviter)["Invited"];
  if (!invited.is_array()) invited = json::array();
  if (invited.size() >= options_.maxInvited) return fail("TooManyInvited");
  // Taken once, so that both records carry the same time.
  const std::string now = context_.now().ToRoundTripString();
  const json me = {{"Nickname", self.value("Nickname", "")}, {"AccountId", selfId}, {"DateTime", now}};
  const json them = {{"Nickname", inviter->value("Nickname", "")}, {"AccountId", inviterId}, {"DateTime", now}};
  invited.push_back(me);
  self["Inviter"] = them;
  context_.accountChanged(selfId);
  context_.accountChanged(inviterId);
  context_.push(inviterId, {{"type", "Invite"}, {"subType", "OnInvitedUser"}, {"Data", me}});
  context_.push(selfId, {{"type", "Invite"}, {"subType", "OnSetInviter"}, {"Data", them}});
  return {{"Success", true}, {"Message", ""}};
}

// The link ends in the player's unique id, the value by which SetMyInviter looks up an inviter.
json Friends::GenerateInviteLink(const Account& self) const {
  return {{"data", {{"link", "https://korvask.app/korvaskinvite/" + self.value("UniqueId", "")}}}};
}

}  // namespace korvask::server
