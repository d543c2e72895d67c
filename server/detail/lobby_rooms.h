#pragma once
// The local backend's lobbies: while players wait under a match name they share a room. A player
// who joins gets "Lobby.Set" with everyone waiting; the others hear "OnEnterMember"; a player
// who is matched, cancels or goes gets "Lobby.UnSet" and the others "OnExitMember"; a member's
// chat line ("Lobby" {"Data": {"Type": "Message", "Message"}}) reaches every member. Not
// thread-safe: used on the backend's io thread.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvask::server {

class LobbyRooms {
 public:
  using Push = std::function<void(const std::string& accountId, const nlohmann::json& message)>;
  explicit LobbyRooms(Push push) : push_(std::move(push)) {}

  // The member as lobbies list it: the account summary keys and "FlexData" (its input).
  void Join(const std::string& matchName, const std::string& accountId, nlohmann::json member);
  // `tell`: the leaver hears "Lobby.UnSet" (not when its connection is gone).
  void Leave(const std::string& accountId, bool tell = true);
  // Longer lines are cut; an account in no room is ignored.
  void Message(const std::string& accountId, const std::string& text);
  static constexpr size_t kMaxMessageBytes = 512;

  bool InRoom(const std::string& accountId) const { return roomOf_.count(accountId) != 0; }

 private:
  struct Room {
    std::string id, uniqueId, matchName;
    std::vector<std::pair<std::string, nlohmann::json>> members;  // in order of entry
  };
  nlohmann::json Describe(const Room& room) const;

  Push push_;
  std::map<std::string, Room> rooms_;          // by match name
  std::map<std::string, std::string> roomOf_;  // account id -> match name
  uint64_t next_ = 1;
};

}  // namespace korvask::server
