/*
 * Runs the clubs: creating, finding and joining them, ranks, settings, chat lines and a shared
 * data tree. Club records live as JSON in clubs_, and clubOf_ maps accounts, pending ones
 * included, to their club; the two must change together. A request that changes a club checks its
 * input before it edits the record, with Store marking the state as changed and pushes telling the
 * members. Depart is the common path out of a club and may erase it. Load and State carry the
 * whole set in and out, along with the id counters.
 */
#include "server/detail/clubs.h"

#include <algorithm>

#include "core/util.h"
#include "server/detail/json_text.h"

namespace korvask::server {

using nlohmann::json;
using detail::Characters;
using detail::Text;

namespace {

// Club records: {"ClanId", "UniqueId", "Name", "ClanType", "AvatarFlexData", "ProfileFlexData"
// (objects), "MinClanResourceValue", "CreateDateTime", "BanTime", "Members": [{"AccountId",
// "Access"}] in joining order, "Messages": [the lines as pushed], "ClientFlexData"}.

double Number(const json& obj, const char* key, double def) {
  // A non-object, a missing key and a value that is not a number all give the default, so callers
  // can pass raw input.
  if (!obj.is_object()) return def;
  const auto it = obj.find(key);
  return it != obj.end() && it->is_number() ? it->get<double>() : def;
}

int32_t Int(const json& obj, const char* key, int32_t def) {
  const double v = Number(obj, key, def);
  // The range test comes before the cast, which is undefined for doubles that do not fit int32.
  // 3000000000 gives the default, and 1.9 becomes 1.
  return v >= -2147483648.0 && v <= 2147483647.0 ? static_cast<int32_t>(v) : def;
}

// An object member no larger than `maxBytes` as JSON; none when missing, of another type or too big.
std::optional<json> SmallObject(const json& obj, const char* key, size_t maxBytes) {
  if (!obj.is_object()) return std::nullopt;
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_object() || it->dump().size() > maxBytes) return std::nullopt;
  return *it;
}

// Codes have meaning only within one request: 4 is a full club in Join but a bad access value in
// ChangeMemberAccess.
json Status(int status, const std::string& error = "") {
  json data = {{"Status", status}};
  if (!error.empty()) data["Error"] = error;
  return {{"Data", data}};
}

// Flattens each resource to its number, so {"Gem": {"Value": 5, "TimeLife": 0}} becomes {"Gem":
// 5}; TimeLife is left out.
json PublicResources(const json& account) {
  json out = json::object();
  if (account.contains("Resources") && account["Resources"].is_object())
    for (const auto& [name, r] : account["Resources"].items()) out[name] = r.value("Value", 0.0);
  return out;
}

}  // namespace

Clubs::Clubs(ClubOptions options, Context context) : options_(options), context_(std::move(context)) {}

bool Clubs::Load(const json& state) {
  // The shape is checked before anything is cleared, so a refused state leaves the current clubs
  // in place.
  if (!state.is_object() || !state.contains("Clubs") || !state["Clubs"].is_object()) return false;
  clubs_.clear();
  clubOf_.clear();
  const auto counter = [&](const char* key) {
    const auto it = state.find(key);
    return it != state.end() && it->is_number_unsigned() ? it->get<uint64_t>() : 1ULL;
  };
  nextClub_ = counter("NextClub");
  nextMessage_ = counter("NextMessage");
  for (const auto& [id, club] : state["Clubs"].items()) {
    if (!club.is_object()) continue;
    clubs_[id] = club;
    // clubOf_ is not saved; it is rebuilt here from the member lists. An account listed in two
    // clubs ends up mapped to the one read later.
    for (const auto& m : club.value("Members", json::array())) clubOf_[Text(m, "AccountId")] = id;
  }
  return true;
}

json Clubs::State() const {
  json all = json::object();
  for (const auto& [id, club] : clubs_) all[id] = club;
  // The counters go along with the clubs so that ids handed out after a reload do not repeat
  // earlier ones.
  return {{"NextClub", nextClub_}, {"NextMessage", nextMessage_}, {"Clubs", std::move(all)}};
}

