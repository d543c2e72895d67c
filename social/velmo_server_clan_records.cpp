// The clan's records as read from the server's JSON.
#include <algorithm>

#include "backend/velmo_server_account.h"
#include "core/util.h"
#include "network/session_member.h"
#include "social/detail/json_read.h"
#include "social/velmo_server_clan.h"
#include "engine/json_reader.h"

namespace backend {

using nlohmann::json;
using social::detail::Array;
using social::detail::Bool;
using social::detail::Date;
using social::detail::Find;
using social::detail::Int;
using social::detail::Number;
using social::detail::Object;
using social::detail::Text;
using social::detail::Tree;
using Velmo::Data::FlexData;
using Clan = VelmoServer::Clan;

namespace {

// The position in this list is the value AccessFromText returns, so the order must stay in step
// with Clan::AccessMode and the length with the loop bound below.
constexpr const char* kAccessNames[] = {"Owner", "Admin", "User", "Pending", "Exit"};

// Takes either a name or a number written as text. "Admin" gives 1 and "3" gives 3, while "admin",
// "-1" and an empty text all end up as User, because names match by exact case and only plain
// digits count as a number.
int32_t AccessFromText(const std::string& text) {
  for (int32_t i = 0; i < 5; ++i)
    if (text == kAccessNames[i]) return i;
  // The empty check is needed because all_of is true for an empty range, and stoi would then
  // throw. Fewer than ten digits means at most 999999999, which fits in int32_t, so stoi cannot
  // overflow either.
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      text.size() < 10)
    return std::stoi(text);
  return static_cast<int32_t>(Clan::AccessMode::User);
}

// The kind may come as an integer or as a name. A missing, unknown or oddly typed value becomes
// Chat, so parsing a message never fails on its kind.
Clan::SysMessageType KindFromJson(const json& obj) {
  const json* m = Find(obj, "SysMessageType");
  if (!m) return Clan::SysMessageType::Chat;
  if (m->is_number_integer()) {
    const int64_t v = m->get<int64_t>();
    // The range is tested before the cast so that no other number reaches the enum: 3 is taken,
    // while 4 and -1 become Chat.
    return v >= 0 && v <= 3 ? static_cast<Clan::SysMessageType>(v) : Clan::SysMessageType::Chat;
  }
  const std::string name = m->is_string() ? m->get<std::string>() : "";
  if (name == "MatchRequest") return Clan::SysMessageType::MatchRequest;
  if (name == "SharedMessage") return Clan::SysMessageType::SharedMessage;
  if (name == "Event") return Clan::SysMessageType::Event;
  return Clan::SysMessageType::Chat;
}

// Names must match exactly; an empty or unknown one gives None instead of an error.
Clan::MatchRequestInClan::Status MatchStatusFromText(const std::string& name) {
  using S = Clan::MatchRequestInClan::Status;
  if (name == "InMatching") return S::InMatching;
  if (name == "InGame") return S::InGame;
  if (name == "Result") return S::Result;
  if (name == "TimeOut") return S::TimeOut;
  return S::None;
}

// Searches the live member list on each call and returns the shared record itself, so changes to
// the member are visible through it. Null means the account is not in the list now, and the
// callers below then use a placeholder.
Clan::MemberPtr MemberById(const std::string& accountId) {
  for (const auto& m : Clan::Members())
    if (m->AccountId == accountId) return m;
  return nullptr;
}

// Works for each result type's own Status enum. The default passes through int32_t because Int
// deals in plain integers.
template <class Status>
Status StatusOf(const json& data, Status def) {
  return static_cast<Status>(Int(data, "Status", static_cast<int32_t>(def)));
}

}  // namespace

