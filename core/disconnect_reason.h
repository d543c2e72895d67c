/*
 * Gives the reasons for an ended connection and the states of a link fixed integer values, and
 * maps a reason to the name of its enumerator.
 */
#pragma once
// Why a link, a session or a message connection ended.
#include <string_view>

namespace Velmo::Core {

// None is 4 and not 0, so a zero-initialised reason reads as RemoteDisconnect. Set None explicitly
// where no reason is meant.
enum class DisconnectReason : int {
  RemoteDisconnect = 0,
  FromClient = 1,
  ServerDown = 2,
  NotFoundHost = 3,
  None = 4,
  Error = 5,
  LowNetwork = 6,
  ServiceClosed = 7,
  ServerError = 8,
  NotFoundProxyServer = 9,
  NotFoundInstanceListener = 10,
  TimeOut = 11,
};

// Status of a link.
enum class ConnectionStatus : int { Disconnected = 0, Connected = 1, Connecting = 2 };

constexpr std::string_view ToString(DisconnectReason r) {
  // Without a default label, compilers can warn when a new enumerator lacks its case here.
  switch (r) {
    case DisconnectReason::RemoteDisconnect: return "RemoteDisconnect";
    case DisconnectReason::FromClient: return "FromClient";
    case DisconnectReason::ServerDown: return "ServerDown";
    case DisconnectReason::NotFoundHost: return "NotFoundHost";
    case DisconnectReason::None: return "None";
    case DisconnectReason::Error: return "Error";
    case DisconnectReason::LowNetwork: return "LowNetwork";
    case DisconnectReason::ServiceClosed: return "ServiceClosed";
    case DisconnectReason::ServerError: return "ServerError";
    case DisconnectReason::NotFoundProxyServer: return "NotFoundProxyServer";
    case DisconnectReason::NotFoundInstanceListener: return "NotFoundInstanceListener";
    case DisconnectReason::TimeOut: return "TimeOut";
  }
  // Reached by an integer cast to the enum that matches no enumerator.
  return "Unknown";
}

}  // namespace Velmo::Core