bool Clubs::Store(std::string*) {
  changed_ = true;
  return true;
}

std::string Clubs::NowIso() const { return context_.now().ToRoundTripString(); }

// Gives a pointer into clubs_, not a copy. It must not be used after Depart, which may erase the
// record.
json* Clubs::ClubById(const std::string& clanId) {
  const auto it = clubs_.find(clanId);
  return it == clubs_.end() ? nullptr : &it->second;
}

const json* Clubs::ClubById(const std::string& clanId) const {
  const auto it = clubs_.find(clanId);
  return it == clubs_.end() ? nullptr : &it->second;
}

// Finds the club for pending accounts too, so callers that need a full member must look at access
// as well. Without a club, access is left as the caller set it.
json* Clubs::ClubOfAccount(const std::string& accountId, int32_t* access) {
  const auto it = clubOf_.find(accountId);
  if (it == clubOf_.end()) return nullptr;
  json* club = ClubById(it->second);
  if (club && access) {
    *access = Pending;
    for (const auto& m : (*club)["Members"])
      if (Text(m, "AccountId") == accountId) *access = Int(m, "Access", Pending);
  }
  return club;
}

// Unlike ClubOfAccount, this treats a pending request as no club. The at call cannot miss, because
// AccessOf gives a value only after finding the account in clubOf_.
std::optional<std::string> Clubs::ClubOf(const std::string& accountId) const {
  const auto access = AccessOf(accountId);
  if (!access || *access == Pending) return std::nullopt;
  return clubOf_.at(accountId);
}

std::optional<int32_t> Clubs::AccessOf(const std::string& accountId) const {
  const auto it = clubOf_.find(accountId);
  if (it == clubOf_.end()) return std::nullopt;
  const json* club = ClubById(it->second);
  if (!club) return std::nullopt;
  for (const auto& m : (*club)["Members"])
    if (Text(m, "AccountId") == accountId) return Int(m, "Access", Pending);
  return std::nullopt;
}

std::optional<json> Clubs::Find(const std::string& clanId) const {
  const json* club = ClubById(clanId);
  return club ? std::optional<json>(*club) : std::nullopt;
}

// The caller passes the access because the record may no longer hold it: Depart builds this after
// removing the member. An unknown account gets blank fields, with "{}" as its avatar text.
json Clubs::MemberJson(const std::string& accountId, int32_t access) const {
  const Account* a = context_.findAccount(accountId);
  return {{"AccountId", accountId},
          {"Nickname", a ? a->value("Nickname", "") : ""},
          {"Avatar", a ? a->value("Avatar", "{}") : "{}"},
          {"UniqueId", a ? a->value("UniqueId", "") : ""},
          {"IsOnline", context_.isOnline(accountId)},
          {"InGame", context_.inGame(accountId)},
          {"Access", access},
          {"Resource", a ? PublicResources(*a) : json::object()}};
}

// Summed afresh on each call from the accounts' current values. With an owner at 100, a user at
// 250 and a pending account at 400, the total is 350.
double Clubs::TotalTrophies(const json& club) const {
  double total = 0;
  for (const auto& m : club["Members"]) {
    if (Int(m, "Access", Pending) == Pending) continue;
    if (const Account* a = context_.findAccount(Text(m, "AccountId")))
      total += PublicResources(*a).value("Trophy", 0.0);
  }
  return total;
}

// Pending requests are counted where seats matter, as in Join, and left out where Depart asks
// whether a full member remains.
int32_t Clubs::Count(const json& club, bool withPending) const {
  int32_t n = 0;
  for (const auto& m : club["Members"])
    if (withPending || Int(m, "Access", Pending) != Pending) ++n;
  return n;
}

