// The local backend's social services: clubs with their chat and shared data, chat rooms.
#include <algorithm>
#include <tuple>

#include "core/util.h"
#include "server/backend_service.h"
#include "server/detail/json_text.h"
#include "server/server.h"

namespace korvask::server {

using nlohmann::json;
using detail::Characters;
using detail::Text;

namespace {

// Wires clubs, chat rooms, friendly races and friends together and registers their requests; it
// also delivers player mail, collects reports and builds the chat view of an account. The services
// reach the backend and one another through callbacks set up in InstallSocialHandlers, which look
// up the member pointers when they are called. Clubs are created first, and the other services ask
// them for membership. Mail, pushes and presence checks share online_, and account changes are
// written in the stored JSON and then scheduled for a commit.
json Refused(const std::string& error, const std::string& message) {
  return {{"Status", false}, {"Error", error}, {"Message", message}};
}

}  // namespace

// The checks run before anything is written, so refused mail leaves the receiver's inbox
// unchanged. The receiver is found from the input, but the sender's id comes from the logged-in
// account, so a client cannot write in another player's name.
json BackendService::SendPlayerMail(Account& sender, const json& input) {
  const auto& o = options_.mail;
  const std::string from = sender.value("AccountId", "");
  const std::string to = Text(input, "accountId");
  Account* target = accounts_->FindById(to);
  if (!target) return Refused("NotFoundAccount", "No such account");
  // Subject and body are measured in characters, while the data below is limited in bytes.
  if (Characters(Text(input, "subject")) > o.maxSubjectLength)
    return Refused("SubjectTooLong", "A subject holds at most " + std::to_string(o.maxSubjectLength) + " characters");
  if (Characters(Text(input, "body")) > o.maxBodyLength)
    return Refused("BodyTooLong", "A message holds at most " + std::to_string(o.maxBodyLength) + " characters");
  const json message = InboxMessages::FromPlayer(from, input);
  // Measured on the built message, so the limit applies to the data in the form that is passed on
  // to the inbox.
  if (message["flexData"].get<std::string>().size() > o.maxDataBytes)
    return Refused("DataTooBig", "The message's data is too big");
  // A missing inbox, or one that is not an array, counts as having room. A full inbox refuses the
  // new mail; no old message is dropped for it.
  const auto inbox = target->find("Inbox");
  if (inbox != target->end() && inbox->is_array() && inbox->size() >= o.maxInbox)
    return Refused("InboxFull", "The player's inbox is full");
  // The steady clock keeps the sending limit apart from Now(): moving the server's clock ahead
  // does not free a sender early.
  const auto now = std::chrono::steady_clock::now();
  // Holds the sender's recent sending times, oldest first, so expired ones can be taken from the
  // front. With a burst of 3 and a period of 60 seconds, mail at 0, 10 and 20 seconds means one at
  // 30 is refused; at 60 the first has expired and one more may go.
  auto& sent = mailSent_[from];
  while (!sent.empty() && now - sent.front() >= o.period) sent.pop_front();
  if (sent.size() >= static_cast<size_t>(o.burst))
    return Refused("TooManyMessages", "Too many messages; wait a moment");
  // Noted only after the checks have passed, so refused mail does not use up the sender's
  // allowance.
  sent.push_back(now);
  // Add returns the message as stored, and that same form is pushed below. A receiver who is
  // offline gets no push, but the message is in the inbox.
  const json stored = InboxMessages::Add(*target, message, Now());
  MarkDirty(to);
  if (const auto it = online_.find(to); it != online_.end())
    for (const auto& s : it->second)
      Push(s, {{"type", "Inbox.RawData"}, {"Data", {{"Type", "NewMessage"}, {"Data", {{"message", stored}}}}}});
  return {{"Status", true}};
}

// key is both the input field that holds the reported id and the name it is kept under, so one
// method serves the different kinds of report. Missing texts are not refused.
json BackendService::AddReport(const Account& from, const char* kind, const char* key, const json& input) {
  // Kept whole or refused: a cut text could end inside a character. Only the latest reports stay.
  constexpr size_t kMaxId = 128, kMaxReason = 1024, kMaxReports = 10000;
  const std::string id = Text(input, key), reason = Text(input, "Reason");
  // When both texts are too long, the message names the id field.
  if (id.size() > kMaxId || reason.size() > kMaxReason)
    return {{"Success", false},
            {"Error", "TextTooLong"},
            {"Message", std::string("the ") + (id.size() > kMaxId ? key : "Reason") + " is too long"}};
  // The oldest report goes before the new one is added, so the list stays at 10000 at most.
  if (reports_.size() >= kMaxReports) reports_.erase(reports_.begin());
  reports_.push_back({{"From", from.value("AccountId", "")}, {"Kind", kind}, {key, id}, {"Reason", reason}});
  return {{"Success", true}};
}

// The view of an account that goes out with its chat lines and typing signs. It is a fresh copy,
// so later changes to the account do not alter what was already built.
json BackendService::ChatUser(const Account& account) const {
  json resources = json::object();
  // Flattens the resources to name and number: a Gold entry holding Value 5 and TimeLife 0 becomes
  // Gold: 5. An entry without a Value counts as 0.
  if (account.contains("Resources") && account["Resources"].is_object())
    for (const auto& [name, r] : account["Resources"].items()) resources[name] = r.value("Value", 0.0);
  return {{"id", account.value("AccountId", "")},
          {"nickname", account.value("Nickname", "")},
          {"avatar", account.value("Avatar", "{}")},
          {"resources", resources}};
}

void BackendService::InstallSocialHandlers() {
  Clubs::Context context;
  context.findAccount = [this](const std::string& id) { return accounts_->FindById(id); };
  context.push = [this](const std::string& accountId, const json& message) {
    const auto it = online_.find(accountId);
    if (it == online_.end()) return;
    for (const auto& s : it->second) Push(s, message);
  };
  context.isOnline = [this](const std::string& id) { return online_.count(id) != 0; };
  context.inGame = [this](const std::string& id) { return matches_.ActiveSessionOf(id).has_value(); };
  // Clubs do not say which account changed, so this only schedules the commit; the friends'
  // callback below gets an id and marks that account.
  context.accountChanged = [this] { ScheduleCommit(); };
  context.now = [this] { return Now(); };
  clubs_ = std::make_unique<Clubs>(options_.clubs, context);  // context.push serves the people below too
  chatRooms_ = std::make_unique<ChatRooms>(
      options_.chatRooms,
      [this](const std::string& accountId, const std::string& roomId) {
        // The global room is open to every account; any other room id must equal the id of the
        // account's own club. ClubOf gives an optional, and an empty one never equals a room id,
        // so a player without a club is limited to the global room.
        return roomId == "global" || clubs_->ClubOf(accountId) == roomId;
      },
      [this](const Session& s, const json& message) { Push(s, message); });
  FriendlyRaces::Context races;
  races.clubOf = [this](const std::string& accountId) { return clubs_->ClubOf(accountId); };
  races.post = [this](const std::string& clanId, json line) { return clubs_->PostMessage(clanId, std::move(line)); };
  races.update = [this](const std::string& clanId, const json& line) { clubs_->UpdateMessage(clanId, line); };
  races.matches = &matches_;
  // Three answers are kept apart: nullopt when the session is unknown, a null JSON value while the
  // race is still open, and the finish result once it has closed. Merging the first two would make
  // a running race look like a lost one.
  races.finishResult = [this](const std::string& sessionId) -> std::optional<json> {
    const auto snapshot = races_->Inspect(sessionId);
    if (!snapshot) return std::nullopt;
    return snapshot->closed ? snapshot->finishResult : json();
  };
  friendlyRaces_ = std::make_unique<FriendlyRaces>(options_.friendlyRaces, std::move(races));
  Friends::Context people;
  people.findAccount = [this](const std::string& id) { return accounts_->FindById(id); };
  // The return type is spelled out because the lambda would otherwise return a copy of the whole
  // account map.
  people.accounts = [this]() -> const std::map<std::string, Account>& { return accounts_->All(); };
  people.push = context.push;
  people.isOnline = [this](const std::string& id) { return online_.count(id) != 0; };
  people.clanInfo = [this](const std::string& id) {
    const auto clanId = clubs_->ClubOf(id);
    // A player without a club, or whose club is not found, gets an empty object. Past that test
    // clanId is sure to hold a value, since a club is looked up only with one.
    const auto club = clanId ? clubs_->Find(*clanId) : std::nullopt;
    if (!club) return json::object();
    return json{{"Name", club->value("Name", "")},
                {"UniqueId", club->value("UniqueId", "")},
                {"ClanId", *clanId},
                {"AvatarFlexData", club->value("AvatarFlexData", json::object()).dump()},
                {"MemberAccess", clubs_->AccessOf(id).value_or(2)}};
  };
  people.accountChanged = [this](const std::string& accountId) { MarkDirty(accountId); };
  people.now = [this] { return Now(); };
  people.matches = &matches_;
  friends_ = std::make_unique<Friends>(options_.friends, std::move(people));
  // Set after chatRooms_ and friendlyRaces_ have been created, since the callback uses both. A
  // member who goes loses the club's room and has their friendly race dropped, so neither outlives
  // the membership.
  clubs_->onMemberGone = [this](const std::string& accountId, const std::string& clanId) {
    chatRooms_->Expel(accountId, clanId);
    friendlyRaces_->Drop(accountId);
  };

  // Requests answered from the club store alone.
  using ClubCall = json (Clubs::*)(Account&, const json&);
  // The table works because these methods share one signature; a method with other parameters,
  // such as Leave or Search, needs its own handler below.
  const std::pair<const char*, ClubCall> calls[] = {
      {"Clan.CreateClan", &Clubs::Create},
      {"Clan.Join", &Clubs::Join},
      {"Clan.RemoveMember", &Clubs::RemoveMember},
      {"Clan.ChangeSetting", &Clubs::ChangeSetting},
      {"Clan.ChangeMemberAccess", &Clubs::ChangeMemberAccess},
      {"Clan.RemoveMessage", &Clubs::RemoveMessage},
  };
  // The method pointer is copied into the handler because the table ends with this method, while
  // the handler lives on.
  for (const auto& entry : calls)
    OnLoggedIn(entry.first, [this, call = entry.second](const Session&, Account& account, const json& input, Reply reply) {
      // A plain reply is used because Clubs was given accountChanged to ask for commits itself.
      reply(((*clubs_).*call)(account, input));
    });
  OnLoggedIn("Clan.Leave",
             [this](const Session&, Account& account, const json&, Reply reply) { reply(clubs_->Leave(account)); });
  OnLoggedIn("Clan.Search",
             [this](const Session&, Account&, const json& input, Reply reply) { reply(clubs_->Search(input)); });
  OnLoggedIn("Clan.ClanDetails",
             [this](const Session&, Account&, const json& input, Reply reply) { reply(clubs_->Details(input)); });
  OnLoggedIn("Clan.GetMessage", [this](const Session&, Account& account, const json& input, Reply reply) {
    reply(clubs_->GetMessage(account, input));
  });
  OnLoggedIn("Clan.CreateMatchRequest", [this](const Session&, Account& account, const json& input, Reply reply) {
    // The result comes through a callback, so it need not be ready when this handler returns.
    // reply is captured by copy to stay valid until then.
    friendlyRaces_->Offer(account, input, [reply](const json& result) { reply(result); });
  });
  OnLoggedIn("Clan.AcceptMatchRequest", [this](const Session&, Account& account, const json& input, Reply reply) {
    friendlyRaces_->Accept(account, input, [reply](const json& result) { reply(result); });
  });
  OnLoggedIn("Clan.CancelMatchRequest", [this](const Session&, Account& account, const json&, Reply reply) {
    reply(friendlyRaces_->Cancel(account.value("AccountId", "")));
  });
  // A one-way message, not a request: a sender who is not logged in, or data that is not an
  // object, is dropped without an answer, though still counted.
  router_.OnMessage("Clan", [this](const Session& s, const json& message) {
    ++messageCounts_["Clan"];
    Account* account = LoggedIn(s);
    const auto data = message.find("Data");
    if (!account || data == message.end() || !data->is_object()) return;
    clubs_->OnPacket(*account, *data);
  });

  using FriendCall = json (Friends::*)(Account&, const json&);
  const std::pair<const char*, FriendCall> friendCalls[] = {
      {"Friends.SendFriendRequest", &Friends::SendFriendRequest},
      {"Friends.CancellFriendRequest", &Friends::CancellFriendRequest},
      {"Friends.AcceptFriendRequest", &Friends::AcceptFriendRequest},
      {"Friends.RejectFriendRequest", &Friends::RejectFriendRequest},
      {"Friends.RemoveFriend", &Friends::RemoveFriend},
      {"Friends.CreateGameRequest", &Friends::CreateGameRequest},
      {"Friends.CancellGameRequest", &Friends::CancellGameRequest},
      {"Friends.RejectGameRequest", &Friends::RejectGameRequest},
      {"Friends.AcceptGameRequest", &Friends::AcceptGameRequest},
      {"SetMyInviter", &Friends::SetMyInviter},
  };
  for (const auto& [name, friendCall] : friendCalls)
    OnLoggedIn(name, [this, call = friendCall](const Session&, Account& account, const json& input, Reply reply) {
      // The friends method runs first, as the argument, so its changes are already in the accounts
      // when ReplyChanged schedules the commit.
      ReplyChanged(reply, ((*friends_).*call)(account, input));
    });
  OnLoggedIn("Friends.Search", [this](const Session&, Account& account, const json& input, Reply reply) {
    // The search, the request list and the invite link are answered without scheduling a commit
    // here, unlike the calls in the table above.
    reply(friends_->Search(account, input));
  });
  OnLoggedIn("Friends.GetInBoxFriendRequests",
             [this](const Session&, Account& account, const json& input, Reply reply) {
               reply(friends_->GetInBoxFriendRequests(account, input));
             });
  OnLoggedIn("Invite.GenerateInviteLink", [this](const Session&, Account& account, const json&, Reply reply) {
    reply(friends_->GenerateInviteLink(account));
  });

  // Request name, the kind stored with the report, and the input field holding the id. The first
  // two names lead to the same kind, so their reports cannot be told apart afterwards.
  const std::tuple<const char*, const char*, const char*> reports[] = {
      {"Report.ClanReport", "Clan", "ClanId"},
      {"Report.Clan", "Clan", "ClanId"},
      {"Report.GameSessionReport", "GameSession", "SessionId"},
      {"Report.Clan.Message", "ClanMessage", "Id"},
      {"Report.ChatRoom.Message", "ChatRoomMessage", "Id"},
  };
  for (const auto& [name, kindName, keyName] : reports)
    OnLoggedIn(name, [this, kind = kindName, key = keyName](const Session&, Account& account, const json& input,
                                                             Reply reply) {
      reply(AddReport(account, kind, key, input));
    });

  OnLoggedIn("ChatRoom.Join", [this](const Session& s, Account& account, const json& input, Reply reply) {
    // Rooms are joined with the session as well as the account id, and Leave gets the session
    // without the account.
    reply(chatRooms_->Join(s, account.value("AccountId", ""), input));
  });
  OnLoggedIn("ChatRoom.Leave", [this](const Session& s, Account&, const json& input, Reply reply) {
    reply(chatRooms_->Leave(s, input));
  });
  OnLoggedIn("ChatRoom.SendMessage", [this](const Session& s, Account& account, const json& input, Reply reply) {
    // ChatUser is built for this one message, so the line shows the sender's nickname, avatar and
    // resources as they are now.
    reply(chatRooms_->Send(s, account.value("AccountId", ""), ChatUser(account), input));
  });
  OnLoggedIn("ChatRoom.SendIsTyping", [this](const Session& s, Account& account, const json& input, Reply reply) {
    reply(chatRooms_->Typing(s, ChatUser(account), input));
  });
}

}  // namespace korvask::server
