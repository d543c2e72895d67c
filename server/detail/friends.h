#pragma once
// The local backend's friends and invitations. Friendships and friend requests live in the
// accounts themselves (account["Friends"]: {"Members", "Incoming", "Outgoing"}, account ids);
// what a player's client is told comes as "Friends" pushes ("OnAddFriend", "OnRemoveFriend",
// "OnUpdateFriend" when a friend comes online or goes, "OnFriendRequest", the request count
// "UpdateInboxRequestFriendBage", and the game requests' "OnGameRequest",
// "OnCancellGameRequest", "OnRejectGameRequest", "OnGameSessionStart"). A game request between
// friends is kept in memory until it is cancelled, rejected by every target or accepted; an
// accept forms one session of the two players through the matchmaking.
//
// Invitations: a player names its inviter once by the inviter's unique id (account["Inviter"]),
// the inviter's account lists it (account["Invited"]); both are told by an "Invite" push.
// Not thread-safe: the backend's io thread uses it.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "server/detail/match_maker.h"

namespace korvask::server {

struct FriendOptions {
  size_t maxFriends = 200;
  size_t maxIncoming = 100;  // friend requests waiting for one player
  size_t maxInvited = 1000;  // players an account's invited list keeps
  size_t maxTargets = 10;    // players one game request may name
  size_t maxInputBytes = 16384;
  size_t maxSearchLength = 64;
  size_t maxGameRequests = 5;  // open game requests one player may have
};

class Friends {
 public:
  using Account = nlohmann::json;
  struct Context {
    std::function<Account*(const std::string& accountId)> findAccount;
    std::function<const std::map<std::string, Account>&()> accounts;
    std::function<void(const std::string& accountId, const nlohmann::json& message)> push;
    std::function<bool(const std::string& accountId)> isOnline;
    // The account's club summary (a ClanInfo object), or an empty object.
    std::function<nlohmann::json(const std::string& accountId)> clanInfo;
    std::function<void(const std::string& accountId)> accountChanged;  // an account's lists changed
    std::function<Velmo::Core::DateTime()> now;
    MatchMaker* matches = nullptr;
  };

  Friends(FriendOptions options, Context context);

  // --- requests: each returns the reply's result ({"Data": {"Status", ...}}) ---
  nlohmann::json Search(const Account& self, const nlohmann::json& input) const;
  nlohmann::json SendFriendRequest(Account& self, const nlohmann::json& input);
  nlohmann::json CancellFriendRequest(Account& self, const nlohmann::json& input);
  nlohmann::json AcceptFriendRequest(Account& self, const nlohmann::json& input);
  nlohmann::json RejectFriendRequest(Account& self, const nlohmann::json& input);
  nlohmann::json RemoveFriend(Account& self, const nlohmann::json& input);
  nlohmann::json GetInBoxFriendRequests(const Account& self, const nlohmann::json& input) const;
  nlohmann::json CreateGameRequest(Account& self, const nlohmann::json& input);
  nlohmann::json CancellGameRequest(Account& self, const nlohmann::json& input);
  nlohmann::json RejectGameRequest(Account& self, const nlohmann::json& input);
  nlohmann::json AcceptGameRequest(Account& self, const nlohmann::json& input);

  // The account came online or went offline: its online friends are told.
  void OnlineChanged(const std::string& accountId);
  // The content's "FriendMembers", "InboxGameRequests", "InBoxFriendRequestCount",
  // "InvitedMemebers" and "Inviter".
  void AddToContent(const Account& account, nlohmann::json& content) const;

  // "SetMyInviter" {"UniqueId"}: {"Success", "Message"}.
  nlohmann::json SetMyInviter(Account& self, const nlohmann::json& input);
  // "Invite.GenerateInviteLink": {"data": {"link"}}.
  nlohmann::json GenerateInviteLink(const Account& self) const;

  // The friend record of an account as the other side sees it: {"Info", "ClanInfo"}.
  nlohmann::json FriendJson(const std::string& accountId) const;

 private:
  struct GameRequest {
    std::string id;
    std::string from;
    std::vector<std::string> targets;  // those that have not rejected it
    std::string matchName;
    nlohmann::json input;
  };
  static nlohmann::json& Lists(Account& account);
  static std::vector<std::string> List(const Account& account, const char* name);
  static bool Has(const Account& account, const char* name, const std::string& id);
  static void Add(Account& account, const char* name, const std::string& id);
  static void Drop(Account& account, const char* name, const std::string& id);
  void Badge(const std::string& accountId);
  void Push(const std::string& accountId, const std::string& type, const nlohmann::json& data);
  nlohmann::json RequestJson(const GameRequest& r) const;
  nlohmann::json Row(const Account& self, const std::string& otherId) const;
  nlohmann::json MemberOf(const std::string& accountId) const;

  FriendOptions options_;
  Context context_;
  std::map<std::string, GameRequest> games_;  // by request id
  uint64_t nextGame_ = 1;
};

}  // namespace korvask::server