// The avatar and profile trees go out as JSON text, while ClientFlexData stays an object. Without
// lists, members, messages and the shared tree are left out, which is the form for
// Clan.UpdateInfo.
json Clubs::ClanJson(const json& club, bool withLists) const {
  json out = {{"Name", club.value("Name", "")},
              {"ClanId", club.value("ClanId", "")},
              {"UniqueId", club.value("UniqueId", "")},
              {"ClanType", club.value("ClanType", 0)},
              {"AvatarFlexData", club.value("AvatarFlexData", json::object()).dump()},
              {"ProfileFlexData", club.value("ProfileFlexData", json::object()).dump()},
              {"TotalResourceValue", TotalTrophies(club)},
              {"MinClanResourceValue", club.value("MinClanResourceValue", 0.0)},
              {"BanTime", club.value("BanTime", club.value("CreateDateTime", ""))},
              {"CreateDateTime", club.value("CreateDateTime", "")}};
  if (!withLists) return out;
  json users = json::array();
  for (const auto& m : club["Members"]) users.push_back(MemberJson(Text(m, "AccountId"), Int(m, "Access", Pending)));
  out["Users"] = users;
  out["Messages"] = club.value("Messages", json::array());
  out["ClientFlexData"] = club.value("ClientFlexData", json::object());
  return out;
}

void Clubs::PushToMembers(const json& club, const json& message, const std::string& except) {
  // Pending accounts are skipped: they are not in the club yet and get their own push when
  // accepted.
  for (const auto& m : club["Members"]) {
    const std::string id = Text(m, "AccountId");
    if (id == except || Int(m, "Access", Pending) == Pending) continue;
    context_.push(id, message);
  }
}

void Clubs::PushPacket(const json& club, const std::string& type, const json& data, const std::string& except) {
  // Club events are wrapped twice: the outer type is "Clan" and the inner Type names the event.
  // Clan.Set and Clan.UnSet go straight to context_.push without this wrapper.
  PushToMembers(club, {{"type", "Clan"}, {"Data", {{"Type", type}, {"Data", data}}}}, except);
}

void Clubs::PushTotals(const json& club) {
  PushPacket(club, "Clan.UpdateTotalResource", {{"Value", TotalTrophies(club)}});
}

// --- requests ----------------------------------------------------------------------------------

json Clubs::Create(Account& self, const json& input) {
  const std::string accountId = self.value("AccountId", "");
  // A pending request counts as being in a club here, so it has to be withdrawn first.
  if (clubOf_.count(accountId)) return Status(1, "AlreadyInClan");
  const std::string name = Text(input, "Name");
  if (name.empty()) return Status(2, "NoName");
  if (Characters(name) > options_.maxNameLength) return Status(2, "NameTooLong");
  const auto avatar = SmallObject(input, "AvatarFlexData", options_.maxTreeBytes);
  const auto profile = SmallObject(input, "ProfileFlexData", options_.maxTreeBytes);
  if (!avatar || !profile) return Status(2, "BadFlexData");
  int32_t type = Int(input, "ClanType", 0);
  if (type < 0 || type > 2) type = 0;
  const double minimum = std::max(0.0, Number(input, "MinClanResourceValue", 0.0));
  const double gems = PublicResources(self).value("Gem", 0.0);
  // Only a check at this point; the gems are taken below, after the club is stored.
  if (gems < options_.createCost) return Status(2, "NotEnoughGem");

  // Both ids come from one counter: with nextClub_ at 1 the club is C1 with UniqueId 700001. The
  // counter is raised only after both are built.
  const std::string clanId = "C" + std::to_string(nextClub_);
  json club = {{"ClanId", clanId},
               {"UniqueId", std::to_string(700000 + nextClub_)},
               {"Name", name},
               {"ClanType", type},
               {"AvatarFlexData", *avatar},
               {"ProfileFlexData", *profile},
               {"MinClanResourceValue", minimum},
               {"CreateDateTime", NowIso()},
               {"Members", json::array({{{"AccountId", accountId}, {"Access", Owner}}})},
               {"Messages", json::array()},
               {"ClientFlexData", json::object()}};
  ++nextClub_;
  clubs_[clanId] = club;
  clubOf_[accountId] = clanId;
  if (!Store()) {
    clubs_.erase(clanId);
    clubOf_.erase(accountId);
    return Status(2, "NotStored");
  }
  auto& gem = self["Resources"]["Gem"];
  if (!gem.is_object()) gem = {{"Value", 0.0}, {"TimeLife", 0}};
  gem["Value"] = gems - options_.createCost;
  context_.accountChanged();
  context_.push(accountId, {{"type", "Resource.Set"},
                            {"ResourceName", "Gem"},
                            {"BeforValue", gems},
                            {"AfterValue", gems - options_.createCost}});
  context_.push(accountId, {{"type", "Clan.Set"}, {"Data", ClanJson(club, true)}});
  json data = {{"Status", 0}, {"ClanId", clanId}};
  return {{"Data", data}};
}

