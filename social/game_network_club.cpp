/*
 * Presents the clan layer as a club API: data types are mapped from clan results, operations are
 * forwarded to Clan, and clan events are passed on to one registered handler. Club's getters read
 * the current clan through Clan's static calls, so a Club is a view and not a snapshot.
 * ClubFacadeState holds what the facade itself must remember: the view, the handler and one chat
 * entry per message. Install has to run before a clan is set, because its OnSetClan subscription
 * is what creates the Club that GetClub returns. Results of operations arrive through callbacks,
 * either of which may be empty.
 */
#include "social/game_network_club.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/util.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "network/game_network.h"
#include "social/detail/json_read.h"
#include "engine/json_reader.h"

namespace Zandrel {

using nlohmann::json;
using nlohmann::ordered_json;
using Velmo::Data::FlexData;
using VelmoServer = backend::VelmoServer;

namespace {

// State shared by the static ClubNetwork functions and the event callbacks. The handler is a raw
// pointer that is not owned here, so whoever registers it must keep it alive or set null first.
// The club pointer is not reset when a clan is left; GetClub hides it by asking HasClub first.
struct ClubFacadeState {
  std::shared_ptr<Club> club;
  ClubEventHandler* handler = nullptr;
  // One chat entry per clan message, dropped with the message or the clan.
  std::map<const Clan::MessageInClan*, Club::ChatPtr> entries;
  bool installed = false;
};

ClubFacadeState& St() { return engine::State<ClubFacadeState>(); }

// Accepts a null tree, which lets callers pass on optional profile and avatar trees without
// checking them. A missing key reads as empty text.
std::string LeafText(const FlexData::Ptr& tree, const char* key) {
  return tree && tree->Exist(key) ? tree->Item(key)->asString() : "";
}

// Makes a resource value fit an int32_t. NaN and infinities give 0, and the clamp must come before
// the cast because converting an out-of-range double is undefined. For example, -2.7 gives -2 and
// 3e9 gives 2147483647.
int32_t Truncate(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

FlexData::Ptr OneLeaf(const char* key, const std::string& value) {
  auto tree = FlexData::New();
  (*tree)[key].asString(value);
  return tree;
}

// Lets every operation report a failure without testing for an empty callback. ClubErrors::None
// passed here still means the operation failed, just without a more specific cause.
void Fail(const Club::Error& error, ClubErrors e) {
  if (error) error(e);
}

}  // namespace

// --- mappings ----------------------------------------------------------------------------------

ClubData::Type ClubNetwork::ClubTypeOf(int32_t clanType) {
  // Club types are the clan types shifted up by one, so clan type 2 becomes 3. Values outside 0 to
  // 2 become 0, which Club::type() later replaces with Public.
  return clanType >= 0 && clanType <= 2 ? static_cast<ClubData::Type>(clanType + 1) : static_cast<ClubData::Type>(0);
}

// Matches by enumerator instead of undoing the shift in ClubTypeOf, so an unknown club type, such
// as the 0 from that function, is sent as Public.
VelmoServer::ClanType ClubNetwork::ClanTypeOf(ClubData::Type clubType) {
  if (clubType == ClubData::Type::Closed) return VelmoServer::ClanType::Closed;
  if (clubType == ClubData::Type::Private) return VelmoServer::ClanType::Private;
  return VelmoServer::ClanType::Public;
}

// Owner and Admin merge into one role, so the owner can't be told apart from an admin through a
// ClubUser. Access modes not named here count as Member, including the Exit that type() passes
// when a ClubUser has no source.
Club::ClubUser::Type ClubNetwork::RoleOf(Clan::AccessMode access) {
  if (access == Clan::AccessMode::Owner || access == Clan::AccessMode::Admin) return Club::ClubUser::Type::Admin;
  if (access == Clan::AccessMode::Pending) return Club::ClubUser::Type::Pending;
  return Club::ClubUser::Type::Member;
}

Club::ChatMessage::Type ClubNetwork::ChatTypeOf(Clan::SysMessageType kind) {
  if (kind == Clan::SysMessageType::Event) return Club::ChatMessage::Type::Event;
  if (kind == Clan::SysMessageType::MatchRequest) return Club::ChatMessage::Type::RequestMatch;
  return Club::ChatMessage::Type::Text;
}

// Converts one search row. The description and the avatar come from separate trees under the keys
// "desc" and "data", the same keys that CreateClub and ChangeClubInfo write through OneLeaf.
ClubData ClubNetwork::FromRow(const Clan::SearchResult::Row& row) {
  ClubData d;
  d.id = row.ClanId;
  d.name = row.ClanName;
  d.uniqueId = row.UniqueId;
  d.desc = LeafText(row.ProfileFlexData, "desc");
  d.avatar = LeafText(row.AvatarFlexData, "data");
  d.maxClubMembers = row.ClanCapacity;
  d.membersCount = row.Members;
  d.minTrophy = Truncate(row.MinClanResourceValue);
  d.trophy = Truncate(row.TotalResourceValue);
  d.type = ClubTypeOf(row.ClanType);
  return d;
}

ClubDetail ClubNetwork::FromDetails(const Clan::DetailsResult& details) {
  ClubDetail out;
  ClubData& d = out.data;
  d.id = details.ClanId;
  d.uniqueId = details.UniqueId;
  d.name = details.ClanName;
  d.avatar = LeafText(details.AvatarFlexData, "data");
  d.desc = LeafText(details.ProfileFlexData, "desc");
  d.trophy = Truncate(details.TotalResourceValue);
  d.minTrophy = Truncate(details.MinClanResourceValue);
  d.maxClubMembers = details.ClanCapacity;
  d.membersCount = details.Members;
  d.type = ClubTypeOf(details.ClanType);
  // Each user is copied into its own shared object, so the members stay valid after the details
  // result that was lent to the callback is gone.
  for (const auto& u : details.Users) out.members.emplace_back(std::make_shared<const Clan::DetailsResult::User>(u));
  return out;
}

// The ordered type keeps the keys in the order assigned here. uniqueId and maxClubMembers are not
// written, so they can't be restored from this JSON.
ordered_json ClubData::ToJObject() const {
  ordered_json j;
  j["id"] = id;
  j["name"] = name;
  j["desc"] = desc;
  j["avatar"] = avatar;
  j["trophy"] = trophy;
  j["minTrophy"] = minTrophy;
  j["memebrsCount"] = membersCount;
  j["type"] = static_cast<int32_t>(type);
  return j;
}

// --- members and chat lines --------------------------------------------------------------------

std::string Club::ClubUser::account_id() const {
  // A ClubUser has two possible sources: User, a row from a details result, and MemeberInClan, a
  // member of the current clan. This getter and those below prefer User when it is set, and with
  // neither source they return neutral values: empty text, offline, level 1, trophy 0. A new
  // getter should keep the same order, or one user could mix data from both.
  return User ? User->AccountId : MemeberInClan ? MemeberInClan->AccountId : "";
}
std::string Club::ClubUser::nickname() const {
  return User ? User->Nickname : MemeberInClan ? MemeberInClan->Nickname : "";
}
bool Club::ClubUser::isOnline() const {
  return User ? User->IsOnline : MemeberInClan ? MemeberInClan->IsOnline : false;
}
std::string Club::ClubUser::avatar() const {
  return LeafText(User ? User->Avatar : MemeberInClan ? MemeberInClan->Avatar : nullptr, "data");
}
int32_t Club::ClubUser::level() const {
  if (User) return Truncate(User->GetResource("Level", 1));
  return MemeberInClan ? Truncate(MemeberInClan->GetReource("Level", 1)) : 1;
}
int32_t Club::ClubUser::trophy() const {
  if (User) return Truncate(User->GetResource("Trophy", 0));
  return MemeberInClan ? Truncate(MemeberInClan->GetReource("Trophy", 0)) : 0;
}
Club::ClubUser::Type Club::ClubUser::type() const {
  if (User) return ClubNetwork::RoleOf(User->Access);
  return ClubNetwork::RoleOf(MemeberInClan ? MemeberInClan->Access : Clan::AccessMode::Exit);
}
ordered_json Club::ClubUser::ToJsonObject() const {
  ordered_json j;
  j["id"] = account_id();
  j["nickname"] = nickname();
  j["type"] = static_cast<int32_t>(type());
  j["level"] = level();
  j["avatar"] = avatar();
  j["trophy"] = trophy();
  return j;
}

Club::ClubUser Club::ChatMessage::user() const {
  return MessageInClan ? ClubUser(MessageInClan->FromUser()) : ClubUser();
}
std::string Club::ChatMessage::id() const { return MessageInClan ? MessageInClan->Id : ""; }
Velmo::Core::DateTime Club::ChatMessage::datetime() const {
  return MessageInClan ? MessageInClan->DateTime : Velmo::Core::DateTime();
}
std::string Club::ChatMessage::accountId() const { return MessageInClan ? MessageInClan->FromAccountId : ""; }
std::string Club::ChatMessage::nickname() const { return MessageInClan ? MessageInClan->Nickname : ""; }
std::string Club::ChatMessage::data() const { return MessageInClan ? MessageInClan->Message : ""; }
// Parses the text stored in the message's tree on each call, so keep the result when it is needed
// repeatedly. Text that parses to something other than an object, such as an array, counts as no
// car.
std::optional<json> Club::ChatMessage::carData() const {
  if (!MessageInClan || !MessageInClan->FlexData->Exist("carData")) return std::nullopt;
  json parsed = engine::ReadJson(MessageInClan->FlexData->Item("carData")->asString());
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}
Club::ChatMessage::Type Club::ChatMessage::type() const {
  return ClubNetwork::ChatTypeOf(MessageInClan ? MessageInClan->sysMessageType : Clan::SysMessageType::Chat);
}
// Forwards the removal to the clan message and leaves the entry map alone. The entry is dropped in
// the OnRemove subscription made by EntryFor.
void Club::ChatMessage::Remove() const {
  if (MessageInClan) MessageInClan->Remove();
}

// Reads the chat text as a JSON object whose "playersStatus" array has one row per player. Text
// without such an array leaves players empty, and a missing field takes its default instead of
// discarding the row.
Club::GameResultMessage::GameResultMessage(ChatPtr message) : cm(std::move(message)) {
  const json text = engine::ReadJson(cm ? cm->data() : "");
  const json rows = social::detail::Array(text, "playersStatus");
  const auto club = ClubNetwork::GetClub();
  for (const auto& row : rows) {
    PlayerData p;
    // The id goes through an integer, so 123 and "123" both become "123" and compare equal to a
    // member's AccountId. A missing or non-numeric id becomes "0".
    p.accountId = std::to_string(social::detail::Long(row, "accountId"));
    // Looked up among the current members, so clubUser stays unset for a player who is not in the
    // clan when the message is read.
    if (club) p.clubUser = club->GetClubUserById(p.accountId);
    p.finishTime = static_cast<float>(social::detail::Number(row, "finishTime", 0));
    p.order = social::detail::Int(row, "order");
    p.isLeft = social::detail::Bool(row, "isLeft");
    if (const auto car = social::detail::Object(row, "carData")) p.carData = *car;
    players.push_back(std::move(p));
  }
}

// --- the view ----------------------------------------------------------------------------------

std::string Club::id() const { return Clan::ClanId(); }
std::string Club::uniqueId() const { return Clan::UniqueId(); }
std::string Club::name() const { return Clan::Name(); }
std::string Club::desc() const { return LeafText(Clan::ProfileFlexData(), "desc"); }
std::string Club::avatar() const { return LeafText(Clan::AvatarFlexData(), "data"); }
int32_t Club::membersCount() const { return static_cast<int32_t>(Clan::Members().size()); }
int32_t Club::minTrophy() const { return Truncate(Clan::MinClanResourceValue()); }
int32_t Club::trophy() const { return Truncate(Clan::TotalResourceValue()); }
ClubData::Type Club::type() const {
  const ClubData::Type t = ClubNetwork::ClubTypeOf(static_cast<int32_t>(Clan::clanType()));
  // ClubTypeOf gives 0 for a clan type it does not know; callers of this getter see Public
  // instead.
  return t == static_cast<ClubData::Type>(0) ? ClubData::Type::Public : t;
}
// The notification settings default to true, so a player who has not changed them has them on.
bool Club::newMessageNotif_enable() const { return GameNetwork::GetBoolean("Settings.club.newMessageNotif", true); }
void Club::newMessageNotif_enable(bool on) const { GameNetwork::SetBoolean("Settings.club.newMessageNotif", on); }
bool Club::newFriendlyMatchNotif_enable() const {
  return GameNetwork::GetBoolean("Settings.club.newFriendlyMatchNotif", true);
}
void Club::newFriendlyMatchNotif_enable(bool on) const {
  GameNetwork::SetBoolean("Settings.club.newFriendlyMatchNotif", on);
}
bool Club::admin_newPendingNotif_enable() const {
  return GameNetwork::GetBoolean("Settings.club.admin.newPendingNotif", true);
}
void Club::admin_newPendingNotif_enable(bool on) const {
  GameNetwork::SetBoolean("Settings.club.admin.newPendingNotif", on);
}

// Builds a new list on each call, newest first. The stable sort keeps messages with equal times in
// the order Clan::Messages() gave them. Entries come from EntryFor, so repeated calls return the
// same ChatPtr for a message, and a first call may create entries and subscribe to their events.
std::vector<Club::ChatPtr> Club::chats() const {
  std::vector<ChatPtr> list;
  for (const auto& m : Clan::Messages()) list.push_back(ClubNetwork::EntryFor(m));
  std::stable_sort(list.begin(), list.end(),
                   [](const ChatPtr& a, const ChatPtr& b) { return a->datetime() > b->datetime(); });
  return list;
}

std::vector<Club::ClubUser> Club::members() const {
  std::vector<ClubUser> list;
  for (const auto& m : Clan::Members()) list.emplace_back(m);
  return list;
}

std::optional<Club::ClubUser> Club::me() const { return GetClubUserById(GameNetwork::GetAccountId()); }

// Pages count from 1 at the newest messages, but each page is returned oldest first, ready to show
// top to bottom. With 45 messages and perPage 20, page 1 holds the newest 20 and page 3 skips 40
// and holds the remaining 5. A page past the end is empty.
std::vector<Club::ChatPtr> Club::GetChats(int32_t page, int32_t perPage) const {
  const std::vector<ChatPtr> all = chats();
  std::vector<ChatPtr> taken;
  // Must stay ahead of the loop, where a negative perPage cast to size_t would turn into a huge
  // limit.
  if (perPage <= 0) return taken;
  // The product is computed in 64 bits because a large page times perPage can exceed int32_t. Page
  // 0 or a negative page gives a negative skip, which is raised to 0 and so acts as page 1.
  const int64_t skip = std::max<int64_t>(0, static_cast<int64_t>(perPage) * (static_cast<int64_t>(page) - 1));
  for (size_t i = static_cast<size_t>(std::min<int64_t>(skip, static_cast<int64_t>(all.size())));
       i < all.size() && taken.size() < static_cast<size_t>(perPage); ++i)
    taken.push_back(all[i]);
  std::stable_sort(taken.begin(), taken.end(),
                   [](const ChatPtr& a, const ChatPtr& b) { return a->datetime() < b->datetime(); });
  return taken;
}

// Matches the account id exactly against the current members. No match gives nullopt, so me() is
// also empty while the own account is not in the member list.
std::optional<Club::ClubUser> Club::GetClubUserById(const std::string& id) const {
  for (const auto& m : Clan::Members())
    if (m->AccountId == id) return ClubUser(m);
  return std::nullopt;
}

void Club::SendChatMessage(const std::string& text) const { Clan::SendClanMessage("message", text, FlexData::New()); }

// Sends a copy of an existing message's content as a new message. The car goes in as JSON text,
// the form carData() parses back, and the leaf is left out when there is no valid car. The type is
// written as the club enum's number, not the clan's SysMessageType.
void Club::SendChatItem(const ChatMessage& chatMessage) const {
  auto tree = FlexData::New();
  if (const auto car = chatMessage.carData()) (*tree)["carData"].asString(car->dump());
  (*tree)["type"].asInt(static_cast<int32_t>(chatMessage.type()));
  Clan::SendClanMessage("message", chatMessage.data(), tree);
}

// Unlike the member operations below, this does not tell failure causes apart: any status but
// Successful reports ClubErrors::None.
void Club::Leave(Success success, Error error) const {
  Clan::LeaveClan([success = std::move(success), error = std::move(error)](const Clan::LeftResult& r) {
    if (r.status == Clan::LeftResult::Status::Successful) {
      if (success) success();
    } else {
      Fail(error, ClubErrors::None);
    }
  });
}

void Club::RemoveUser(const ClubUser& user, Success success, Error error) const {
  Clan::RemoveMemeber(
      user.account_id(), [success = std::move(success), error = std::move(error)](const Clan::RemoveResult& r) {
        using S = Clan::RemoveResult::Status;
        if (r.status == S::Successful) {
          if (success) success();
        } else {
          Fail(error, r.status == S::NoPermission ? ClubErrors::YouDontHavePermision : ClubErrors::None);
        }
      });
}

// Runs the same removal as RemoveUser, so success means the user was removed and a lack of
// permission is reported the same way.
void Club::IgnoreUser(const ClubUser& user, Success success, Error error) const {
  RemoveUser(user, std::move(success), std::move(error));
}

// Accepting means setting the access to User, which RoleOf shows as Member. The present role is
// not checked here, so the call sends User access whatever role the given user has.
void Club::AcceptUser(const ClubUser& user, Success success, Error error) const {
  Clan::ChangeMemberAccess(user.account_id(), Clan::AccessMode::User,
                           [success = std::move(success), error = std::move(error)](const Clan::ChangeAccessResult& r) {
                             using S = Clan::ChangeAccessResult::Status;
                             if (r.status == S::Successful) {
                               if (success) success();
                             } else {
                               Fail(error,
                                    r.status == S::NoPermission ? ClubErrors::YouDontHavePermision : ClubErrors::None);
                             }
                           });
}

void Club::ChangeClubInfo(const std::string& desc, const std::string& avatar, ClubData::Type type, int32_t minTrophy,
                          Success success, Error error) const {
  // Clan::ChangeSetting takes the full set of settings, so the current name is passed back to keep
  // it, and callers must supply every other value even to change one. Note the order: the avatar
  // tree goes before the description tree, the reverse of this method's parameters. Both are of
  // the same type, so the compiler would not notice a swap.
  Clan::ChangeSetting(
      Clan::Name(), OneLeaf("data", avatar), OneLeaf("desc", desc), static_cast<int32_t>(ClubNetwork::ClanTypeOf(type)),
      minTrophy, [success = std::move(success), error = std::move(error)](const Clan::ChangeSettingResult& r) {
        using S = Clan::ChangeSettingResult::Status;
        if (r.status == S::Successful) {
          if (success) success();
        } else {
          Fail(error, r.status == S::NoPermission ? ClubErrors::YouDontHavePermision : ClubErrors::None);
        }
      });
}

// --- the facade's operations -------------------------------------------------------------------

bool ClubNetwork::HasClub() { return Clan::Exist(); }

// Null without a clan, and also when no OnSetClan event has arrived since Install, as the Club is
// created there. Callers have to check, as GameResultMessage does.
std::shared_ptr<Club> ClubNetwork::GetClub() { return HasClub() ? St().club : nullptr; }

void ClubNetwork::SetClubEventHandler(ClubEventHandler* handler) { St().handler = handler; }
ClubEventHandler* ClubNetwork::GetClubEventHandler() { return St().handler; }

// As in ChangeClubInfo, the avatar tree precedes the description tree in the clan call. Being in a
// clan already is reported as YouAreJoinInClub; other failures give None.
void ClubNetwork::CreateClub(const std::string& name, const std::string& desc, const std::string& avatar,
                             int32_t minTrophy, ClubData::Type type, Success success, Error error) {
  Clan::CreateClan(name, ClanTypeOf(type), OneLeaf("data", avatar), OneLeaf("desc", desc),
                   static_cast<double>(minTrophy),
                   [success = std::move(success), error = std::move(error)](const Clan::CreateClassResult& r) {
                     using S = Clan::CreateClassResult::Status;
                     if (r.status == S::CreatedSuccessful) {
                       if (success) success();
                     } else {
                       Fail(error, r.status == S::AlreadyInClan ? ClubErrors::YouAreJoinInClub : ClubErrors::None);
                     }
                   });
}

void ClubNetwork::SearchClub(const std::string& name, std::function<void(const std::vector<ClubData>&)> result,
                             Error error) {
  Clan::Search(name, VelmoServer::ClanSearchType::All, -1, -1, "", "", 1, 100,
               [result = std::move(result), error = std::move(error)](const Clan::SearchResult& r) {
                 if (r.status != Clan::SearchResult::Status::Successful) return Fail(error, ClubErrors::None);
                 std::vector<ClubData> clubs;
                 for (const auto& row : r.Items) clubs.push_back(FromRow(row));
                 // A search without matches still calls result, with an empty list. The list is
                 // local to this callback, so a receiver that needs it later must copy it.
                 if (result) result(clubs);
               });
}

void ClubNetwork::GetClubDetail(const std::string& clubId, std::function<void(const ClubDetail&)> result, Error error) {
  Clan::ClanDetails(clubId, [result = std::move(result), error = std::move(error)](const Clan::DetailsResult& r) {
    if (r.status != Clan::DetailsResult::Status::Successful) return Fail(error, ClubErrors::None);
    if (result) result(FromDetails(r));
  });
}

// Uses nothing but the id: the other fields of the given ClubData may be stale, and the details
// are requested anew.
void ClubNetwork::GetClubDetail(const ClubData& club, std::function<void(const ClubDetail&)> result, Error error) {
  GetClubDetail(club.id, std::move(result), std::move(error));
}

void ClubNetwork::GetClubLeaderboard(std::function<void(const std::vector<Club::LeaderboardRowData>&)> result,
                                     Error /*error*/) {
  if (result) result({});
}

void ClubNetwork::JoinToClub(const std::string& clubId, Success success, Error error) {
  Clan::JoinToClan(clubId, [success = std::move(success), error = std::move(error)](const Clan::JoinResult& r) {
    using S = Clan::JoinResult::Status;
    switch (r.status) {
      case S::Successful:
        if (success) success();
        return;
      // A refusal and a closed clan merge into one error, so the caller can't tell which of them
      // stopped the join.
      case S::NotAllow:
      case S::ClanIsClosed: return Fail(error, ClubErrors::YouDontHavePermision);
      case S::AlreadyInClan: return Fail(error, ClubErrors::YouAreJoinInClub);
      default: return Fail(error, ClubErrors::None);
    }
  });
}

// --- clan events -------------------------------------------------------------------------------

Club::ChatPtr ClubNetwork::EntryFor(const Clan::MessagePtr& message) {
  auto& entries = St().entries;
  // The key is a raw address, which a later message could reuse after the first is freed.
  // Comparing the held message as well makes sure the entry belongs to this one.
  if (const auto it = entries.find(message.get()); it != entries.end() && it->second->MessageInClan == message)
    return it->second;
  auto entry = std::make_shared<Club::ChatMessage>(message);
  entries[message.get()] = entry;
  // The entry holds the message, and the message holds this subscription. A strong capture would
  // close that circle and could keep both alive, so the callback gets a weak pointer.
  std::weak_ptr<Club::ChatMessage> weak = entry;
  message->OnUpdate.Subscribe([](const Clan::MessagePtr&) { engine::Log::Info("update msg"); });
  message->OnRemove.Subscribe([weak](const Clan::MessagePtr& removed) {
    engine::Log::Info("remove item");
    // Locked before the erase because the map may own the last reference; held then keeps the
    // entry alive for the handler. If the entry is already gone, for instance after a new clan
    // cleared the map and nobody kept it, no event is sent.
    const auto held = weak.lock();
    St().entries.erase(removed.get());
    if (held && St().handler) St().handler->OnRemoveChatMessage(held);
  });
  return entry;
}

// Connects the clan events to the facade once. The installed flag makes further calls do nothing,
// since a second set of subscriptions would deliver each event twice. The callbacks call St() anew
// and read the handler when an event arrives, so a handler set or replaced after Install is picked
// up.
void ClubNetwork::Install() {
  ClubFacadeState& s = St();
  if (s.installed) return;
  s.installed = true;
  Clan::OnSetClan().Subscribe([] {
    // Entries belong to the previous clan's messages and are dropped together. A ChatPtr that a
    // caller still holds remains usable, but the map no longer returns it.
    St().entries.clear();
    St().club = std::make_shared<Club>();
  });
  Clan::OnAddUser().Subscribe([](const Clan::MemberPtr& member) {
    if (St().handler) St().handler->OnAddMember(Club::ClubUser(member));
  });
  Clan::OnRemovedUser().Subscribe([](const Clan::MemberPtr&) {});
  Clan::OnAddMessage().Subscribe([](const Clan::MessagePtr& message) {
    // Without a handler no entry is made here; chats() creates it on the first request.
    if (St().handler) St().handler->OnReceivedChatMessage(EntryFor(message));
  });
  // Finds the listed entry by message Id and not by pointer, so an event that carries a different
  // object with the same Id still resolves. It gives null without a club or when the message is
  // not in Clan::Messages(). Each lookup builds and sorts the whole chat list, so its cost grows
  // with the number of messages.
  auto lookUp = [](const Clan::MessagePtr& message) -> Club::ChatPtr {
    if (!St().club) return nullptr;
    for (const auto& entry : St().club->chats())
      if (entry->id() == message->Id) return entry;
    return nullptr;
  };
  Clan::OnEditMessage().Subscribe([lookUp](const Clan::MessagePtr& message) {
    engine::Log::Info("Clan_OnEditMessage");
    const auto entry = lookUp(message);
    // The entry reads its text from the clan message it holds, so the handler gets the existing
    // ChatPtr, with no copy of the new text.
    if (entry && St().handler) St().handler->OnEditMessage(entry);
  });
  Clan::OnRemovedMessage().Subscribe([lookUp](const Clan::MessagePtr& message) {
    engine::Log::Info("Clan_OnRemovedMessage");
    const auto entry = lookUp(message);
    if (entry && St().handler) St().handler->OnRemoveChatMessage(entry);
  });
}

}  // namespace Zandrel
