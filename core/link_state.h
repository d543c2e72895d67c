#pragma once
// The framed link's protocol without I/O: the service handshake, the keep-alive and the
// silence check, the link packets in and out, and the one end of the link with its reason.
// Bytes and times go in (seconds on any steady clock); what the link must do comes out as a
// list of actions, in order. Connection wraps it with sockets and threads.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/disconnect_reason.h"
#include "core/packet_parser.h"

namespace Velmo::Core {

class LinkState {
 public:
  // Link packet types.
  enum PacketType : uint8_t {
    kData = 2,
    kClose = 7,
    kKeepAlive = 8,
    kAccepted = 9,
    kUdpId = 30,
    kHandshake = 50,
    kNoListener = 53,
  };

  // Windows Sockets numbering of the socket errors the link tells apart.
  enum SocketCode : int {
    kTimedOut = 10060,
    kRefused = 10061,
    kHostDown = 10064,
    kHostUnreachable = 10065,
    kHostNotFound = 11001,
    kWriteFailed = -1,
  };

  struct Action {
    enum class Kind {
      Send,            // write `bytes` (one whole link packet)
      Connected,       // raise the connected event
      Packet,          // raise the data event with `bytes`
      StartKeepAlive,  // start the keep-alive loop
      End,             // the link has ended: drop what waits to be written, raise `reason` if `raise`
      Dispose,         // stop the workers and shut the sockets
      LogError,        // log `text` as an error
    };
    Kind kind = Kind::Send;
    std::vector<uint8_t> bytes;
    DisconnectReason reason = DisconnectReason::None;
    bool raise = false;
    std::string text;

    static Action Of(Kind kind, std::vector<uint8_t> bytes = {}) {
      Action a;
      a.kind = kind;
      a.bytes = std::move(bytes);
      return a;
    }
  };
  using Actions = std::vector<Action>;

  LinkState();

  // Keep-alive period (also the silence-check period), seconds; 4 by default.
  void SetKeepAliveTime(double seconds) { keepAliveTime_ = seconds; }
  double KeepAliveTime() const { return keepAliveTime_; }
  // Silence limit after which a link ends with LowNetwork, seconds; 15 by default.
  void SetDisconnectTime(double seconds) { disconnectTime_ = seconds; }
  double DisconnectTime() const { return disconnectTime_; }

  // A TCP attempt begins; false when the link is not idle. A WebSocket attempt begins always.
  bool BeginConnect(double now);
  void BeginWebSocket();
  // The transport is open: the handshake goes out when there is a service name; without
  // one (or with an empty one) the link is connected at once.
  Actions Opened(double now, const std::optional<std::string>& serviceName,
                 const std::optional<std::string>& listenerId);
  // Bytes from the stream, split anywhere.
  Actions Receive(std::span<const uint8_t> bytes, double now);
  // The keep-alive period has passed: a keep-alive while connected.
  Actions KeepAliveDue() const;
  // The silence-check period has passed: the end with LowNetwork after too long a silence.
  Actions CheckSilence(double now);
  // A data packet while connected; nothing otherwise.
  Actions Send(std::span<const uint8_t> payload) const;
  // The client's close: packet 7, then (unless `keepState`) the end with FromClient.
  Actions Close(bool keepState);
  // The end mapped from a socket error code.
  Actions SocketError(int code);
  // The end with `reason`, then the workers stop.
  Actions Fail(DisconnectReason reason);
  // The link is marked ended; nothing is raised.
  Actions MarkEnded();

  ConnectionStatus Status() const { return status_; }
  std::optional<std::string> ListenerId() const { return listenerId_; }
  int64_t UdpId() const { return udpId_; }
  // Seconds since the last packet arrived (0 before the link has started timing).
  double LastDataReceived(double now) const { return lastData_ ? now - *lastData_ : 0.0; }
  // More than KeepAliveTime × 1.5 since the last packet arrived.
  bool IsLowConnection(double now) const { return LastDataReceived(now) > keepAliveTime_ * 1.5; }

  static DisconnectReason ReasonForSocketError(int code);
  static std::vector<uint8_t> PacketBytes(uint8_t type, std::span<const uint8_t> payload);

 private:
  void Dispatch(Velmo::Connection::Packet&& packet, double now, Actions& out);
  // Appends the end (once) and, when `dispose`, the workers' stop.
  void End(DisconnectReason reason, bool raise, bool disposeAlways, Actions& out);

  ConnectionStatus status_ = ConnectionStatus::Disconnected;
  double keepAliveTime_ = 4.0;
  double disconnectTime_ = 15.0;
  std::optional<double> lastData_;
  std::optional<std::string> listenerId_;
  int64_t udpId_ = 0;
  Velmo::Connection::PacketParser parser_;
  // Where the packets of the Receive call under way put their actions, and its time.
  Actions* out_ = nullptr;
  double now_ = 0;
};

}  // namespace Velmo::Core