json Clubs::Search(const json& input) const {
  const std::string text = Text(input, "SearchText");
  if (Characters(text) > 64)
    return {{"Data", {{"Status", 1}, {"Error", "SearchTextTooLong"}, {"Items", json::array()}}}};
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  };
  const std::string needle = lower(text);
  // Type 3, the default, is outside 0 to 2 and so filters nothing; a negative resource bound
  // likewise means no limit.
  const int32_t type = Int(input, "ClanSearchType", 3);
  const double minimum = Number(input, "MinResource", -1), maximum = Number(input, "MaxResource", -1);
  const int32_t page = std::max(1, Int(input, "Page", 1));
  const int32_t perPage = std::clamp(Int(input, "PerPage", 20), 1, 100);
  json items = json::array();
  // 64 bits keep the product from overflowing for a huge page number. Page 3 at 20 per page skips
  // 40 matches.
  int64_t skip = static_cast<int64_t>(page - 1) * perPage;
  for (const auto& [id, club] : clubs_) {
    const double total = TotalTrophies(club);
    if (type >= 0 && type <= 2 && club.value("ClanType", 0) != type) continue;
    if (!needle.empty() && lower(club.value("Name", "")).find(needle) == std::string::npos) continue;
    if (minimum >= 0 && total < minimum) continue;
    if (maximum >= 0 && total > maximum) continue;
    // Counts down only for clubs that passed the filters above, so pages are cut from the matches
    // and not from all clubs.
    if (skip-- > 0) continue;
    if (items.size() >= static_cast<size_t>(perPage)) break;
    items.push_back({{"ClanId", id},
                     {"ClanName", club.value("Name", "")},
                     {"UniqueId", club.value("UniqueId", "")},
                     {"AvatarFlexData", club.value("AvatarFlexData", json::object()).dump()},
                     {"ProfileFlexData", club.value("ProfileFlexData", json::object()).dump()},
                     {"Members", Count(club, true)},
                     {"UserCapacity", options_.capacity},
                     {"MinClanResourceValue", static_cast<int64_t>(club.value("MinClanResourceValue", 0.0))},
                     {"TotalResourceValue", static_cast<int64_t>(total)},
                     {"ClanType", club.value("ClanType", 0)}});
  }
  return {{"Data", {{"Status", 0}, {"Items", items}}}};
}

