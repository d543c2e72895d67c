#pragma once
// VelmoServer::Friends: the player's friends as the backend client keeps them: the friend list,
// the friends' game requests received and the count of pending friend requests, filled by each
// login's content and kept current by the "Friends" pushes; the friends requests (search,
// friend requests, removal, game requests) hand their records to the caller and change no state,
// except that cancelling or rejecting a game request drops it from the list before it is sent.
// Records read every key before anything changes; a damaged push is ignored with a warning.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/static_event.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_account.h"
#include "backend/velmo_server_lobby.h"
#include "core/flex_data.h"
#include "social/velmo_server_clan.h"

namespace backend {

struct VelmoServer::Friends {
  class Friend {
   public:
    std::shared_ptr<AccountInfo> Info;
    std::shared_ptr<VelmoServer::ClanInfo> ClanInfo;
    // The friend's account id ("" without Info).
    std::string AccountId() const { return Info ? Info->AccountId : ""; }
    // {"Info", "ClanInfo"}: each read only when it has content.
    static std::shared_ptr<Friend> Parse(const nlohmann::json& obj);
  };
  class GameRequest {
   public:
    std::string RequestId;
    std::string FromAccountId;
    std::string FromNickname;
    std::shared_ptr<VelmoServer::Lobby> Lobby;
    // {"FromAccountId", "FromNickname", "RequestId", "Lobby"}
    static std::shared_ptr<GameRequest> Parse(const nlohmann::json& obj);
  };
  struct Result {
    enum class Status { Successful = 0, Error = 1 };
    Status status = Status::Error;
    std::string ErrorCode;
    static Result Parse(const nlohmann::json& data);
  };
  struct SearchResult {
    enum class Status { Successful = 0, Error = 1 };
    struct Row {
      FriendState State = FriendState::NotRelate;
      std::shared_ptr<AccountInfo> Info;
      std::shared_ptr<VelmoServer::ClanInfo> ClanInfo;
      // "State" as a state's name or number; NotRelate when missing or unreadable.
      static Row Parse(const nlohmann::json& obj);
    };
    Status status = Status::Error;
    std::vector<Row> Items;
    static SearchResult Parse(const nlohmann::json& data);
  };

  using FriendPtr = std::shared_ptr<Friend>;
  using RequestPtr = std::shared_ptr<GameRequest>;
  using FriendEvent = StaticEvent<const FriendPtr&>;
  using RequestEvent = StaticEvent<const RequestPtr&>;
  using RejectEvent = StaticEvent<const RequestPtr&, const FriendPtr&>;

  // --- state ---
  static std::vector<FriendPtr>& Members();
  static std::vector<RequestPtr>& InboxGameRequests();
  static int32_t& InBoxFriendRequestCount();

  // --- events (raised only when subscribed) ---
  static FriendEvent& OnRemoveFriend();
  static FriendEvent& OnAddFriend();
  static FriendEvent& OnUpdateFriend();
  static FriendEvent& OnFriendRequest();
  static FriendEvent& OnOnlineFriend();
  static FriendEvent& OnOfflineFriend();
  static RequestEvent& OnGameRequest();
  static RequestEvent& OnCancellGameRequest();
  static RejectEvent& OnRejectGameRequest();
  static RequestEvent& OnGameSessionStart();

  // --- entry points of the backend client ---
  // The content's "FriendMembers", "InboxGameRequests" and "InBoxFriendRequestCount", each
  // replacing its state when present.
  static void FillFromContent(const nlohmann::json& content);
  // A "Friends" push: (packet type, packet data).
  static void OnRecivedRawPacket(const std::string& type, const nlohmann::json& data);

  // --- requests (the callback, when given, gets the record read from the reply's "Data") ---
  using ResultCallback = std::function<void(const Result&)>;
  using SearchCallback = std::function<void(const SearchResult&)>;
  static void Search(const std::string& searchText, SearchCallback onResult = {}, int32_t page = 1,
                     int32_t perPage = 20, engine::Object* caller = nullptr);
  static void CreateGameRequest(const std::string& accountId, const std::string& matchName,
                                Velmo::Data::FlexData::Ptr inputFlexData, ResultCallback onResult = {},
                                engine::Object* caller = nullptr);
  static void CreateGameRequest(const std::vector<std::string>& accountIds, const std::string& matchName,
                                Velmo::Data::FlexData::Ptr inputFlexData, ResultCallback onResult = {},
                                engine::Object* caller = nullptr);
  static void CencellGameRequest(const std::string& requestId, ResultCallback onResult = {},
                                 engine::Object* caller = nullptr);
  static void RejectGameRequest(const std::string& requestId, ResultCallback onResult = {},
                                engine::Object* caller = nullptr);
  static void AcceptGameRequest(const std::string& requestId, Velmo::Data::FlexData::Ptr inputFlexData,
                                ResultCallback onResult = {}, engine::Object* caller = nullptr);
  static void SendFriendRequest(const std::string& accountId, ResultCallback onResult = {},
                                engine::Object* caller = nullptr);
  static void CancellFriendRequest(const std::string& accountId, ResultCallback onResult = {},
                                   engine::Object* caller = nullptr);
  static void AcceptFriendRequest(const std::string& accountId, ResultCallback onResult = {},
                                  engine::Object* caller = nullptr);
  static void RejectFriendRequest(const std::string& accountId, ResultCallback onResult = {},
                                  engine::Object* caller = nullptr);
  static void RemoveFriend(const std::string& accountId, ResultCallback onResult = {},
                           engine::Object* caller = nullptr);
  static void GetInBoxFriendRequests(SearchCallback onResult = {}, int32_t page = 1, int32_t perPage = 20,
                                     engine::Object* caller = nullptr);
};

}  // namespace backend
