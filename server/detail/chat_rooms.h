#pragma once
// The local backend's chat rooms: "global" for everyone and one per club (its id the club's) for
// the club's members. A joined client gets the room's recent lines, each later line pushed as a
// "chatRoom.internal" message (to the sender too), typing notices and the count of clients in
// the room. Lines are kept in memory only, the latest `keptMessages` per room. Membership is per
// client session and ends with it. Not thread-safe: used on the backend's io thread.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "server/client_session.h"

namespace korvask::server {

struct ChatRoomOptions {
  size_t maxBodyLength = 300;  // characters of one line
  size_t keptMessages = 100;
  int32_t burst = 10;  // lines one account may send within one period
  std::chrono::milliseconds period{10000};
};

class ChatRooms {
 public:
  using Session = std::shared_ptr<ClientSession>;
  // Whether the account may be in the room ("global": anyone; a club's room: its members).
  using MayJoin = std::function<bool(const std::string& accountId, const std::string& roomId)>;
  using Push = std::function<void(const Session&, const nlohmann::json& message)>;

  ChatRooms(ChatRoomOptions options, MayJoin mayJoin, Push push);

  // Each returns the request's result: {"Status": 0, ...} or {"Status": 1, "Error"}. `user` is
  // the sender as lines show it: {"id", "nickname", "avatar", "resources"}.
  nlohmann::json Join(const Session& session, const std::string& accountId, const nlohmann::json& input);
  nlohmann::json Leave(const Session& session, const nlohmann::json& input);
  nlohmann::json Send(const Session& session, const std::string& accountId, const nlohmann::json& user,
                      const nlohmann::json& input);
  nlohmann::json Typing(const Session& session, const nlohmann::json& user, const nlohmann::json& input);
  // The session ended: it leaves every room.
  void Forget(const Session& session);
  // The account may no longer be in the room (it left the club): its sessions leave it.
  void Expel(const std::string& accountId, const std::string& roomId);
  size_t Listeners(const std::string& roomId) const;

 private:
  struct Listener {
    std::weak_ptr<ClientSession> session;
    std::string accountId;
  };
  struct Room {
    std::deque<nlohmann::json> messages;
    std::map<const ClientSession*, Listener> listeners;
  };
  void Broadcast(const std::string& roomId, Room& room, const std::string& dataType, const nlohmann::json& data,
                 const ClientSession* except = nullptr);
  void Counted(const std::string& roomId, Room& room);
  Room* Joined(const Session& session, const nlohmann::json& input, std::string* roomId);

  ChatRoomOptions options_;
  MayJoin mayJoin_;
  Push push_;
  std::map<std::string, Room> rooms_;
  std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> recent_;  // by account
  uint64_t nextId_ = 1;
};

}  // namespace korvask::server