json Clubs::Details(const json& input) const {
  const json* club = ClubById(Text(input, "ClanId"));
  if (!club) return Status(1, "NotFoundClan");
  json users = json::array();
  const json info = ClanJson(*club, false);
  for (const auto& m : (*club)["Members"]) {
    const int32_t access = Int(m, "Access", Pending);
    json u = MemberJson(Text(m, "AccountId"), access);
    u["Resources"] = u["Resource"];
    u.erase("Resource");
    u["ClanInfo"] = {{"Name", info["Name"]},
                     {"UniqueId", info["UniqueId"]},
                     {"ClanId", info["ClanId"]},
                     {"TotalResourceValue", info["TotalResourceValue"]},
                     {"AvatarFlexData", info["AvatarFlexData"]},
                     {"MemberAccess", access}};
    users.push_back(std::move(u));
  }
  json data = {{"Status", 0},
               {"ClanId", info["ClanId"]},
               {"ClanName", info["Name"]},
               {"UniqueId", info["UniqueId"]},
               {"AvatarFlexData", info["AvatarFlexData"]},
               {"ProfileFlexData", info["ProfileFlexData"]},
               {"Members", Count(*club, true)},
               {"UserCapacity", options_.capacity},
               {"ClanType", info["ClanType"]},
               {"MinClanResourceValue", info["MinClanResourceValue"]},
               {"TotalResourceValue", info["TotalResourceValue"]},
               {"Users", users},
               {"BlockUsers", json::array()}};
  return {{"Data", data}};
}

json Clubs::Join(Account& self, const json& input) {
  const std::string accountId = self.value("AccountId", "");
  if (clubOf_.count(accountId)) return Status(3, "AlreadyInClan");
  json* club = ClubById(Text(input, "ClanId"));
  if (!club) return Status(6, "NotFoundClan");
  const int32_t type = club->value("ClanType", 0);
  if (type == 2) return Status(5, "ClanIsClosed");
  // Pending requests hold seats: with a capacity of 50, 47 members and 3 requests make the club
  // full.
  if (Count(*club, true) >= options_.capacity) return Status(4, "ClanIsFull");
  if (PublicResources(self).value("Trophy", 0.0) < club->value("MinClanResourceValue", 0.0))
    return Status(1, "NotEnoughTrophy");
  // Type 2 was refused above, so type 1 asks for approval and type 0 admits at once.
  const int32_t access = type == 1 ? Pending : User;
  (*club)["Members"].push_back({{"AccountId", accountId}, {"Access", access}});
  clubOf_[accountId] = club->value("ClanId", "");
  if (!Store()) {
    (*club)["Members"].erase((*club)["Members"].size() - 1);
    clubOf_.erase(accountId);
    return Status(2, "NotStored");
  }
  // Members hear of a pending request as well, with its access in the data. The newcomer gets the
  // whole club below if admitted, or from ChangeMemberAccess once accepted.
  PushPacket(*club, "User.Add", MemberJson(accountId, access), accountId);
  if (access == User) {
    context_.push(accountId, {{"type", "Clan.Set"}, {"Data", ClanJson(*club, true)}});
    PushTotals(*club);
  }
  return Status(0);
}

// Removes a member or a pending request, then deletes the club if no full member is left, or finds
// a new owner if the owner went. The caller must call Store afterwards and must not touch club
// again, since the reference may be dead.
void Clubs::Depart(json& club, const std::string& accountId) {
  auto& members = club["Members"];
  int32_t access = Pending;
  for (size_t i = 0; i < members.size(); ++i)
    if (Text(members[i], "AccountId") == accountId) {
      access = Int(members[i], "Access", Pending);
      members.erase(i);
      break;
    }
  clubOf_.erase(accountId);
  const std::string clanId = club.value("ClanId", "");
  if (access != Pending) context_.push(accountId, {{"type", "Clan.UnSet"}});
  if (onMemberGone) onMemberGone(accountId, clanId);
  if (Count(club, false) == 0) {
    // The last full member went: the club goes, and so do its pending requests.
    for (const auto& m : members) {
      clubOf_.erase(Text(m, "AccountId"));
      if (onMemberGone) onMemberGone(Text(m, "AccountId"), clanId);
    }
    // Must follow the loop, because members refers into the record erased here.
    clubs_.erase(clanId);
    return;
  }
  PushPacket(club, "User.Left", MemberJson(accountId, access));
  if (access == Owner) {
    // The first admin, else the longest member, takes over.
    json* heir = nullptr;
    // Rank beats time: if user B joined before admin C, C still takes over.
    for (auto& m : members)
      if (Int(m, "Access", Pending) == Admin) {
        heir = &m;
        break;
      }
    if (!heir)
      for (auto& m : members)
        if (Int(m, "Access", Pending) == User) {
          heir = &m;
          break;
        }
    if (heir) {
      (*heir)["Access"] = Owner;
      PushPacket(club, "User.Update", MemberJson(Text(*heir, "AccountId"), Owner));
    }
  }
  // A pending account was not part of the sum, so its going changes nothing.
  if (access != Pending) PushTotals(club);
}

