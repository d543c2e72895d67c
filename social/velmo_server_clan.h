#pragma once
// VelmoServer::Clan: the player's club as the backend client keeps it. One state for the run,
// rebuilt as a whole by InitData (login content, "Clan.Set", "Clan.UnSet") and changed afterwards
// only by the server's "Clan" pushes (OnRecivedRawPacket) and by GetMessage's cache. Requests
// hand their reply records to the caller and change no state; the raw packets (chat line,
// typing notice, the shared client tree's diff) are one-way messages sent at once.
//
// The shared client tree: every write to ClientFlexData is mirrored into a change tree; at the
// end of the frame of the first write the change tree leaves as one "FlexData.Update" packet.
//
// Records read every key they need before anything is changed; a key of the wrong type gives
// its default (a logged push is never half applied). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/static_event.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_match.h"
#include "core/date_time.h"
#include "core/flex_data.h"

class FinishResult;

namespace backend {

// A club summary inside other players' records (profiles, friends, board rows, detail users).
class VelmoServer::ClanInfo {
 public:
  std::string Name;
  std::string UniqueId;
  std::string ClanId;
  float TotalResourceValue = 0;
  Velmo::Data::FlexData::Ptr AvatarFlexData = Velmo::Data::FlexData::New();
  int32_t MemberAccess = 2;  // a Clan::AccessMode value

  // "MemberAccess" as text: the access of that name (exact), a number in text its value, any
  // other text User; any other JSON value read as an integer.
  static std::shared_ptr<ClanInfo> Parse(const nlohmann::json& obj);
};

// A club with its members as full account summaries; its trees come as objects, not texts.
class VelmoServer::ClanResult {
 public:
  struct UserInClan {
    std::shared_ptr<AccountInfo> Account;  // none when "Account" is no object
    int32_t AccessMode = 2;                // a Clan::AccessMode value
  };
  std::string Name;
  std::string UniqueId;
  Velmo::Data::FlexData::Ptr AvatarFlexData = Velmo::Data::FlexData::New();
  Velmo::Data::FlexData::Ptr ProfileFlexData = Velmo::Data::FlexData::New();
  std::vector<UserInClan> Users;
  double TotalResource = 0;  // not sent by the server

  static std::shared_ptr<ClanResult> Parse(const nlohmann::json& obj);
};

struct VelmoServer::Clan {
  enum class AccessMode { Owner = 0, Admin = 1, User = 2, Pending = 3, Exit = 4 };
  enum class SysMessageType { Chat = 0, MatchRequest = 1, SharedMessage = 2, Event = 3 };

  class MemeberInClan;
  class MessageInClan;
  class MatchRequestInClan;
  struct CreateClassResult;
  struct SearchResult;
  struct DetailsResult;
  struct JoinResult;
  struct LeftResult;
  struct RemoveResult;
  struct ChangeSettingResult;
  struct ChangeAccessResult;
  struct AddOrRemoveBlockListResult;
  struct RequestMatchResult;

  using MemberPtr = std::shared_ptr<MemeberInClan>;
  using MessagePtr = std::shared_ptr<MessageInClan>;
  using MessageEvent = StaticEvent<const MessagePtr&>;
  using MemberEvent = StaticEvent<const MemberPtr&>;
  using TypingEvent = StaticEvent<const std::string&, const std::string&>;

  // --- state ---
  static bool& Exist();
  static std::string& Name();
  static std::string& ClanId();
  static std::string& UniqueId();
  static ClanType& clanType();
  static Velmo::Core::DateTime& BanTime();
  static Velmo::Core::DateTime& CreateDateTime();
  static double& MinClanResourceValue();
  static double& TotalResourceValue();
  static Velmo::Data::FlexData::Ptr& AvatarFlexData();
  static Velmo::Data::FlexData::Ptr& ProfileFlexData();
  static Velmo::Data::FlexData::Ptr& ClientFlexData();
  static std::vector<MessagePtr>& Messages();
  static std::vector<MessagePtr>& CachedMessages();
  static std::vector<MemberPtr>& Members();
  // The logged-in player's member record; none without a clan.
  static MemberPtr OwnerMemeber();

