/*
 * Keeps the joined chat rooms and translates between them and the server's JSON. Join turns a
 * reply into a room and registers it, RoutePacket finds that room by id for each push, and
 * _InternalPacket updates it and raises its events. Leave takes it out of the registry once the
 * server agrees. Sending only makes a request: the room's message list grows from the join history
 * and from pushes, not from the send call.
 */
#include "social/velmo_server_chat_room.h"

#include <stdexcept>

#include "core/time_span_text.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "social/detail/json_read.h"

namespace backend {

using nlohmann::json;
using nlohmann::ordered_json;
using social::detail::Find;
using social::detail::Text;
using ChatRoom = VelmoServer::ChatRoom;

namespace {

struct ChatRoomRegistry {
  std::vector<ChatRoom::Ptr> rooms;
};

// Absent or unreadable text gives a zero span, so a bad time does not reject the message or room
// around it.
Velmo::Core::TimeSpan SpanOf(const json& obj, const char* key) {
  return Velmo::Core::TryParseTimeSpan(Text(obj, key)).value_or(Velmo::Core::TimeSpan());
}

// Status 0 is success; anything else an error holding "Error".
template <class T>
ChatRoom::Result<T> Outcome(const json& result, T item) {
  // A reply without "Status" reads as -1 and so is an error: {} gives "NoStatus", and {"Status":
  // 3, "Error": "Full"} gives "Full".
  if (social::detail::Int(result, "Status", -1) != 0)
    return ChatRoom::Result<T>::Error(Text(result, "Error", "NoStatus"));
  return ChatRoom::Result<T>::Successful(std::move(item));
}

// An empty callback stays empty instead of being wrapped, as calling an empty std::function would
// throw.
VelmoServer::ResponseCallback BoolReply(std::function<void(const ChatRoom::Result<bool>&)> callback) {
  if (!callback) return {};
  return [callback = std::move(callback)](const VelmoServer::ResponseClass& r) { callback(Outcome(r.result, true)); };
}

}  // namespace

std::vector<ChatRoom::Ptr>& VelmoServerHelper::chatRooms() { return engine::State<ChatRoomRegistry>().rooms; }

bool VelmoServerHelper::RoutePacket(const std::string& roomId, const std::string& dataType, const json& data) {
  for (const auto& room : chatRooms())
    if (room->Id() == roomId) {
      // Erasing from or adding to the registry can invalidate the loop's reference and free the
      // room while its handler runs. The copy prevents that, and returning right afterwards means
      // the loop never goes on over a changed vector.
      const ChatRoom::Ptr keep = room;  // a handler may leave or rejoin
      keep->_InternalPacket(dataType, data);
      return true;
    }
  engine::Log::Warning("Chat room push for \"" + roomId + "\", which is not joined: ignored");
  return false;
}

float ChatRoom::User::GetResource(const std::string& name, float fallback) const {
  return social::detail::Resource(Resource, name, fallback);
}

ChatRoom::User ChatRoom::User::Parse(const json& obj) {
  User u;
  u.AccountId = Text(obj, "accountId");
  u.Nickname = Text(obj, "nickname");
  u.Avatar = Text(obj, "avatar");
  if (const json* r = Find(obj, "resources"); r && r->is_object()) u.Resource = *r;
  return u;
}

ChatRoom::MessagePtr ChatRoom::Message::Parse(const json& obj, const Ptr& room) {
  auto m = std::make_shared<Message>();
  // Message holds its room weakly, because the room owns its messages and a strong link back would
  // keep both alive for ever.
  m->Room = room;
  m->Id = Text(obj, "id");
  // Two shapes are accepted: a nested "user" object, whose account is under "id", or flat
  // "accountId" and "nickname" fields, which bring no avatar or resources.
  if (const json* user = Find(obj, "user"); user && user->is_object()) {
    m->User.AccountId = Text(*user, "id");
    m->User.Nickname = Text(*user, "nickname");
    m->User.Avatar = Text(*user, "avatar");
    if (const json* r = Find(*user, "resources"); r && r->is_object()) m->User.Resource = *r;
  } else {
    m->User.AccountId = Text(obj, "accountId");
    m->User.Nickname = Text(obj, "nickname");
  }
  m->Type = Text(obj, "type");
  m->Body = Text(obj, "body");
  m->TimeSpan = SpanOf(obj, "timeSpan");
  return m;
}

void ChatRoom::Message::Report(const std::string& reason, std::function<void()> onDone, engine::Object* caller) const {
  // The room may already be gone; the report is then sent with an empty RoomId. onDone runs on the
  // reply without a look at its status.
  const auto room = Room.lock();
  ordered_json input;
  input["RoomId"] = room ? room->Id() : "";
  input["Id"] = Id;
  input["Reason"] = reason;
  VelmoServer::Request(
      "Report.ChatRoom.Message", std::move(input),
      [onDone = std::move(onDone)](const ResponseClass&) {
        if (onDone) onDone();
      },
      caller);
}

ChatRoom::Ptr ChatRoom::Parse(const json& obj) {
  // Created as a shared pointer first, since each parsed message needs one to link back to its
  // room.
  auto room = std::make_shared<ChatRoom>();
  room->id_ = Text(obj, "Id");
  room->timeSpan_ = SpanOf(obj, "TimeSpan");
  for (const auto& m : social::detail::Array(obj, "Messages")) room->messages.push_back(Message::Parse(m, room));
  return room;
}

void ChatRoom::Join(const std::string& roomId, std::function<void(const Result<Ptr>&)> callback,
                    engine::Object* caller) {
  ResponseCallback onReply;
  if (callback)
    onReply = [callback = std::move(callback)](const ResponseClass& r) {
      if (social::detail::Int(r.result, "Status", -1) != 0) {
        callback(Result<Ptr>::Error(Text(r.result, "Error", "NoStatus")));
        return;
      }
      const json* item = Find(r.result, "Item");
      // A success without a room object throws before the registry is changed, and the callback is
      // not called.
      if (!item || !item->is_object()) throw std::invalid_argument("the join reply has no room");
      const Ptr room = Parse(*item);
      auto& rooms = VelmoServerHelper::chatRooms();
      // Keeps one room per id, so RoutePacket, which stops at the first match, reaches the newest.
      // An older object for the same id gets no more pushes, and its subscribers are not carried
      // over.
      std::erase_if(rooms, [&](const Ptr& other) { return other->Id() == room->Id(); });
      rooms.push_back(room);
      callback(Result<Ptr>::Successful(room));
    };
  VelmoServer::Request("ChatRoom.Join", ordered_json{{"RoomId", roomId}}, std::move(onReply), caller);
}

void ChatRoom::Leave(std::function<void(const Result<bool>&)> callback, engine::Object* caller) {
  VelmoServer::Request(
      "ChatRoom.Leave", ordered_json{{"RoomId", id_}},
      [id = id_, callback = std::move(callback)](const ResponseClass& r) {
        const auto outcome = Outcome(r.result, true);
        if (outcome.Success)
          std::erase_if(VelmoServerHelper::chatRooms(), [&](const Ptr& room) { return room->Id() == id; });
        if (callback) callback(outcome);
      },
      caller);
}

void ChatRoom::SendMessage(const std::string& body, std::function<void(const Result<bool>&)> callback,
                           engine::Object* caller) {
  SendMessage("", body, std::move(callback), caller);
}

void ChatRoom::SendMessage(const std::string& type, const std::string& body,
                           std::function<void(const Result<bool>&)> callback, engine::Object* caller) {
  ordered_json input;
  input["RoomId"] = id_;
  input["Type"] = type;
  input["Body"] = body;
  VelmoServer::Request("ChatRoom.SendMessage", std::move(input), BoolReply(std::move(callback)), caller);
}

void ChatRoom::SendIsTyping(std::function<void(const Result<bool>&)> callback, engine::Object* caller) {
  VelmoServer::Request("ChatRoom.SendIsTyping", ordered_json{{"RoomId", id_}}, BoolReply(std::move(callback)), caller);
}

void ChatRoom::_InternalPacket(const std::string& dataType, const json& data) {
  // Keeps the room alive through its own events. This needs a room owned by a shared pointer, as
  // Parse makes them.
  const Ptr self = shared_from_this();
  if (dataType == "sendMessage") {
    const json* message = Find(data, "message");
    if (!message || !message->is_object()) {
      engine::Log::Warning("Chat room push \"sendMessage\" without a message: ignored");
      return;
    }
    // The repeat check covers only messages still held, and one without an id skips it, so two
    // such lines are both kept.
    auto m = Message::Parse(*message, self);
    // A message that came before (a repeated push) is shown once.
    if (!m->Id.empty())
      for (const auto& held : messages)
        if (held->Id == m->Id) return;
    messages.push_back(m);
    // At the limit the oldest line gives way to the new one. This happens before the event, so
    // subscribers see the list already trimmed and with the new line last.
    if (messages.size() > kMaxMessages) messages.erase(messages.begin());
    if (OnNewMessage.HasSubscribers()) OnNewMessage.Raise(self, m);
  } else if (dataType == "isTyping") {
    const User u = User::Parse(data);
    if (OnIsTyping.HasSubscribers()) OnIsTyping.Raise(self, u.AccountId, u.Nickname);
  } else if (dataType == "changeOnlineUsers") {
    if (!Find(data, "value")) {
      engine::Log::Warning("Chat room push \"changeOnlineUsers\" without a value: ignored");
      return;
    }
    // The present count is handed over as the fallback value. The event is raised even when the
    // number stays the same.
    onlines_ = social::detail::Int(data, "value", onlines_);
    if (OnChangeOnlines.HasSubscribers()) OnChangeOnlines.Raise(self);
  } else {
    engine::Log::Warning("Chat room push of unknown type \"" + dataType + "\": ignored");
  }
}

}  // namespace backend
