#pragma once
// VelmoServer::ChatRoom: one joined chat room (its recent messages, how many are online in it)
// and VelmoServerHelper, the registry of joined rooms through which the backend client's
// dispatcher routes a room's "chatRoom.internal" pushes. A join registers the new room object in
// place of any with its id, a leave takes it out, and every login content empties the registry.
// Sending adds nothing locally: a line shows when the room pushes it back. Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/static_event.h"
#include "backend/velmo_server.h"
#include "core/date_time.h"
#include "core/func_result.h"

namespace backend {

class VelmoServer::ChatRoom : public std::enable_shared_from_this<ChatRoom> {
 public:
  using Ptr = std::shared_ptr<ChatRoom>;
  // A room keeps at most this many pushed messages (a longer history given at join stays).
  static constexpr size_t kMaxMessages = 100;

  struct User {
    std::string AccountId;
    std::string Avatar;
    std::string Nickname;
    nlohmann::json Resource;  // null when absent
    bool IsOwner() const { return AccountId == VelmoServer::AccountId(); }
    float GetResource(const std::string& name, float fallback) const;
    // {"accountId", "nickname", "avatar", "resources"}
    static User Parse(const nlohmann::json& obj);
  };

  class Message {
   public:
    std::weak_ptr<ChatRoom> Room;
    std::string Id;
    ChatRoom::User User;
    std::string Type;
    std::string Body;
    Velmo::Core::TimeSpan TimeSpan;
    // "Report.ChatRoom.Message" {"RoomId", "Id", "Reason"}; onDone on any reply.
    void Report(const std::string& reason, std::function<void()> onDone = {}, engine::Object* caller = nullptr) const;
    // The sender from "user" {"id", "nickname", "avatar", "resources"} when present, else from
    // the message's own "accountId" and "nickname".
    static std::shared_ptr<Message> Parse(const nlohmann::json& obj, const Ptr& room);
  };
  using MessagePtr = std::shared_ptr<Message>;

  template <class T>
  using Result = Velmo::Core::FuncResult<T>;

  const std::string& Id() const { return id_; }
  int32_t Onlines() const { return onlines_; }
  Velmo::Core::TimeSpan TimeSpan() const { return timeSpan_; }
  std::vector<MessagePtr> messages;  // oldest first

  StaticEvent<const Ptr&, const MessagePtr&> OnNewMessage;
  StaticEvent<const Ptr&, const std::string&, const std::string&> OnIsTyping;
  StaticEvent<const Ptr&> OnChangeOnlines;

  // "ChatRoom.Join" {"RoomId"}: on success the reply's "Item" becomes the registered room.
  // Without a callback the reply is dropped and nothing is registered.
  static void Join(const std::string& roomId, std::function<void(const Result<Ptr>&)> callback,
                   engine::Object* caller = nullptr);
  void Leave(std::function<void(const Result<bool>&)> callback = {}, engine::Object* caller = nullptr);
  void SendMessage(const std::string& body, std::function<void(const Result<bool>&)> callback = {},
                   engine::Object* caller = nullptr);
  void SendMessage(const std::string& type, const std::string& body, std::function<void(const Result<bool>&)> callback,
                   engine::Object* caller = nullptr);
  void SendIsTyping(std::function<void(const Result<bool>&)> callback = {}, engine::Object* caller = nullptr);

  // A push for this room: "sendMessage", "isTyping", "changeOnlineUsers"; others are ignored.
  void _InternalPacket(const std::string& dataType, const nlohmann::json& data);

  // {"Id", "TimeSpan", "Messages"}
  static Ptr Parse(const nlohmann::json& obj);

 private:
  std::string id_;
  int32_t onlines_ = 0;
  Velmo::Core::TimeSpan timeSpan_;
};

struct VelmoServerHelper {
  static std::vector<VelmoServer::ChatRoom::Ptr>& chatRooms();
  // Hands the push to the first registered room with that id; false when none is.
  static bool RoutePacket(const std::string& roomId, const std::string& dataType, const nlohmann::json& data);
};

}  // namespace backend