std::shared_ptr<VelmoServer::ClanInfo> VelmoServer::ClanInfo::Parse(const json& obj) {
  auto info = std::make_shared<ClanInfo>();
  info->Name = Text(obj, "Name");
  info->UniqueId = Text(obj, "UniqueId");
  info->ClanId = Text(obj, "ClanId");
  info->TotalResourceValue = static_cast<float>(Number(obj, "TotalResourceValue", 0));
  info->AvatarFlexData = Tree(obj, "AvatarFlexData");
  // MemberAccess may be text or a number, and only text needs AccessFromText. Without the key the
  // field keeps the value it was constructed with.
  if (const json* access = Find(obj, "MemberAccess"))
    info->MemberAccess = access->is_string() ? AccessFromText(access->get<std::string>())
                                             : Int(obj, "MemberAccess", static_cast<int32_t>(Clan::AccessMode::User));
  return info;
}

std::shared_ptr<VelmoServer::ClanResult> VelmoServer::ClanResult::Parse(const json& obj) {
  auto clan = std::make_shared<ClanResult>();
  clan->Name = Text(obj, "Name");
  clan->UniqueId = Text(obj, "UniqueId");
  clan->AvatarFlexData = Tree(obj, "AvatarFlexData");
  clan->ProfileFlexData = Tree(obj, "ProfileFlexData");
  for (const auto& u : Array(obj, "Users")) {
    // Entries that are not objects are skipped, but a user without an Account object is still
    // added, with Account left unset.
    if (!u.is_object()) continue;
    UserInClan user;
    if (const json* account = Find(u, "Account"); account && account->is_object())
      user.Account = AccountInfo::Parse(*account);
    user.AccessMode = Int(u, "AccessMode", static_cast<int32_t>(Clan::AccessMode::User));
    clan->Users.push_back(std::move(user));
  }
  return clan;
}

// --- members and messages ----------------------------------------------------------------------

float Clan::MemeberInClan::GetReource(const std::string& name, float fallback) {
  // Turns a Resource that is not an object into an empty one before the lookup. The getter can
  // therefore change the record, which is why it is not const.
  if (!Resource.is_object()) Resource = json::object();
  return social::detail::Resource(Resource, name, fallback);
}

Clan::MemberPtr Clan::MemeberInClan::Parse(const json& obj) {
  auto m = std::make_shared<MemeberInClan>();
  m->AccountId = Text(obj, "AccountId");
  m->Nickname = Text(obj, "Nickname");
  m->Avatar = Tree(obj, "Avatar");
  m->IsOnline = Bool(obj, "IsOnline");
  m->InGame = Bool(obj, "InGame");
  m->Access = static_cast<AccessMode>(Int(obj, "Access", static_cast<int32_t>(AccessMode::User)));
  // Copied only when it is an object; otherwise Resource stays as constructed and GetReource puts
  // an empty object there on first use.
  if (const json* r = Find(obj, "Resource"); r && r->is_object()) m->Resource = *r;
  return m;
}

// Stands in for an account that is not in the member list, so callers get a record instead of
// null. Access is Exit, which tells it apart from the User default that Parse gives.
Clan::MemberPtr Clan::MemeberInClan::Placeholder(const std::string& accountId, bool withResource) {
  auto m = std::make_shared<MemeberInClan>();
  m->AccountId = accountId;
  m->Access = AccessMode::Exit;
  m->Nickname = "NONE";
  if (withResource) m->Resource = json::object();
  return m;
}

// The member list is asked first on each call, so a real record wins as soon as there is one. The
// placeholder is made once and kept, so repeated calls for an absent member return the same
// object.
Clan::MemberPtr Clan::MatchRequestInClan::Member::Memeber() const {
  if (auto m = MemberById(AccountId)) return m;
  if (!placeholder_) placeholder_ = MemeberInClan::Placeholder(AccountId, false);
  return placeholder_;
}