json Clubs::Leave(Account& self) {
  const std::string accountId = self.value("AccountId", "");
  json* club = ClubOfAccount(accountId);
  if (!club) return Status(1, "NoClan");
  Depart(*club, accountId);
  Store();
  return Status(0);
}

json Clubs::RemoveMember(Account& self, const json& input) {
  const std::string accountId = self.value("AccountId", "");
  const std::string target = Text(input, "TargetAccountId");
  int32_t actor = Pending;
  json* club = ClubOfAccount(accountId, &actor);
  if (!club) return Status(2, "NoClan");
  const auto it = clubOf_.find(target);
  if (target == accountId || it == clubOf_.end() || it->second != club->value("ClanId", ""))
    return Status(2, "NotFoundUser");
  // The dereference relies on clubOf_ and the member list agreeing: an account mapped to this club
  // has an entry in it.
  const int32_t targetAccess = *AccessOf(target);
  // An owner may remove others of any rank; an admin only users and pending requests, so this is
  // also how a request is turned down.
  const bool allowed = actor == Owner || (actor == Admin && (targetAccess == User || targetAccess == Pending));
  if (!allowed) return Status(1, "NoPermission");
  Depart(*club, target);
  Store();
  return Status(0);
}

// Replaces all five settings at once: both trees must be sent, and a missing type or minimum falls
// back to 0. The checks come before the first write, so a refused change leaves the record as it
// was.
json Clubs::ChangeSetting(Account& self, const json& input) {
  int32_t actor = Pending;
  json* club = ClubOfAccount(self.value("AccountId", ""), &actor);
  if (!club || actor == Pending) return Status(1, "NotFoundClan");
  if (actor != Owner && actor != Admin) return Status(3, "NoPermission");
  const std::string name = Text(input, "Name");
  if (name.empty()) return Status(2, "NoName");
  if (Characters(name) > options_.maxNameLength) return Status(2, "NameTooLong");
  const auto avatar = SmallObject(input, "AvatarFlexData", options_.maxTreeBytes);
  const auto profile = SmallObject(input, "ProfileFlexData", options_.maxTreeBytes);
  if (!avatar || !profile) return Status(2, "BadFlexData");
  int32_t type = Int(input, "ClanType", 0);
  if (type < 0 || type > 2) type = 0;
  (*club)["Name"] = name;
  (*club)["AvatarFlexData"] = *avatar;
  (*club)["ProfileFlexData"] = *profile;
  (*club)["ClanType"] = type;
  (*club)["MinClanResourceValue"] = std::max(0.0, Number(input, "MinClanResourceValue", 0.0));
  if (!Store()) return Status(2, "NotStored");
  PushPacket(*club, "Clan.UpdateInfo", ClanJson(*club, false));
  return Status(0);
}

