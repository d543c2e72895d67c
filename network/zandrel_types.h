#pragma once
// Records and enumerations shared by the game network facade, the screens and the older
// server link.
#include <string>

#include <nlohmann/json.hpp>

namespace Zandrel {

// The facade's disconnect reason, shown by the login page.
enum class DisconnectReason {
  ServerMaintenance = 0,
  Kick = 1,
  LowConnection = 2,
  ForceUpdate = 3,
  Error = 4,
  None = 5,
  NotFoundServer = 6,
  InternetSource = 7,
  Minimize = 8,
  OtherDevice = 9,
  ServerError = 10,
  RestoreAccount = 11,
};
// The value's name ("LowConnection"); a number outside the enumeration gives its decimal text.
std::string ToString(DisconnectReason reason);

enum class GameNetoworkStatus { Disconnected = 0, Connected = 1, ConnectedWaitForData = 2, Connecting = 3 };
std::string ToString(GameNetoworkStatus status);

enum class MatchType { Leauge = 0, Duel = 1, MatchRequest = 2 };
enum class PlayerType { Human = 0, Bot = 1 };
enum class ClubErrors { None = 0, YouAreJoinInClub = 1, YouDontHavePermision = 2, NotResponse = 3, Dublicated = 4 };

// Passed with the login event.
struct LoginData {
  std::string loginToken;
  bool isFirstLogin = false;
};

// One global chat message.
struct ChatMessage {
  std::string accountId;
  std::string nickName;
  std::string data;
};

// One published profile object (a player's cars are objects tagged "CAR").
struct PublicObject {
  PublicObject(std::string tag, std::string name, nlohmann::json data);
  std::string tag;
  std::string name;
  nlohmann::json data;  // null when none
  std::string jObject;  // the JSON text of data without line feeds; empty when data is none
  bool hasData() const { return !data.is_null(); }
};

}  // namespace Zandrel