std::shared_ptr<Clan::MatchRequestInClan> Clan::MatchRequestInClan::Parse(const json& obj) {
  auto r = std::make_shared<MatchRequestInClan>();
  const auto config = Object(obj, "MatchConfig");
  // A missing config is parsed from an empty object, so MatchConfig is always the product of its
  // own Parse.
  r->MatchConfig = VelmoServer::MatchConfig::Parse(config.value_or(json::object()));
  for (const auto& m : Array(obj, "Members")) {
    Member member;
    member.AccountId = Text(m, "AccountId");
    if (const auto input = Object(m, "MatchInputFlexData")) member.MatchInputFlexData = FlexData::Parse(*input);
    r->Members.push_back(std::move(member));
  }
  r->SessionId = Text(obj, "SessionId");
  r->status = MatchStatusFromText(Text(obj, "Status"));
  if (const json* result = Find(obj, "Result")) {
    // The result may be nested JSON or a string that holds JSON, and both forms are brought to one
    // value here. That value lives only to the end of this block, so the pointer passed on is good
    // just for the call.
    const json parsed = result->is_string() ? engine::ReadJson(result->get<std::string>()) : *result;
    if (parsed.is_object()) r->Result = ::FinishResult::Parse(&parsed, VelmoServer::AccountId());
  }
  return r;
}

Clan::MemberPtr Clan::MessageInClan::FromUser() const {
  if (auto m = MemberById(FromAccountId)) return m;
  if (!placeholder_) placeholder_ = MemeberInClan::Placeholder(FromAccountId, true);
  return placeholder_;
}

// Overwrites a held message with a pushed one in place, so pointers to the held message stay
// valid. Id is not copied, and MatchRequest is shared with the pushed message, not cloned.
void Clan::MessageInClan::CopyFrom(const MessageInClan& pushed) {
  FromAccountId = pushed.FromAccountId;
  Nickname = pushed.Nickname;
  Type = pushed.Type;
  sysMessageType = pushed.sysMessageType;
  Message = pushed.Message;
  FlexData = pushed.FlexData;
  DateTime = pushed.DateTime;
  Seen = pushed.Seen;
  MatchRequest = pushed.MatchRequest;
}

Clan::MessagePtr Clan::MessageInClan::Parse(const json& obj) {
  auto m = std::make_shared<MessageInClan>();
  // The kind is read first because it decides below whether MetaData is parsed as a match request.
  // For other kinds MetaData is ignored.
  m->sysMessageType = KindFromJson(obj);
  m->Id = Text(obj, "Id");
  m->FromAccountId = Text(obj, "FromUser");
  m->Nickname = Text(obj, "Nickname");
  m->Type = Text(obj, "Type");
  m->Message = Text(obj, "Message");
  m->FlexData = Tree(obj, "FlexData");
  m->Seen = Bool(obj, "Seen");
  m->DateTime = Date(obj, "DateTime");
  if (m->sysMessageType == SysMessageType::MatchRequest)
    if (const auto meta = Object(obj, "MetaData")) m->MatchRequest = MatchRequestInClan::Parse(*meta);
  return m;
}

// --- result records ----------------------------------------------------------------------------

Clan::CreateClassResult Clan::CreateClassResult::Parse(const json& data) {
  CreateClassResult r;
  r.status = StatusOf(data, Status::Error);
  // ClanId is read only on success; with any other status it stays at its default.
  if (r.status == Status::CreatedSuccessful) r.ClanId = Text(data, "ClanId");
  return r;
}

Clan::SearchResult::Row Clan::SearchResult::Row::Parse(const json& obj) {
  Row row;
  row.ClanId = Text(obj, "ClanId");
  row.ClanName = Text(obj, "ClanName");
  row.UniqueId = Text(obj, "UniqueId");
  row.AvatarFlexData = Tree(obj, "AvatarFlexData");
  row.ProfileFlexData = Tree(obj, "ProfileFlexData");
  row.Members = Int(obj, "Members");
  row.ClanCapacity = Int(obj, "UserCapacity");
  // Whole numbers here (the detail record reads real ones).
  row.MinClanResourceValue = static_cast<double>(static_cast<int32_t>(Number(obj, "MinClanResourceValue", 0)));
  // The cast cuts off the fraction instead of rounding: 1250.75 becomes 1250 here, but stays
  // 1250.75 in DetailsResult.
  row.TotalResourceValue = static_cast<double>(static_cast<int32_t>(Number(obj, "TotalResourceValue", 0)));
  row.ClanType = Int(obj, "ClanType");
  return row;
}