  // --- events (raised after the change they report, only when subscribed) ---
  static VelmoServer::EVENT& OnSetClan();
  static VelmoServer::EVENT& OnUnsetClan();
  static VelmoServer::EVENT& OnChangeBanTime();
  static MessageEvent& OnEditMessage();
  static MessageEvent& OnRemovedMessage();  // raised by nothing here; removals use the message's own event
  static MessageEvent& OnAddMessage();
  static TypingEvent& OnIsTyping();
  static MemberEvent& OnUpdateUser();
  static MemberEvent& OnRemovedUser();
  static MemberEvent& OnAddUser();
  static VelmoServer::EVENT& OnChangeClanInfo();

  // --- entry points of the backend client ---
  static void InitData(bool exist, const nlohmann::json* data);
  static void OnRecivedRawPacket(const std::string& type, const nlohmann::json& data);
  static void SetInfo(const nlohmann::json& data);

  // --- raw packets: {"type": "Clan", "Data": {"Type", "Data"}}, gzipped, not batched ---
  static void SendClanMessage(const std::string& message);
  static void SendClanMessage(const std::string& type, const std::string& message);
  static void SendClanMessage(const std::string& type, const std::string& message, Velmo::Data::FlexData::Ptr tree);
  static void SendIsTyping();
  static void SendRawClanPacket(const std::string& packetType, const nlohmann::json& data = nlohmann::json::object());

  // --- requests (the callback, when given, gets the record read from the reply's "Data") ---
  static void CreateClan(const std::string& name, ClanType type, Velmo::Data::FlexData::Ptr avatar,
                         Velmo::Data::FlexData::Ptr profile, double minResource,
                         std::function<void(const CreateClassResult&)> callback, engine::Object* caller = nullptr);
  static void Search(const std::string& searchText, ClanSearchType type, double minResource, double maxResource,
                     const std::string& country, const std::string& city, int32_t page, int32_t perPage,
                     std::function<void(const SearchResult&)> callback, engine::Object* caller = nullptr);
  static void ClanDetails(const std::string& clanId, std::function<void(const DetailsResult&)> callback,
                          engine::Object* caller = nullptr);
  static void JoinToClan(const std::string& clanId, std::function<void(const JoinResult&)> callback,
                         engine::Object* caller = nullptr);
  static void LeaveClan(std::function<void(const LeftResult&)> callback, engine::Object* caller = nullptr);
  static void RemoveMemeber(const std::string& accountId, std::function<void(const RemoveResult&)> callback,
                            engine::Object* caller = nullptr);
  static void ChangeSetting(const std::string& name, Velmo::Data::FlexData::Ptr avatar,
                            Velmo::Data::FlexData::Ptr profile, int32_t clanType, int32_t minResource,
                            std::function<void(const ChangeSettingResult&)> callback, engine::Object* caller = nullptr);
  static void ChangeMemberAccess(const std::string& accountId, AccessMode access,
                                 std::function<void(const ChangeAccessResult&)> callback,
                                 engine::Object* caller = nullptr);
  static void AddToBlocklist(const std::string& accountId,
                             std::function<void(const AddOrRemoveBlockListResult&)> callback,
                             engine::Object* caller = nullptr);
  static void RemoveFromBlocklist(const std::string& accountId,
                                  std::function<void(const AddOrRemoveBlockListResult&)> callback,
                                  engine::Object* caller = nullptr);
  // Friendly races: the whole reply result is a MatchResult (a success makes its session current).
  static void MatchMakeRequest(const std::string& matchName, Velmo::Data::FlexData::Ptr input,
                               std::function<void(const MatchResult&)> callback, engine::Object* caller = nullptr);
  static void MatchMakeRequest(const std::string& matchName, Velmo::Data::FlexData::Ptr input, const std::string& type,
                               Velmo::Data::FlexData::Ptr messageData, std::function<void(const MatchResult&)> callback,
                               engine::Object* caller = nullptr);
  static void AcceptRequestMatch(const std::string& messageId, Velmo::Data::FlexData::Ptr input,
                                 std::function<void(const MatchResult&)> callback, engine::Object* caller = nullptr);
  static void CancelRequestMatch(std::function<void(const CancelledMatchResult&)> callback,
                                 engine::Object* caller = nullptr);
  // Held messages answer at once; otherwise "Clan.GetMessage" {"messageId"} fills CachedMessages.
  static void GetMessage(const std::string& messageId, std::function<void(const MessagePtr&)> callback);
};

class VelmoServer::Clan::MemeberInClan {
 public:
  std::string AccountId;
  std::string Nickname;
  Velmo::Data::FlexData::Ptr Avatar = Velmo::Data::FlexData::New();
  bool IsOnline = false;
  bool InGame = false;
  AccessMode Access = AccessMode::User;
  nlohmann::json Resource;  // resource values by name; null when absent

