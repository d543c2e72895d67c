/*
 * Builds the cached club from JSON and keeps it current from CLUB frames. JObjectToClub creates
 * the members and the chat entries that point to them; OnReceivedFrame then applies each change
 * and tells the handler. Actions go out either as frames through SendPakcet or as named requests,
 * and they leave the cached members and chats alone: those change when a frame from the server
 * reports it. Everything that needs the network or the player's own account goes through Link,
 * which may be null.
 */
#include "legacy/legacy_club.h"

#include <algorithm>

#include "core/force_fix_util.h"
#include "legacy/game_network_old.h"
#include "legacy/legacy_records.h"
#include "network/request_records.h"
#include "engine/json_reader.h"

namespace Zandrel::legacy {
namespace {

using classes::DataFrame;

void Request(const std::string& name, const nlohmann::json& data) { ClubRequest(name, data.dump(), nullptr); }

// Callers must test for null. Without a link, preferences read as true, frames are dropped and
// me() finds nobody.
GameNetworkOld* Link() { return GameNetworkOld::existing(); }

nlohmann::json ParseObject(const std::string& text, const char* what) {
  auto j = engine::ReadJson(text);
  if (!j.is_object()) throw std::invalid_argument(std::string(what) + " is not a JSON object");
  return j;
}

}  // namespace

ClubData ClubData::Pars(const nlohmann::json& j) {
  ClubData c;
  c.id = ReadInt(j, "id");
  c.name = ReadText(j, "name");
  c.desc = ReadText(j, "desc");
  c.avatar = ReadText(j, "avatar");
  c.minTrophy = ReadInt(j, "minTrophy");
  c.maxClubMembers = ReadInt(j, "maxClubMembers");
  c.trophy = ReadInt(j, "trophy");
  c.membersCount = ReadInt(j, "membersCount");
  c.type = static_cast<Type>(ReadInt(j, "type"));
  return c;
}

nlohmann::json ClubData::ToJObject() const {
  return {{"id", id},
          {"name", name},
          {"desc", desc},
          {"avatar", avatar},
          {"trophy", trophy},
          {"minTrophy", minTrophy},
          {"memebrsCount", membersCount},
          {"type", static_cast<int>(type)}};
}

ClubUser ClubUser::Pars(const nlohmann::json& j) {
  ClubUser u;
  u.account_id = ReadLong(j, "id");
  u.level = ReadInt(j, "level");
  u.nickname = ReadText(j, "nickname");
  u.type = static_cast<Type>(ReadInt(j, "type"));
  u.trophy = ReadInt(j, "trophy");
  u.avatar = ReadText(j, "avatar");
  u.isOnline = ReadBool(j, "isOnline");
  return u;
}

// isOnline is read by Pars but not written here, so it does not survive a round trip through this
// object.
nlohmann::json ClubUser::ToJsonObject() const {
  return {{"id", account_id}, {"nickname", nickname}, {"type", static_cast<int>(type)},
          {"level", level},   {"avatar", avatar},     {"trophy", trophy}};
}

// user is not filled in, because the entry alone does not know the member list. The club links it
// by accountId after parsing.
ClubChatMessage ClubChatMessage::FromJson(const nlohmann::json& j) {
  ClubChatMessage m;
  if (j.contains("id")) m.id = ReadText(j, "id");
  m.accountId = ReadLong(j, "accountId");
  m.nickname = ReadText(j, "nickname");
  m.type = static_cast<Type>(ReadInt(j, "type"));
  m.data = ReadText(j, "data");
  m.datetime = ReadDate(j, "datetime");
  return m;
}

nlohmann::json ClubChatMessage::ToJObject() const {
  return {{"id", id},
          {"accountId", accountId},
          {"nickname", nickname},
          {"data", data},
          {"type", static_cast<int>(type)},
          {"datetime", Velmo::Core::ForceFixUtil::DateTimeToString(datetime)}};
}

// Parsed anew on each call, so keep the result when it is needed repeatedly. Throws when the
// entry's data is not a JSON object, as with a plain text message.
nlohmann::json ClubChatMessage::carData() const { return ParseObject(data, "chat entry data"); }

// Only asks the server for the removal. The cached entry disappears when a "removeMessage" frame
// reaches Club::OnReceivedFrame.
void ClubChatMessage::Remove() {
  GameNetworkOld* n = Link();
  if (!n || !n->hasClub || !n->club) return;
  Club& club = *n->club;
  // Compared by id and not by address, because the caller may hold a copy, such as one from
  // GetChats.
  const bool inChat = std::any_of(club.chats.begin(), club.chats.end(), [&](const auto& c) { return c.id == id; });
  if (!inChat || !club.CanRemove(*this)) return;
  DataFrame f;
  f.SetValue("messageId", id);
  club.SendPakcet("removeMessage", std::move(f));
}

void ClubChatMessage::AcceptMatchRequest(const nlohmann::json& car, std::function<void()>,
                                         std::function<void(ClubErrors)>) {
  Request("acceptMatchRequest", {{"messageId", id}, {"carData", car}});
}

ClubLeaderboardRowData ClubLeaderboardRowData::Parse(const nlohmann::json& j) {
  ClubLeaderboardRowData r;
  r.clubId = ReadLong(j, "clubId");
  r.rank = ReadLong(j, "rank");
  r.trophy = ReadInt(j, "trophy");
  r.name = ReadText(j, "name");
  r.memebrs = ReadInt(j, "memebrs");
  r.maxClubMembers = ReadInt(j, "maxClubMembers");
  r.avatar = ReadText(j, "avatar");
  return r;
}

// The result is JSON text inside the chat entry's data; anything but an object throws. A missing
// player list simply gives a result without players.
GameResultMessage GameResultMessage::FromChat(const ClubChatMessage& message) {
  GameResultMessage r;
  r.cm = message;
  const auto data = ParseObject(message.data, "race result");
  GameNetworkOld* n = Link();
  if (auto it = data.find("playersStatus"); it != data.end() && it->is_array())
    for (const auto& p : *it) {
      PlayerData d;
      d.accountId = ReadLong(p, "accountId");
      // Stays null when there is no club or the racer is not among its members, so users of the
      // result must check it.
      if (n && n->hasClub && n->club) d.clubUser = n->club->GetClubUserById(d.accountId);
      d.finishTime = ReadFloat(p, "finishTime");
      d.order = ReadInt(p, "order");
      d.isLeft = ReadBool(p, "isLeft");
      d.carData = p.value("carData", nlohmann::json::object());
      r.players.push_back(std::move(d));
    }
  return r;
}

// Fields guarded by contains are optional and keep the default of the new club when absent.
std::unique_ptr<Club> Club::JObjectToClub(const nlohmann::json& j) {
  auto c = std::make_unique<Club>();
  c->id = ReadLong(j, "id");
  c->name = ReadText(j, "name");
  c->desc = ReadText(j, "desc");
  c->avatar = ReadText(j, "avatar");
  if (j.contains("minTrophy")) c->minTrophy = ReadInt(j, "minTrophy");
  if (j.contains("trophy")) c->trophy = ReadInt(j, "trophy");
  if (j.contains("maxClubMembers")) c->maxClubMembers = ReadInt(j, "maxClubMembers");
  c->type = static_cast<Type>(ReadInt(j, "type"));
  if (j.contains("membersCount")) c->membersCount = ReadInt(j, "membersCount");
  // Members have to be loaded before the chats, whose authors are looked up in this list.
  if (auto it = j.find("members"); it != j.end() && it->is_array())
    for (const auto& m : *it) c->members.push_back(std::make_shared<ClubUser>(ClubUser::Pars(m)));
  if (auto it = j.find("chats"); it != j.end() && it->is_array())
    for (const auto& e : *it) {
      ClubChatMessage m = ClubChatMessage::FromJson(e);
      // The entry shares the member object, so later changes to the member show in the chat too.
      // It is null for an author who is not in the member list.
      m.user = c->GetClubUserById(m.accountId);
      c->chats.push_back(std::move(m));
    }
  return c;
}

namespace {
// Notifications count as enabled when there is no link or, through the default passed on, no
// stored preference.
bool NotifPref(const char* key) {
  GameNetworkOld* n = Link();
  return n ? n->GetBoolean(key, true) : true;
}
// Without a link there is nowhere to keep the setting, and the change is dropped.
void SetNotifPref(const char* key, bool v) {
  if (GameNetworkOld* n = Link()) n->SetBoolean(key, v);
}
}  // namespace

// The getter and setter of a switch share nothing but the key text, so a key must be changed in
// both or the setting will no longer be found.
bool Club::newMessageNotif_enable() const { return NotifPref("Settings.club.newMessageNotif"); }
void Club::set_newMessageNotif_enable(bool v) { SetNotifPref("Settings.club.newMessageNotif", v); }
bool Club::newFriendlyMatchNotif_enable() const { return NotifPref("Settings.club.newFriendlyMatchNotif"); }
void Club::set_newFriendlyMatchNotif_enable(bool v) { SetNotifPref("Settings.club.newFriendlyMatchNotif", v); }
bool Club::admin_newPendingNotif_enable() const { return NotifPref("Settings.club.admin.newPendingNotif"); }
void Club::set_admin_newPendingNotif_enable(bool v) { SetNotifPref("Settings.club.admin.newPendingNotif", v); }

// Page 1 holds the newest entries, and within a page they run from oldest to newest. With 25 chats
// and 10 per page, page 1 is indexes 15 to 24, page 3 is 0 to 4 and page 4 is empty.
std::vector<ClubChatMessage> Club::GetChats(int page, int perPage) const {
  if (page < 1 || perPage <= 0) return {};
  const int64_t total = static_cast<int64_t>(chats.size());
  // Computed in 64 bits because perPage times page could overflow an int for large arguments.
  const int64_t end = total - static_cast<int64_t>(perPage) * (page - 1);  // exclusive, counted from the oldest
  if (end <= 0) return {};
  const int64_t begin = std::max<int64_t>(0, end - perPage);
  return {chats.begin() + begin, chats.begin() + end};
}

// Returns shared ownership, so the caller's member stays valid after it is removed from the club.
std::shared_ptr<ClubUser> Club::GetClubUserById(int64_t accountId) const {
  for (const auto& m : members)
    if (m->account_id == accountId) return m;
  return nullptr;
}

// Null without a link, and also when the player's account is not in the member list. The actions
// below use it as their membership test.
std::shared_ptr<ClubUser> Club::me() const {
  GameNetworkOld* n = Link();
  return n ? GetClubUserById(n->GetAccountId()) : nullptr;
}

// Two types are involved: the frame type is "CLUB", while the value "type" names the club action.
// Incoming club frames are read by the same layout.
void Club::SendPakcet(const std::string& kind, DataFrame frame) const {
  frame.set_type("CLUB");
  frame.SetValue("type", kind);
  frame.SetValue("clubId", id);
  if (GameNetworkOld* n = Link()) n->SendFrame(std::move(frame));
}

// Pending members and non-members send nothing. The user and time are filled in here, but
// accountId and nickname go out as the caller set them. The entry is not added to chats; that
// happens on a "clubMessage" frame.
void Club::SendChatItem(ClubChatMessage entry) {
  const auto self = me();
  if (!self || self->type == ClubUser::Type::Pending) return;
  entry.user = self;
  if (GameNetworkOld* n = Link()) entry.datetime = n->GetServerDateTime();
  DataFrame f;
  f.SetValue("item", entry.ToJObject().dump());
  SendPakcet("clubMessage", std::move(f));
}

bool Club::CanRemove(const ClubChatMessage& entry) const {
  const auto self = me();
  if (self && entry.accountId == self->account_id) return true;
  return entry.user && entry.user->type == ClubUser::Type::Admin;
}

void Club::Leave(std::function<void()>, std::function<void(ClubErrors)>) { Request("leave", {{"clubId", id}}); }

void Club::RemoveUser(const ClubUser& member, std::function<void()>, std::function<void(ClubErrors)>) {
  if (!me()) return;
  Request("removeUser", {{"clubId", id}, {"targetUserId", member.account_id}});
}

void Club::IgnoreUser(const ClubUser& member, std::function<void()>, std::function<void(ClubErrors)>) {
  if (!me()) return;
  Request("ignoreUser", {{"clubId", id}, {"accountId", member.account_id}});
}

// The admin check is made locally, so a refusal reaches error at once and no request is sent.
void Club::AcceptUser(const ClubUser& member, std::function<void()>, std::function<void(ClubErrors)> error) {
  const auto self = me();
  if (!self || self->type != ClubUser::Type::Admin) {
    if (error) error(ClubErrors::YouDontHavePermision);
    return;
  }
  Request("acceptUser", {{"clubId", id}, {"accountId", member.account_id}});
}

// The club's own fields stay unchanged here; new values arrive with a "sync.info" frame.
void Club::ChangeClubInfo(const std::string& newDesc, const std::string& newAvatar, int newType, int newMinTrophy,
                          std::function<void()>, std::function<void(ClubErrors)> error) {
  const auto self = me();
  if (!self || self->type != ClubUser::Type::Admin) {
    if (error) error(ClubErrors::YouDontHavePermision);
    return;
  }
  Request("changeinfo",
          {{"clubId", id}, {"desc", newDesc}, {"avatar", newAvatar}, {"minTrophy", newMinTrophy}, {"type", newType}});
}

// The return value does not say whether the frame was handled. It is true only if the player's own
// account was removed, which tells the caller to drop the club; all other outcomes, unknown kinds
// included, give false.
bool Club::OnReceivedFrame(const DataFrame& frame, ClubOldEventHandler* handler) {
  if (!frame.HasKey("clubId") || frame.GetLong("clubId") != id || !frame.HasKey("type")) return false;
  const std::string kind = frame.GetString("type").value_or("");
  GameNetworkOld* n = Link();
  const int64_t ownId = n ? n->GetAccountId() : 0;
  // Parsed on demand, because only some kinds carry a member and parsing an absent one would
  // throw.
  auto memberOf = [&] { return ClubUser::Pars(ParseObject(frame.GetString("member").value_or(""), "member")); };

  if (kind == "member.join") {
    auto m = std::make_shared<ClubUser>(memberOf());
    members.push_back(m);
    if (handler) handler->OnAddMember(*m);
  } else if (kind == "member.accept") {
    const ClubUser received = memberOf();
    if (auto stored = GetClubUserById(received.account_id)) {
      stored->type = ClubUser::Type::Member;
      if (handler) handler->OnAcceptMember(received);
    }
  } else if (kind == "member.left" || kind == "member.ignore") {
    const int64_t who = frame.GetLong("id");
    // This pointer keeps the member alive past the erase, since the handler is still given it
    // afterwards.
    auto removed = GetClubUserById(who);
    if (!removed) return false;
    // "member.left" removes all entries with the id, "member.ignore" only the one found above.
    if (kind == "member.left")
      std::erase_if(members, [&](const auto& m) { return m->account_id == who; });
    else
      members.erase(std::find(members.begin(), members.end(), removed));
    if (handler) kind == "member.left" ? handler->OnLeftMember(*removed) : handler->OnIgnoreMember(*removed);
    return who == ownId;
  } else if (kind == "member.changeInfo") {
    const ClubUser received = memberOf();
    if (auto stored = GetClubUserById(received.account_id)) {
      // The fields are copied into the existing object instead of replacing it, because chat
      // entries share that object through user.
      stored->nickname = received.nickname;
      stored->level = received.level;
      stored->trophy = received.trophy;
      stored->isOnline = received.isOnline;
      stored->avatar = received.avatar;
      stored->type = received.type;
      if (handler) handler->OnChangeMemberData(*stored);
    }
  } else if (kind == "sync.info") {
    avatar = frame.GetString("avatar").value_or("");
    desc = frame.GetString("desc").value_or("");
    // The value is called "clubType" because "type" already holds the kind of the frame.
    type = static_cast<Type>(frame.GetInt("clubType"));
    minTrophy = frame.GetInt("minTrophy");
    if (handler) handler->OnChangeClubInfo(*this);
  } else if (kind == "sync.trophy_memberCount") {
    membersCount = frame.GetInt("membersCount");
    trophy = frame.GetInt("trophy");
    if (handler) handler->OnChangeClubInfo(*this);
  } else if (kind == "clubMessage") {
    ClubChatMessage m = ClubChatMessage::FromJson(ParseObject(frame.GetString("item").value_or(""), "item"));
    m.user = GetClubUserById(m.accountId);
    chats.push_back(std::move(m));
    // The handler gets a reference into the vector, which is valid only until chats changes; it
    // must copy the entry to keep it.
    if (handler) handler->OnReceivedChatMessage(chats.back());
  } else if (kind == "removeMessage") {
    const std::string messageId = frame.GetString("messageId").value_or("");
    auto it = std::find_if(chats.begin(), chats.end(), [&](const auto& c) { return c.id == messageId; });
    if (it == chats.end()) return false;
    // Copied before the erase destroys the element, so that the handler can still be shown what
    // was removed.
    ClubChatMessage removed = *it;
    chats.erase(it);
    if (handler) handler->OnRemoveChatMessage(removed);
  } else if (kind == "sync.clubData") {
    auto fresh = JObjectToClub(ParseObject(frame.GetString("data").value_or(""), "club data"));
    // Only the chats are taken from the new data; the members and the other fields of this club
    // stay.
    chats = std::move(fresh->chats);
    // The moved entries still point to the members of the temporary club, so they are linked again
    // to the ones kept here.
    for (auto& c : chats) c.user = GetClubUserById(c.accountId);
    // The whole list is announced by a single event carrying its last entry, and an empty list
    // raises none.
    if (!chats.empty() && handler) handler->OnReceivedChatMessage(chats.back());
  }
  return false;
}

}  // namespace Zandrel::legacy
