/*
 * Keeps chat rooms in memory and relays lines, typing notices and listener counts to the sessions
 * in them. Join checks permission and adds the session; Leave, Send and Typing then go through
 * Joined, which finds the room only for a session already in it. Messages leave through Broadcast,
 * which calls the push callback. Forget and Expel remove listeners from outside, by session or by
 * account.
 */
#include "server/detail/chat_rooms.h"

#include <algorithm>

#include "server/detail/json_text.h"

namespace korvask::server {

using nlohmann::json;
using detail::Characters;
using detail::Text;

namespace {

json Failure(const std::string& error) { return {{"Status", 1}, {"Error", error}}; }

}  // namespace

ChatRooms::ChatRooms(ChatRoomOptions options, MayJoin mayJoin, Push push)
    : options_(options), mayJoin_(std::move(mayJoin)), push_(std::move(push)) {}

void ChatRooms::Broadcast(const std::string& roomId, Room& room, const std::string& dataType, const json& data,
                          const ClientSession* except) {
  const json message = {{"type", "chatRoom.internal"}, {"roomId", roomId}, {"dataType", dataType}, {"data", data}};
  // The iterator is advanced by hand because ended sessions are erased during the walk. push_ must
  // not remove listeners of this room while the walk is under way.
  for (auto it = room.listeners.begin(); it != room.listeners.end();) {
    const auto session = it->second.session.lock();
    if (!session) {
      it = room.listeners.erase(it);
      continue;
    }
    if (it->first != except) push_(session, message);
    ++it;
  }
}

void ChatRooms::Counted(const std::string& roomId, Room& room) {
  Broadcast(roomId, room, "changeOnlineUsers", {{"value", room.listeners.size()}});
}

json ChatRooms::Join(const Session& session, const std::string& accountId, const json& input) {
  const std::string roomId = Text(input, "RoomId");
  if (roomId.empty() || roomId.size() > 64) return Failure("NotFoundRoom");
  if (!mayJoin_(accountId, roomId)) return Failure("NotAllowed");
  // Comes after the permission check, since this creates the room on first use.
  Room& room = rooms_[roomId];
  // Keyed by session, so joining twice replaces the entry and does not raise the count, while two
  // sessions of one account count as two.
  room.listeners[session.get()] = Listener{session, accountId};
  json messages = json::array();
  for (const auto& m : room.messages) messages.push_back(m);
  Counted(roomId, room);
  return {{"Status", 0}, {"Item", {{"Id", roomId}, {"TimeSpan", "00:00:00"}, {"Messages", messages}}}};
}

ChatRooms::Room* ChatRooms::Joined(const Session& session, const json& input, std::string* roomId) {
  *roomId = Text(input, "RoomId");
  const auto it = rooms_.find(*roomId);
  // find does not create a room for an unknown id. The returned pointer stays valid because no
  // method here erases rooms.
  if (it == rooms_.end() || !it->second.listeners.count(session.get())) return nullptr;
  return &it->second;
}

json ChatRooms::Leave(const Session& session, const json& input) {
  std::string roomId;
  Room* room = Joined(session, input, &roomId);
  if (!room) return Failure("NotJoined");
  room->listeners.erase(session.get());
  Counted(roomId, *room);
  return {{"Status", 0}};
}

json ChatRooms::Send(const Session& session, const std::string& accountId, const json& user, const json& input) {
  std::string roomId;
  Room* room = Joined(session, input, &roomId);
  if (!room) return Failure("NotJoined");
  const std::string body = Text(input, "Body"), type = Text(input, "Type");
  if (body.empty()) return Failure("EmptyMessage");
  if (Characters(body) > options_.maxBodyLength)
    return Failure("MessageTooLong: at most " + std::to_string(options_.maxBodyLength) + " characters");
  if (Characters(type) > 32) return Failure("BadType");
  // A sliding window per account, shared by its rooms and sessions. With the defaults, ten lines
  // sent at 0 s use up the burst, and the next is accepted once 10 s have passed. Lines refused
  // above or here are not recorded.
  const auto now = std::chrono::steady_clock::now();
  auto& recent = recent_[accountId];
  while (!recent.empty() && now - recent.front() >= options_.period) recent.pop_front();
  if (recent.size() >= static_cast<size_t>(options_.burst)) return Failure("TooManyMessages");
  recent.push_back(now);
  const json message = {{"id", "R" + std::to_string(nextId_++)}, {"user", user}, {"type", type}, {"body", body}};
  room->messages.push_back(message);
  while (room->messages.size() > options_.keptMessages) room->messages.pop_front();
  Broadcast(roomId, *room, "sendMessage", {{"message", message}});
  return {{"Status", 0}};
}

json ChatRooms::Typing(const Session& session, const json& user, const json& input) {
  std::string roomId;
  Room* room = Joined(session, input, &roomId);
  if (!room) return Failure("NotJoined");
  // Only the typing session is left out; the account's other sessions in the room still get the
  // notice.
  Broadcast(roomId, *room, "isTyping",
            {{"accountId", user.value("id", "")},
             {"nickname", user.value("nickname", "")},
             {"avatar", user.value("avatar", "")},
             {"resources", user.value("resources", json::object())}},
            session.get());
  return {{"Status", 0}};
}

void ChatRooms::Forget(const Session& session) {
  for (auto& [id, room] : rooms_)
    if (room.listeners.erase(session.get())) Counted(id, room);
}

void ChatRooms::Expel(const std::string& accountId, const std::string& roomId) {
  const auto it = rooms_.find(roomId);
  if (it == rooms_.end()) return;
  const size_t before = it->second.listeners.size();
  std::erase_if(it->second.listeners, [&](const auto& entry) { return entry.second.accountId == accountId; });
  // Announces a new count only if a session was really removed.
  if (it->second.listeners.size() != before) Counted(roomId, it->second);
}

size_t ChatRooms::Listeners(const std::string& roomId) const {
  const auto it = rooms_.find(roomId);
  return it == rooms_.end() ? 0 : it->second.listeners.size();
}

}  // namespace korvask::server