  // The number under the name in Resource, else the fallback (an absent Resource becomes {}).
  float GetReource(const std::string& name, float fallback);
  static MemberPtr Parse(const nlohmann::json& obj);
  // A stand-in for a sender who is no longer a member: access Exit, nickname "NONE".
  static MemberPtr Placeholder(const std::string& accountId, bool withResource);
};

class VelmoServer::Clan::MatchRequestInClan {
 public:
  enum class Status { InMatching = 0, InGame = 1, Result = 2, TimeOut = 3, None = 4 };
  struct Member {
    std::string AccountId;
    Velmo::Data::FlexData::Ptr MatchInputFlexData = Velmo::Data::FlexData::New();
    // The clan member with that account id, else a placeholder kept from the first such read.
    MemberPtr Memeber() const;

   private:
    mutable MemberPtr placeholder_;
  };

  std::shared_ptr<backend::VelmoServer::MatchConfig> MatchConfig;
  std::vector<Member> Members;
  std::string SessionId;
  Status status = Status::None;
  std::shared_ptr<FinishResult> Result;

  static std::shared_ptr<MatchRequestInClan> Parse(const nlohmann::json& obj);
};

class VelmoServer::Clan::MessageInClan : public std::enable_shared_from_this<MessageInClan> {
 public:
  SysMessageType sysMessageType = SysMessageType::Chat;
  std::string Id;
  std::string FromAccountId;
  std::string Nickname;
  std::string Type;
  std::string Message;
  Velmo::Data::FlexData::Ptr FlexData = Velmo::Data::FlexData::New();
  bool Seen = false;
  Velmo::Core::DateTime DateTime;
  std::shared_ptr<MatchRequestInClan> MatchRequest;

  MessageEvent OnRemove;
  MessageEvent OnUpdate;
  void _OnUpdate() { OnUpdate.Raise(shared_from_this()); }
  void _OnRemove() { OnRemove.Raise(shared_from_this()); }

  // The member who sent it, looked up on every read; a placeholder once it has left.
  MemberPtr FromUser() const;
  Velmo::Data::FlexData::Ptr Avatar() const { return FromUser()->Avatar; }
  // Copies every pushed field except the id, the subscribers and the placeholder.
  void CopyFrom(const MessageInClan& pushed);

  // "Clan.ActionMessage": the callback gets "Data"."Result" as a tree, none when absent.
  void Action(const std::string& actionName, Velmo::Data::FlexData::Ptr data,
              std::function<void(Velmo::Data::FlexData::Ptr)> callback) const;
  // "Clan.RemoveMessage" {"Id"}: onDone on any reply; the message goes with the server's push.
  void Remove(std::function<void()> onDone = {}, engine::Object* caller = nullptr) const;
  void Report(const std::string& reason, std::function<void()> onDone = {}, engine::Object* caller = nullptr) const;

  static MessagePtr Parse(const nlohmann::json& obj);