// Items are read whatever the status is, unlike in DetailsResult::Parse, so check status before
// relying on an empty list.
Clan::SearchResult Clan::SearchResult::Parse(const json& data) {
  SearchResult r;
  r.status = StatusOf(data, Status::Error);
  for (const auto& item : Array(data, "Items")) r.Items.push_back(Row::Parse(item));
  return r;
}

// Const, unlike GetReource: it looks the value up in Resources as parsed and does not replace it.
float Clan::DetailsResult::BlockUser::GetResource(const std::string& name, float fallback) const {
  return social::detail::Resource(Resources, name, fallback);
}

Clan::DetailsResult Clan::DetailsResult::Parse(const json& data) {
  DetailsResult r;
  r.status = StatusOf(data, Status::Error);
  // On any other status the record carries the status alone, with empty lists and default fields.
  if (r.status != Status::Successful) return r;
  r.ClanId = Text(data, "ClanId");
  r.ClanName = Text(data, "ClanName");
  r.UniqueId = Text(data, "UniqueId");
  r.AvatarFlexData = Tree(data, "AvatarFlexData");
  r.ProfileFlexData = Tree(data, "ProfileFlexData");
  r.Members = Int(data, "Members");
  r.ClanCapacity = Int(data, "UserCapacity");
  r.ClanType = Int(data, "ClanType");
  r.MinClanResourceValue = Number(data, "MinClanResourceValue", 0);
  r.TotalResourceValue = Number(data, "TotalResourceValue", 0);
  // Shared by both lists below. A User is passed as a BlockUser reference, so User must stay
  // derived from BlockUser.
  auto fill = [](BlockUser& u, const json& obj) {
    u.AccountId = Text(obj, "AccountId");
    u.Nickname = Text(obj, "Nickname");
    u.UniqueId = Text(obj, "UniqueId");
    u.Avatar = Tree(obj, "Avatar");
    u.IsOnline = Bool(obj, "IsOnline");
    u.InGame = Bool(obj, "InGame");
    if (const json* res = Find(obj, "Resources"); res && res->is_object()) u.Resources = *res;
  };
  for (const auto& obj : Array(data, "Users")) {
    User u;
    fill(u, obj);
    if (const json* info = Find(obj, "ClanInfo")) u.ClanInfo = VelmoServer::ClanInfo::Parse(*info);
    // Access and ClanInfo are read for users only; blocked users get just the fields that fill
    // sets.
    u.Access = static_cast<AccessMode>(Int(obj, "Access", static_cast<int32_t>(AccessMode::User)));
    r.Users.push_back(std::move(u));
  }
  for (const auto& obj : Array(data, "BlockUsers")) {
    BlockUser u;
    fill(u, obj);
    r.BlockUsers.push_back(std::move(u));
  }
  return r;
}

// Status names the enum nested in each result type, so the same text yields a different type in
// each of these methods. A reply without a status counts as Error.
Clan::JoinResult Clan::JoinResult::Parse(const json& data) { return {StatusOf(data, Status::Error)}; }
Clan::LeftResult Clan::LeftResult::Parse(const json& data) { return {StatusOf(data, Status::Error)}; }
Clan::RemoveResult Clan::RemoveResult::Parse(const json& data) { return {StatusOf(data, Status::Error)}; }
Clan::ChangeSettingResult Clan::ChangeSettingResult::Parse(const json& data) { return {StatusOf(data, Status::Error)}; }
Clan::ChangeAccessResult Clan::ChangeAccessResult::Parse(const json& data) { return {StatusOf(data, Status::Error)}; }
Clan::AddOrRemoveBlockListResult Clan::AddOrRemoveBlockListResult::Parse(const json& data) {
  return {StatusOf(data, Status::Error)};
}

// The braces fill the members by position, so success must stay declared before the error text.
Clan::RequestMatchResult Clan::RequestMatchResult::Parse(const json& data) {
  return {Bool(data, "Success"), Text(data, "Error")};
}

}  // namespace backend
