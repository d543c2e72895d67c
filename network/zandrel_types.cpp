/*
 * Gives enumeration values as text and builds the published-object record together with its JSON
 * text.
 */
#include "network/zandrel_types.h"

#include <algorithm>

namespace Zandrel {

std::string ToString(DisconnectReason reason) {
  switch (reason) {
    case DisconnectReason::ServerMaintenance: return "ServerMaintenance";
    case DisconnectReason::Kick: return "Kick";
    case DisconnectReason::LowConnection: return "LowConnection";
    case DisconnectReason::ForceUpdate: return "ForceUpdate";
    case DisconnectReason::Error: return "Error";
    case DisconnectReason::None: return "None";
    case DisconnectReason::NotFoundServer: return "NotFoundServer";
    case DisconnectReason::InternetSource: return "InternetSource";
    case DisconnectReason::Minimize: return "Minimize";
    case DisconnectReason::OtherDevice: return "OtherDevice";
    case DisconnectReason::ServerError: return "ServerError";
    case DisconnectReason::RestoreAccount: return "RestoreAccount";
  }
  // Reached by a number cast from outside the enumeration: 12 gives "12". With no default case,
  // the compiler can warn when a new enumerator lacks a name.
  return std::to_string(static_cast<int>(reason));
}

std::string ToString(GameNetoworkStatus status) {
  switch (status) {
    case GameNetoworkStatus::Disconnected: return "Disconnected";
    case GameNetoworkStatus::Connected: return "Connected";
    case GameNetoworkStatus::ConnectedWaitForData: return "ConnectedWaitForData";
    case GameNetoworkStatus::Connecting: return "Connecting";
  }
  return std::to_string(static_cast<int>(status));
}

// The text is made here once, so changing data afterwards leaves jObject as it was.
PublicObject::PublicObject(std::string t, std::string n, nlohmann::json d)
    : tag(std::move(t)), name(std::move(n)), data(std::move(d)) {
  // dump() of null would give the text "null", so the test keeps jObject empty for no data.
  if (!data.is_null()) {
    jObject = data.dump();
    jObject.erase(std::remove(jObject.begin(), jObject.end(), '\n'), jObject.end());
  }
}

}  // namespace Zandrel
