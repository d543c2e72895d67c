#pragma once
// The game network facade's club view: Zandrel::Club reads the clan module's state at the
// moment each property is read (so one view stays valid across club changes), with wrappers for
// members and chat lines; ClubData and ClubDetail are clubs found by search and details; the
// ClubNetwork operations are the facade's club calls, whose failures reach the caller only as a
// ClubErrors value; clan events reach the one installed ClubEventHandler.
//
// One chat entry is kept per clan message, so a removal is told once. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "network/zandrel_types.h"
#include "social/velmo_server_clan.h"

namespace Zandrel {

class ClubEventHandler;
using Clan = backend::VelmoServer::Clan;

// One club as search or details report it.
class ClubData {
 public:
  enum class Type { Public = 1, Private = 2, Closed = 3 };
  std::string id;
  std::string uniqueId;
  std::string name;
  std::string desc;
  std::string avatar;
  int32_t maxClubMembers = 0;  // the capacity the server reports
  int32_t membersCount = 0;
  int32_t minTrophy = 0;
  int32_t trophy = 0;
  Type type = static_cast<Type>(0);  // 0 while unset

  // {"id", "name", "desc", "avatar", "trophy", "minTrophy", "memebrsCount", "type"}
  nlohmann::ordered_json ToJObject() const;
};

class Club {
 public:
  static constexpr int32_t maxClubMembers = 50;

  class ClubUser {
   public:
    enum class Type { Admin = 1, Pending = 2, Member = 3 };
    ClubUser() = default;
    explicit ClubUser(std::shared_ptr<const Clan::DetailsResult::User> user) : User(std::move(user)) {}
    explicit ClubUser(Clan::MemberPtr member) : MemeberInClan(std::move(member)) {}

    std::shared_ptr<const Clan::DetailsResult::User> User;
    Clan::MemberPtr MemeberInClan;

    std::string account_id() const;
    std::string nickname() const;
    bool isOnline() const;
    std::string avatar() const;
    int32_t level() const;
    int32_t trophy() const;
    Type type() const;
    // {"id", "nickname", "type", "level", "avatar", "trophy"}
    nlohmann::ordered_json ToJsonObject() const;
  };

  class ChatMessage {
   public:
    enum class Type { Text = 1, Image = 2, Voice = 3, RequestMatch = 4, Event = 5, MatchResult = 6 };
    ChatMessage() = default;
    explicit ChatMessage(Clan::MessagePtr message) : MessageInClan(std::move(message)) {}

    Clan::MessagePtr MessageInClan;
    // The sender as the clan module resolves it (a placeholder once the sender has left).
    ClubUser user() const;

    std::string id() const;
    Velmo::Core::DateTime datetime() const;
    std::string accountId() const;
    std::string nickname() const;
    std::string data() const;
    // "carData" of the message's tree as JSON; none without it.
    std::optional<nlohmann::json> carData() const;
    Type type() const;
    // Asks the server to remove the message (it goes with the server's push).
    void Remove() const;
    // Accepts the friendly race offered by the club line `messageId` with this car; a success
    // becomes the facade's race session (social/game_network_social.h). Neither callback runs.
    void AcceptMatchRequest(const std::string& messageId, const nlohmann::json& carData,
                            std::function<void()> success = {}, std::function<void(ClubErrors)> error = {}) const;
  };
  using ChatPtr = std::shared_ptr<ChatMessage>;

  // A friendly race's result carried by a chat line whose text is {"playersStatus": [...]}.
  class GameResultMessage {
   public:
    struct PlayerData {
      std::string accountId;
      std::optional<ClubUser> clubUser;
      float finishTime = 0;
      int32_t order = 0;
      bool isLeft = false;
      nlohmann::json carData;
    };
    explicit GameResultMessage(ChatPtr message);
    ChatPtr cm;
    std::vector<PlayerData> players;
    std::string id() const { return cm ? cm->id() : ""; }
    Velmo::Core::DateTime datetime() const { return cm ? cm->datetime() : Velmo::Core::DateTime(); }
  };

  struct LeaderboardRowData {
    std::string clubId;
    int64_t rank = 0;
    int32_t trophy = 0;
    std::string name;
    int32_t memebrs = 0;
    int32_t maxClubMembers = 0;
    std::string avatar;
  };

  std::string id() const;
  std::string uniqueId() const;
  std::string name() const;
  std::string desc() const;
  std::string avatar() const;
  int32_t membersCount() const;
  int32_t minTrophy() const;
  int32_t trophy() const;
  ClubData::Type type() const;
  bool newMessageNotif_enable() const;
  void newMessageNotif_enable(bool on) const;
  bool newFriendlyMatchNotif_enable() const;
  void newFriendlyMatchNotif_enable(bool on) const;
  bool admin_newPendingNotif_enable() const;
  void admin_newPendingNotif_enable(bool on) const;