json Clubs::ChangeMemberAccess(Account& self, const json& input) {
  const std::string accountId = self.value("AccountId", "");
  int32_t actor = Pending;
  json* club = ClubOfAccount(accountId, &actor);
  if (!club || actor == Pending) return Status(3, "NotFoundClan");
  const std::string target = Text(input, "TargetAccountId");
  const auto it = clubOf_.find(target);
  if (target == accountId || it == clubOf_.end() || it->second != club->value("ClanId", ""))
    return Status(2, "NotFoundUser");
  const int32_t access = Int(input, "Access", -1);
  if (access != Admin && access != User) return Status(4, "BadAccess");
  const int32_t before = *AccessOf(target);
  // An owner can make a pending account user or admin outright, while an admin can only accept a
  // request as user.
  const bool allowed = actor == Owner || (actor == Admin && before == Pending && access == User);
  if (!allowed) return Status(1, "NoPermission");
  for (auto& m : (*club)["Members"])
    if (Text(m, "AccountId") == target) m["Access"] = access;
  if (!Store()) return Status(4, "NotStored");
  // On acceptance the target gets the whole club rather than the update, and the trophy sum now
  // includes it.
  if (before == Pending) {
    PushPacket(*club, "User.Update", MemberJson(target, access), target);
    context_.push(target, {{"type", "Clan.Set"}, {"Data", ClanJson(*club, true)}});
    PushTotals(*club);
  } else {
    PushPacket(*club, "User.Update", MemberJson(target, access));
  }
  return Status(0);
}

json Clubs::GetMessage(Account& self, const json& input) const {
  // Goes through ClubOf, so a pending account gets null just like an unknown id. The key is
  // "messageId" here but "Id" in RemoveMessage.
  const auto clanId = ClubOf(self.value("AccountId", ""));
  const json* club = clanId ? ClubById(*clanId) : nullptr;
  const std::string id = Text(input, "messageId");
  if (club)
    for (const auto& m : (*club)["Messages"])
      if (Text(m, "Id") == id) return {{"Data", m}};
  return {{"Data", nullptr}};
}

json Clubs::RemoveMessage(Account& self, const json& input) {
  const std::string accountId = self.value("AccountId", "");
  int32_t actor = Pending;
  json* club = ClubOfAccount(accountId, &actor);
  if (!club || actor == Pending) return Status(1, "NoClan");
  const std::string id = Text(input, "Id");
  for (const auto& m : (*club)["Messages"]) {
    if (Text(m, "Id") != id) continue;
    if (Text(m, "FromUser") != accountId && actor != Owner && actor != Admin) return Status(2, "NoPermission");
    // DeleteMessage erases from the array being walked, so the loop has to end right after it.
    DeleteMessage(club->value("ClanId", ""), id);
    return Status(0);
  }
  return Status(3, "NotFoundMessage");
}

// --- chat and the shared client tree -----------------------------------------------------------

bool Clubs::AllowLine(const std::string& accountId) {
  // A sliding window for each key. With a burst of 5 and a period of 10 s, a sixth line within 10
  // s of the first is refused, and the refusal is not recorded, so trying again does not lengthen
  // the wait.
  const auto now = std::chrono::steady_clock::now();
  auto& recent = lines_[accountId];
  while (!recent.empty() && now - recent.front() >= options_.chatPeriod) recent.pop_front();
  if (recent.size() >= static_cast<size_t>(options_.chatBurst)) return false;
  recent.push_back(now);
  return true;
}

void Clubs::Refuse(const std::string& accountId, const std::string& error, const std::string& text) {
  // Packets return no result, so a refusal reaches the sender as a push.
  context_.push(accountId, {{"type", "OnError"}, {"Error", error}, {"Message", text}, {"StackTrace", ""}});
}