 private:
  mutable MemberPtr placeholder_;
};

struct VelmoServer::Clan::CreateClassResult {
  enum class Status { CreatedSuccessful = 0, AlreadyInClan = 1, Error = 2 };
  Status status = Status::Error;
  std::string ClanId;
  static CreateClassResult Parse(const nlohmann::json& data);
};

struct VelmoServer::Clan::SearchResult {
  enum class Status { Successful = 0, Error = 1 };
  struct Row {
    std::string ClanId;
    std::string ClanName;
    std::string UniqueId;
    Velmo::Data::FlexData::Ptr AvatarFlexData = Velmo::Data::FlexData::New();
    Velmo::Data::FlexData::Ptr ProfileFlexData = Velmo::Data::FlexData::New();
    int32_t Members = 0;
    int32_t ClanCapacity = 0;
    double MinClanResourceValue = 0;  // read as whole numbers
    double TotalResourceValue = 0;
    int32_t ClanType = 0;
    static Row Parse(const nlohmann::json& obj);
  };
  Status status = Status::Error;
  std::vector<Row> Items;
  static SearchResult Parse(const nlohmann::json& data);
};

struct VelmoServer::Clan::DetailsResult {
  enum class Status { Successful = 0, NotFoundClan = 1, Error = 2 };
  struct BlockUser {
    std::string AccountId;
    std::string Nickname;
    std::string UniqueId;
    Velmo::Data::FlexData::Ptr Avatar = Velmo::Data::FlexData::New();
    bool IsOnline = false;
    bool InGame = false;
    nlohmann::json Resources;  // null when absent
    float GetResource(const std::string& name, float fallback) const;
  };
  struct User : BlockUser {
    std::shared_ptr<VelmoServer::ClanInfo> ClanInfo;
    AccessMode Access = AccessMode::User;
  };
  Status status = Status::Error;
  std::string ClanId;
  std::string ClanName;
  std::string UniqueId;
  Velmo::Data::FlexData::Ptr AvatarFlexData = Velmo::Data::FlexData::New();
  Velmo::Data::FlexData::Ptr ProfileFlexData = Velmo::Data::FlexData::New();
  int32_t Members = 0;
  int32_t ClanCapacity = 0;
  int32_t ClanType = 0;
  double MinClanResourceValue = 0;
  double TotalResourceValue = 0;
  std::vector<User> Users;
  std::vector<BlockUser> BlockUsers;

  // "Report.Clan" {"ClanId", "Reason"}; onDone on any reply.
  void Report(const std::string& reason, std::function<void()> onDone = {}, engine::Object* caller = nullptr) const;
  static DetailsResult Parse(const nlohmann::json& data);
};

struct VelmoServer::Clan::JoinResult {
  enum class Status {
    Successful = 0,
    NotAllow = 1,
    Error = 2,
    AlreadyInClan = 3,
    ClanIsFull = 4,
    ClanIsClosed = 5,
    NotFoundClan = 6
  };
  Status status = Status::Error;
  static JoinResult Parse(const nlohmann::json& data);
};

struct VelmoServer::Clan::LeftResult {
  enum class Status { Successful = 0, NoClan = 1, Error = 2 };
  Status status = Status::Error;
  static LeftResult Parse(const nlohmann::json& data);
};

struct VelmoServer::Clan::RemoveResult {
  enum class Status { Successful = 0, NoPermission = 1, Error = 2 };
  Status status = Status::Error;
  static RemoveResult Parse(const nlohmann::json& data);
};

struct VelmoServer::Clan::ChangeSettingResult {
  enum class Status { Successful = 0, NotFoundClan = 1, Error = 2, NoPermission = 3 };
  Status status = Status::Error;
  static ChangeSettingResult Parse(const nlohmann::json& data);
};

struct VelmoServer::Clan::AddOrRemoveBlockListResult {
  enum class Status { Successful = 0, NoPermission = 1, Error = 2 };
  Status status = Status::Error;
  static AddOrRemoveBlockListResult Parse(const nlohmann::json& data);
};

struct VelmoServer::Clan::ChangeAccessResult {
  enum class Status { Successful = 0, NoPermission = 1, NotFoundUser = 2, NotFoundClan = 3, Error = 4 };
  Status status = Status::Error;
  static ChangeAccessResult Parse(const nlohmann::json& data);
};

struct VelmoServer::Clan::RequestMatchResult {
  bool Success = false;
  std::string Error;
  static RequestMatchResult Parse(const nlohmann::json& data);
};

}  // namespace backend