  // Newest first by date (equal dates keep the clan's order).
  std::vector<ChatPtr> chats() const;
  std::vector<ClubUser> members() const;
  std::optional<ClubUser> me() const;

  // Page `page` (from 1) of `perPage` of the newest-first chats, then oldest first.
  std::vector<ChatPtr> GetChats(int32_t page, int32_t perPage) const;
  std::optional<ClubUser> GetClubUserById(const std::string& id) const;
  void SendChatMessage(const std::string& text) const;
  void SendChatItem(const ChatMessage& chatMessage) const;
  void SendGameRequest(const nlohmann::json& /*carData*/) const {}

  using Success = std::function<void()>;
  using Error = std::function<void(ClubErrors)>;
  void Leave(Success success = {}, Error error = {}) const;
  void RemoveUser(const ClubUser& user, Success success = {}, Error error = {}) const;
  void IgnoreUser(const ClubUser& user, Success success = {}, Error error = {}) const;
  void AcceptUser(const ClubUser& user, Success success = {}, Error error = {}) const;
  void ChangeClubInfo(const std::string& desc, const std::string& avatar, ClubData::Type type, int32_t minTrophy,
                      Success success = {}, Error error = {}) const;
};

class ClubDetail {
 public:
  ClubData data;
  std::vector<Club::ClubUser> members;
};

// The club pages' handler (one installed at a time).
class ClubEventHandler {
 public:
  virtual ~ClubEventHandler() = default;
  virtual void OnAddMember(const Club::ClubUser& user) = 0;
  virtual void OnAcceptMember(const Club::ClubUser& user) = 0;
  virtual void OnLeftMember(const Club::ClubUser& user) = 0;
  virtual void OnIgnoreMember(const Club::ClubUser& user) = 0;
  virtual void OnChangeMemberData(const Club::ClubUser& user) = 0;
  virtual void OnChangeClubInfo(const Club& club) = 0;
  virtual void OnRemoveMember(const Club::ClubUser& user) = 0;
  virtual void OnReceivedChatMessage(const Club::ChatPtr& message) = 0;
  virtual void OnRemoveChatMessage(const Club::ChatPtr& message) = 0;
  virtual void OnEditMessage(const Club::ChatPtr& message) = 0;
};

// The facade's club operations.
struct ClubNetwork {
  using Success = Club::Success;
  using Error = Club::Error;

  static bool HasClub();
  // The view while the player has a club, else none.
  static std::shared_ptr<Club> GetClub();
  static void SetClubEventHandler(ClubEventHandler* handler);
  static ClubEventHandler* GetClubEventHandler();
  static void CreateClub(const std::string& name, const std::string& desc, const std::string& avatar, int32_t minTrophy,
                         ClubData::Type type, Success success = {}, Error error = {});
  static void SearchClub(const std::string& name, std::function<void(const std::vector<ClubData>&)> result = {},
                         Error error = {});
  static void GetClubDetail(const std::string& clubId, std::function<void(const ClubDetail&)> result = {},
                            Error error = {});
  static void GetClubDetail(const ClubData& club, std::function<void(const ClubDetail&)> result = {}, Error error = {});
  // No source exists: `result` gets an empty list before this returns.
  static void GetClubLeaderboard(std::function<void(const std::vector<Club::LeaderboardRowData>&)> result = {},
                                 Error error = {});
  static void JoinToClub(const std::string& clubId, Success success = {}, Error error = {});

  // The chat entry of a clan message (made once per message).
  static Club::ChatPtr EntryFor(const Clan::MessagePtr& message);
  // Subscribes the facade to the clan module's events (once per run; InstallSocialServices).
  static void Install();

  // Mappings between the facade's and the clan module's values.
  static ClubData::Type ClubTypeOf(int32_t clanType);                         // 0 outside 0..2
  static backend::VelmoServer::ClanType ClanTypeOf(ClubData::Type clubType);  // Closed, Private, else Public
  static Club::ClubUser::Type RoleOf(Clan::AccessMode access);                // Owner/Admin, Pending, else Member
  static Club::ChatMessage::Type ChatTypeOf(Clan::SysMessageType kind);
  static ClubData FromRow(const Clan::SearchResult::Row& row);
  static ClubDetail FromDetails(const Clan::DetailsResult& details);
};

}  // namespace Zandrel