void Clubs::OnPacket(Account& self, const json& packet) {
  const std::string accountId = self.value("AccountId", "");
  const auto clanId = ClubOf(accountId);
  json* club = clanId ? ClubById(*clanId) : nullptr;
  if (!club || !packet.is_object()) return;
  const std::string type = Text(packet, "Type");
  const json data = packet.value("Data", json::object());
  if (!data.is_object()) return;
  if (type == "NewMessage") {
    const std::string text = Text(data, "Message");
    if (Characters(text) > options_.maxChatLength)
      return Refuse(accountId, "MessageTooLong",
                    "A club chat line holds at most " + std::to_string(options_.maxChatLength) + " characters");
    const std::string tag = Text(data, "Type");
    const json extra = data.contains("FlexData") ? data["FlexData"] : json::object();
    if (!extra.is_object() || extra.dump().size() > options_.maxTreeBytes || Characters(tag) > 32)
      return Refuse(accountId, "BadMessage", "The chat line's data is refused");
    // Comes after the other checks, so a line refused for its size or data does not use up the
    // allowance.
    if (!AllowLine(accountId)) return Refuse(accountId, "TooManyMessages", "Too many chat lines; wait a moment");
    PostMessage(*clanId, {{"SysMessageType", "Chat"},
                          {"FromUser", accountId},
                          {"Nickname", self.value("Nickname", "")},
                          {"Type", tag},
                          {"Message", text},
                          {"FlexData", extra.dump()}});
  } else if (type == "IsTyping") {
    // The suffix gives typing notices a window of their own, so they do not eat into chat lines;
    // beyond it they are dropped without an error.
    if (!AllowLine(accountId + "#typing")) return;
    PushPacket(*club, "IsTyping", {{"FromUser", accountId}, {"Nickname", self.value("Nickname", "")}}, accountId);
  } else if (type == "FlexData.Update") {
    const auto diff = data.find("Diff");
    if (Text(data, "DomainName") != "Client" || diff == data.end() || !diff->is_object() ||
        diff->dump().size() > options_.maxClientTreeBytes)
      return Refuse(accountId, "BadDiff", "The club data change is refused");
    // The merge works on a copy, so a result over the limit leaves the stored tree untouched.
    // Checking the diff's own size is not enough, since many small diffs can add up.
    json merged = club->value("ClientFlexData", json::object());
    Velmo::Core::Util::CombineJson(merged, *diff);
    if (merged.dump().size() > options_.maxClientTreeBytes)
      return Refuse(accountId, "ClubDataTooBig", "The club data would grow too big");
    (*club)["ClientFlexData"] = std::move(merged);
    if (!Store()) return;
    PushPacket(*club, "FlexData.Update", {{"DomainName", "Client"}, {"Diff", *diff}}, accountId);
  }
}

json Clubs::PostMessage(const std::string& clanId, json message) {
  json* club = ClubById(clanId);
  if (!club) return nullptr;
  // These three fields overwrite whatever the caller put there. Ids come from one counter for all
  // clubs, so they do not repeat between them.
  message["Id"] = "M" + std::to_string(nextMessage_++);
  message["Seen"] = false;
  message["DateTime"] = NowIso();
  auto& messages = (*club)["Messages"];
  messages.push_back(message);
  while (messages.size() > options_.keptMessages) messages.erase(0);
  Store();
  // The author is not left out, and so learns the line's Id from this push.
  PushPacket(*club, "NewMessage", message);
  return message;
}

bool Clubs::UpdateMessage(const std::string& clanId, const json& message) {
  json* club = ClubById(clanId);
  if (!club) return false;
  for (auto& m : (*club)["Messages"]) {
    if (Text(m, "Id") != Text(message, "Id")) continue;
    // The line is replaced whole, so the caller must pass every field and not just the changed
    // ones.
    m = message;
    Store();
    PushPacket(*club, "UpdateMessage", message);
    return true;
  }
  return false;
}

// Does not look at who wants the line gone; RemoveMessage checks that before calling. With an
// unknown club or id it does nothing.
void Clubs::DeleteMessage(const std::string& clanId, const std::string& messageId) {
  json* club = ClubById(clanId);
  if (!club) return;
  auto& messages = (*club)["Messages"];
  for (size_t i = 0; i < messages.size(); ++i)
    if (Text(messages[i], "Id") == messageId) {
      messages.erase(i);
      Store();
      PushPacket(*club, "RemoveMessage", {{"MessageId", messageId}});
      return;
    }
}

json Clubs::Content(const Account& account) const {
  const auto clanId = ClubOf(account.value("AccountId", ""));
  const json* club = clanId ? ClubById(*clanId) : nullptr;
  // A pending account gets this too, since ClubOf leaves requests out.
  if (!club) return {{"Exist", false}};
  return {{"Exist", true}, {"Data", ClanJson(*club, true)}};
}

}  // namespace korvask::server
