#pragma once
// One link to the backend endpoint: a TCP connection with a UDP side channel, or a WebSocket
// connection when the address is a "ws" or "wss" URL. It carries link packets, opens with a
// service handshake, sends keep-alives, notices silence and reports its end exactly once.
// A link object serves one connection attempt; make it with Create (a TCP link is kept alive
// by its worker threads while they run, a WebSocket link by its socket until that closes).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/disconnect_reason.h"
#include "core/safe_event.h"

namespace Velmo::Connection {
class PacketParser;
struct Packet;
}  // namespace Velmo::Connection

namespace Velmo::Core {

class VelmoUdpClient;
class WebSocketClient;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  using VOID = SafeEvent<>;
  using DISCONNECT = SafeEvent<DisconnectReason>;
  using ON_RECEIVED_PACKET = SafeEvent<std::span<const uint8_t>>;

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

  static std::shared_ptr<Connection> Create();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Raised on the link's own threads (connect, reader, silence check, pool, WebSocket).
  VOID OnConnected;
  DISCONNECT OnDisconnect;
  ON_RECEIVED_PACKET OnReceivedPacket;     // payload of each data packet
  ON_RECEIVED_PACKET OnReceivedUDPPacket;  // data of each side-channel datagram for this link

  // Keep-alive period (also the silence-check period), seconds; 4 by default.
  void SetKeepAliveTime(double seconds) { keepAliveTime_ = seconds; }
  double KeepAliveTime() const { return keepAliveTime_; }
  // Silence limit after which a TCP link ends, seconds; 15 by default.
  void SetDisconnectTime(double seconds) { disconnectTime_ = seconds; }
  double DisconnectTime() const { return disconnectTime_; }

  // Starts connecting and returns at once. A "ws"/"wss" URL goes the WebSocket way (its own
  // port and path are not used); anything else is a TCP host name or address.
  void Connect(std::string_view Hostname, int Port, std::optional<std::string> ServiceName,
               std::optional<std::string> ListenerId);
  // Queues a data packet while Connected; dropped without notice otherwise.
  void Send(std::span<const uint8_t> bytes);
  // A side-channel datagram tagged with UdpId; nothing without a side channel.
  void UDPSend(std::span<const uint8_t> bytes);
  // The client's close: packet 7, then (mainThread false) the end with FromClient. With
  // mainThread true the packet is written on the calling thread and the state is left as is.
  void Disconnect(bool mainThread);
  // The end mapped from a socket error code (Windows Sockets numbering).
  void DisconnectSocketError(int code);
  // The end with the given reason (raised once), then Dispose.
  void _Disconnect(DisconnectReason resone);
  // Marks the link ended and empties its write queue; raises nothing.
  void _Disconnect();
  // Tells the link's worker threads to stop and shuts its sockets.
  void Dispose();

  void SetConfig(int bufferSize, bool NoDelay);
  // More than KeepAliveTime × 1.5 since the last packet arrived.
  bool IsLowConnection() const;
  // Seconds since the last packet arrived (0 before the link has started timing).
  double LastDataReceived() const;

  ConnectionStatus Status() const { return status_; }
  std::optional<std::string> ListenerId() const;
  int64_t UdpId() const { return udpId_; }
  bool IsWebSocket() const { return isWebSocket_; }

  // Bytes written and read by all links over the whole run.
  static int64_t SentBytes() { return sentBytes_; }
  static int64_t ReceivedBytes() { return receivedBytes_; }

  // "{scheme}://{host}:{Port}/velmo-websocket?ServiceName={ServiceName}" for a "ws"/"wss"
  // address; none for anything else.
  static std::optional<std::string> WebSocketUrl(std::string_view Hostname, int Port, std::string_view ServiceName);
  static DisconnectReason ReasonForSocketError(int code);

 private:
  Connection();
  struct Io;

  void TcpConnectSequence(std::string host, int port);
  void WebSocketConnect(const std::string& url);
  void WebSocketOpened();
  void SendHandshakeOrConnect();
  void Dispatch(const Velmo::Connection::Packet& packet);
  void QueuePacket(uint8_t type, std::span<const uint8_t> payload);
  void WriteQueueBytes_Process(bool mainThread);
  void WriteBatch(std::vector<std::vector<uint8_t>> batch, bool mainThread);
  void BatchDone(bool mainThread);
  void ReaderLoop();
  void KeepAliveLoop();
  void KeepAliveWebSocket();
  void SilenceCheckLoop();
  void Begin_Received();
  void Loop_send_keepAlive();
  void Ckeck_disconnect_loop();
  bool MarkEnded();
  // Waits up to `seconds`; false when the link ended or was disposed meanwhile.
  bool Sleep(double seconds);
  void RestartStopwatch();
  void ShutdownSockets();
  void OnUdpBody(std::span<const uint8_t> body);

  std::atomic<ConnectionStatus> status_{ConnectionStatus::Disconnected};
  std::atomic<double> keepAliveTime_{4.0};
  std::atomic<double> disconnectTime_{15.0};
  std::atomic<int> bufferSize_{10240};
  std::atomic<bool> noDelay_{true};
  std::atomic<bool> isWebSocket_{false};
  std::atomic<int64_t> udpId_{0};
  std::atomic<int64_t> lastDataNs_{0};  // steady-clock time of the last packet; 0: not timing
  std::atomic<bool> disposed_{false};
  std::atomic<bool> closeQueued_{false};

  mutable std::mutex infoMutex_;
  std::optional<std::string> listenerId_;
  std::optional<std::string> serviceName_;
  std::optional<std::string> handshakeListener_;

  std::mutex writeMutex_;  // guards writeBuffer and the decision to start a batch
  std::deque<std::vector<uint8_t>> writeBuffer;
  bool writing = false;

  std::mutex sleepMutex_;
  std::condition_variable sleepCv_;

  std::unique_ptr<Velmo::Connection::PacketParser> packetParser;
  std::unique_ptr<Io> io_;

  static inline std::atomic<int64_t> sentBytes_{0};
  static inline std::atomic<int64_t> receivedBytes_{0};
};

}  // namespace Velmo::Core
