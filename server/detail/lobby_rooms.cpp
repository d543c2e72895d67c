/*
 * Keeps one room per match name and pushes each entry, exit and chat line to its members. rooms_
 * and roomOf_ change together: an account is in at most one room, and a room goes when its last
 * member does. push_ runs while the members are being walked, so it must not call back into Join
 * or Leave.
 */
#include "server/detail/lobby_rooms.h"

#include <algorithm>

namespace korvask::server {

using nlohmann::json;

json LobbyRooms::Describe(const Room& room) const {
  json members = json::array();
  for (const auto& [id, m] : room.members) members.push_back(m);
  return {{"Id", room.id}, {"UniqueId", room.uniqueId}, {"MatchName", room.matchName}, {"Members", members}};
}

void LobbyRooms::Join(const std::string& matchName, const std::string& accountId, json member) {
  // Takes the account out of its old room first; it hears no "Lobby.UnSet", since a new
  // "Lobby.Set" follows below.
  Leave(accountId, false);
  auto [it, fresh] = rooms_.try_emplace(matchName);
  Room& room = it->second;
  if (fresh) {
    room.id = "L" + std::to_string(next_);
    room.uniqueId = "lobby-" + std::to_string(next_++);
    room.matchName = matchName;
  }
  member["AccountId"] = accountId;
  // Sent before the newcomer is added, so it does not hear of its own entry; its "Lobby.Set" then
  // lists everyone, itself included.
  for (const auto& [id, m] : room.members)
    push_(id, {{"type", "Lobby"}, {"Data", {{"Type", "OnEnterMember"}, {"Member", member}}}});
  room.members.emplace_back(accountId, std::move(member));
  roomOf_[accountId] = matchName;
  push_(accountId, {{"type", "Lobby.Set"}, {"Data", Describe(room)}});
}

void LobbyRooms::Leave(const std::string& accountId, bool tell) {
  const auto at = roomOf_.find(accountId);
  if (at == roomOf_.end()) return;
  const auto it = rooms_.find(at->second);
  roomOf_.erase(at);
  if (it == rooms_.end()) return;
  Room& room = it->second;
  std::erase_if(room.members, [&](const auto& m) { return m.first == accountId; });
  if (tell) push_(accountId, {{"type", "Lobby.UnSet"}});
  for (const auto& [id, m] : room.members)
    push_(id, {{"type", "Lobby"}, {"Data", {{"Type", "OnExitMember"}, {"AccountId", accountId}}}});
  if (room.members.empty()) rooms_.erase(it);
}

void LobbyRooms::Message(const std::string& accountId, const std::string& text) {
  const auto at = roomOf_.find(accountId);
  if (at == roomOf_.end()) return;
  const auto it = rooms_.find(at->second);
  if (it == rooms_.end()) return;
  std::string line = text.substr(0, kMaxMessageBytes);
  // Cut on a character boundary: drop a partial UTF-8 sequence at the end.
  if (line.size() < text.size()) {
    // With 511 ASCII bytes and then a two-byte character, the cut leaves just the lead byte, and
    // the line shrinks to 511 bytes. A broken sequence would make json's dump() throw by default.
    size_t end = line.size();
    while (end > 0 && (static_cast<unsigned char>(line[end - 1]) & 0xC0) == 0x80) --end;
    if (end > 0 && (static_cast<unsigned char>(line[end - 1]) & 0x80)) line.resize(end - 1);
  }
  const json message = {{"type", "Lobby"},
                        {"Data", {{"Type", "Message"}, {"AccountId", accountId}, {"Message", line}}}};
  for (const auto& [id, m] : it->second.members) push_(id, message);
}

}  // namespace korvask::server
