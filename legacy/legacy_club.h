#pragma once
// The older server's club records, the player's own club with its pushes, and the club
// operations (whose requests are built on the facade's request base and never sent).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "network/data_frame.h"
#include "network/zandrel_types.h"

namespace Zandrel::legacy {

struct ClubData {
  enum class Type { Public = 1, Private = 2, Closed = 3 };
  int64_t id = 0;
  std::string name, desc, avatar;
  int maxClubMembers = 0, membersCount = 0, minTrophy = 0, trophy = 0;
  Type type = Type::Public;
  static ClubData Pars(const nlohmann::json& j);
  nlohmann::json ToJObject() const;
};

struct ClubUser {
  enum class Type { Admin = 1, Pending = 2, Member = 3 };
  int64_t account_id = 0;
  std::string nickname, avatar;
  int level = 0, minTrophy = 0, trophy = 0;
  bool isOnline = false;
  Type type = Type::Member;
  static ClubUser Pars(const nlohmann::json& j);
  nlohmann::json ToJsonObject() const;
};

class Club;

struct ClubChatMessage {
  enum class Type { Text = 1, Image = 2, Voice = 3, RequestMatch = 4, Event = 5, MatchResult = 6 };
  std::string id;
  std::shared_ptr<ClubUser> user;
  int64_t accountId = 0;
  std::string nickname, data;
  Velmo::Core::DateTime datetime;
  Type type = Type::Text;
  static ClubChatMessage FromJson(const nlohmann::json& j);
  nlohmann::json ToJObject() const;
  nlohmann::json carData() const;
  void set_carData(const nlohmann::json& car) { data = car.dump(); }
  // Sends the removal when the entry may be removed (see Club::CanRemove).
  void Remove();
  void AcceptMatchRequest(const nlohmann::json& carData, std::function<void()> success,
                          std::function<void(ClubErrors)> error);
};

struct ClubLeaderboardRowData {
  int64_t clubId = 0, rank = 0;
  int trophy = 0;
  std::string name;
  int memebrs = 0, maxClubMembers = 0;
  std::string avatar;
  static ClubLeaderboardRowData Parse(const nlohmann::json& j);
};

struct GameResultMessage {
  struct PlayerData {
    int64_t accountId = 0;
    std::shared_ptr<ClubUser> clubUser;
    float finishTime = 0;
    int order = 0;
    bool isLeft = false;
    nlohmann::json carData;
  };
  ClubChatMessage cm;
  std::vector<PlayerData> players;
  static GameResultMessage FromChat(const ClubChatMessage& message);
};

struct ClubDetail {
  ClubData data;
  std::vector<std::shared_ptr<ClubUser>> members;
};

class ClubOldEventHandler {
 public:
  virtual ~ClubOldEventHandler() = default;
  virtual void OnAddMember(ClubUser& member) = 0;
  virtual void OnAcceptMember(const ClubUser& member) = 0;
  virtual void OnLeftMember(ClubUser& member) = 0;
  virtual void OnIgnoreMember(ClubUser& member) = 0;
  virtual void OnChangeMemberData(ClubUser& member) = 0;
  virtual void OnChangeClubInfo(Club& club) = 0;
  virtual void OnRemoveMember(ClubUser& member) = 0;
  virtual void OnReceivedChatMessage(ClubChatMessage& message) = 0;
  virtual void OnRemoveChatMessage(ClubChatMessage& message) = 0;
};

class Club : public ClubData {
 public:
  std::vector<ClubChatMessage> chats;  // oldest first
  std::vector<std::shared_ptr<ClubUser>> members;

  static std::unique_ptr<Club> JObjectToClub(const nlohmann::json& j);

  bool newMessageNotif_enable() const;
  void set_newMessageNotif_enable(bool v);
  bool newFriendlyMatchNotif_enable() const;
  void set_newFriendlyMatchNotif_enable(bool v);
  bool admin_newPendingNotif_enable() const;
  void set_admin_newPendingNotif_enable(bool v);

  // Page `page` (from 1) of the chat counted from the newest entry, oldest first.
  std::vector<ClubChatMessage> GetChats(int page, int perPage) const;
  std::shared_ptr<ClubUser> GetClubUserById(int64_t id) const;
  std::shared_ptr<ClubUser> me() const;
  void SendChatItem(ClubChatMessage entry);
  void Leave(std::function<void()> success, std::function<void(ClubErrors)> error);
  void RemoveUser(const ClubUser& member, std::function<void()> success, std::function<void(ClubErrors)> error);
  void IgnoreUser(const ClubUser& member, std::function<void()> success, std::function<void(ClubErrors)> error);
  void AcceptUser(const ClubUser& member, std::function<void()> success, std::function<void(ClubErrors)> error);
  void ChangeClubInfo(const std::string& desc, const std::string& avatar, int type, int minTrophy,
                      std::function<void()> success, std::function<void(ClubErrors)> error);
  // The player's own entries, and entries of an Admin author, may be removed.
  bool CanRemove(const ClubChatMessage& entry) const;
  void SendPakcet(const std::string& kind, classes::DataFrame frame) const;

  // A "CLUB" frame from the older server. True when the player left the club, so the caller
  // forgets it (after the event has been raised).
  bool OnReceivedFrame(const classes::DataFrame& frame, ClubOldEventHandler* handler);
};

}  // namespace Zandrel::legacy
