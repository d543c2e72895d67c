#pragma once
// The local backend's clubs: creating one for gems, search, details, joining by the club's
// access mode (open: at once; by request: pending until an admin accepts; closed: never), leaving,
// removing members, roles, settings, the club chat (every line pushed to every member, the
// sender included), the shared client tree with its "FlexData.Update" pushes, and the club's
// total trophies. What a club member's client is told comes as "Clan.Set", "Clan.UnSet" and
// "Clan" pushes.
//
// The module keeps the clubs in memory and marks them changed; the backend stores State() in its
// database before a change is answered. Accounts stay in the account store; this module reads
// them through the context. Not thread-safe: the backend uses it on its io thread.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"

namespace korvask::server {

struct ClubOptions {
  double createCost = 20;             // gems taken for a new club
  int32_t capacity = 50;              // members, pending ones included
  size_t maxNameLength = 32;          // characters of a club's name
  size_t maxChatLength = 300;         // characters of one chat line
  size_t maxTreeBytes = 4096;         // JSON of a club's picture or profile tree, of a line's extra data
  size_t maxClientTreeBytes = 65536;  // JSON of the club's shared client tree
  size_t keptMessages = 100;          // chat lines a club keeps
  int32_t chatBurst = 10;             // lines a member may send within one chat period
  std::chrono::milliseconds chatPeriod{10000};
};

class Clubs {
 public:
  using Account = nlohmann::json;
  // What the module needs of the rest of the backend.
  struct Context {
    std::function<Account*(const std::string& accountId)> findAccount;
    // Sends a message to every logged-in client of the account.
    std::function<void(const std::string& accountId, const nlohmann::json& message)> push;
    std::function<bool(const std::string& accountId)> isOnline;
    std::function<bool(const std::string& accountId)> inGame;
    std::function<void()> accountChanged;  // an account was changed (its gems)
    std::function<Velmo::Core::DateTime()> now;
  };
  enum Access { Owner = 0, Admin = 1, User = 2, Pending = 3 };

  Clubs(ClubOptions options, Context context);

  // The stored state: {"NextClub", "NextMessage", "Clubs": {ClanId: record}}. Load replaces
  // what the module holds; false when `state` is not of that form.
  bool Load(const nlohmann::json& state);
  nlohmann::json State() const;
  // True once after any change of the clubs.
  bool TakeChanged() { return std::exchange(changed_, false); }

  // --- requests: each returns the reply's result ({"Data": {"Status", ...}}) ---
  nlohmann::json Create(Account& self, const nlohmann::json& input);
  nlohmann::json Search(const nlohmann::json& input) const;
  nlohmann::json Details(const nlohmann::json& input) const;
  nlohmann::json Join(Account& self, const nlohmann::json& input);
  nlohmann::json Leave(Account& self);
  nlohmann::json RemoveMember(Account& self, const nlohmann::json& input);
  nlohmann::json ChangeSetting(Account& self, const nlohmann::json& input);
  nlohmann::json ChangeMemberAccess(Account& self, const nlohmann::json& input);
  nlohmann::json GetMessage(Account& self, const nlohmann::json& input) const;
  nlohmann::json RemoveMessage(Account& self, const nlohmann::json& input);

  // A one-way "Clan" packet of a member: {"Type": "NewMessage" | "IsTyping" | "FlexData.Update",
  // "Data"}. A refused chat line is answered with an "OnError" message to the sender.
  void OnPacket(Account& self, const nlohmann::json& packet);
  // Posts a line of the server's own into the club (a friendly race's offer); returns it as stored.
  nlohmann::json PostMessage(const std::string& clanId, nlohmann::json message);
  // Replaces a stored line (same id) and pushes "UpdateMessage"; false when it is gone.
  bool UpdateMessage(const std::string& clanId, const nlohmann::json& message);
  void DeleteMessage(const std::string& clanId, const std::string& messageId);

  // The content's "Clan": {"Exist": true, "Data": the clan} for a member, else {"Exist": false}.
  nlohmann::json Content(const Account& account) const;
  // The club the account is a full (not pending) member of.
  std::optional<std::string> ClubOf(const std::string& accountId) const;
  std::optional<int32_t> AccessOf(const std::string& accountId) const;
  // A club's stored record, for tests; none when there is no such club.
  std::optional<nlohmann::json> Find(const std::string& clanId) const;
  // Called when an account's membership of a club ends (left, removed, club gone).
  std::function<void(const std::string& accountId, const std::string& clanId)> onMemberGone;

 private:
  struct Member;
  nlohmann::json* ClubById(const std::string& clanId);
  const nlohmann::json* ClubById(const std::string& clanId) const;
  nlohmann::json* ClubOfAccount(const std::string& accountId, int32_t* access = nullptr);
  nlohmann::json MemberJson(const std::string& accountId, int32_t access) const;
  nlohmann::json ClanJson(const nlohmann::json& club, bool withLists) const;
  double TotalTrophies(const nlohmann::json& club) const;
  int32_t Count(const nlohmann::json& club, bool withPending) const;
  void PushToMembers(const nlohmann::json& club, const nlohmann::json& message, const std::string& except = "");
  void PushPacket(const nlohmann::json& club, const std::string& type, const nlohmann::json& data,
                  const std::string& except = "");
  void PushTotals(const nlohmann::json& club);
  // Takes the account out of its club (left or removed); hands the club on or drops it.
  void Depart(nlohmann::json& club, const std::string& accountId);
  bool AllowLine(const std::string& accountId);
  void Refuse(const std::string& accountId, const std::string& error, const std::string& text);
  bool Store(std::string* error = nullptr);
  std::string NowIso() const;

  ClubOptions options_;
  bool changed_ = false;
  Context context_;
  std::map<std::string, nlohmann::json> clubs_;  // by ClanId
  std::map<std::string, std::string> clubOf_;    // account id -> ClanId (pending too)
  std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> lines_;  // recent lines by account
  uint64_t nextClub_ = 1;
  uint64_t nextMessage_ = 1;
};

}  // namespace korvask::server
