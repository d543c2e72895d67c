#pragma once
// One link to the backend endpoint: a TCP connection with a UDP side channel, or a WebSocket
// connection when the address is a "ws" or "wss" URL. It carries link packets, opens with a
// service handshake, sends keep-alives, notices silence and reports its end exactly once.
// A link object serves one connection attempt; make it with Create (a TCP link is kept alive
// by its worker threads while they run, a WebSocket link by its socket until that closes).
// The protocol itself is a LinkState; this class is its sockets and threads.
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
#include "core/link_state.h"
#include "core/safe_event.h"

namespace Velmo::Core {

class VelmoUdpClient;
class WebSocketClient;

// Bytes written and read by the links that share it, counted on their threads.
struct LinkTraffic {
  std::atomic<int64_t> sent{0};
  std::atomic<int64_t> received{0};
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  using VOID = SafeEvent<>;
  using DISCONNECT = SafeEvent<DisconnectReason>;
  using ON_RECEIVED_PACKET = SafeEvent<std::span<const uint8_t>>;

  // `traffic` counts this link's bytes (a counter of its own when none is given).
  static std::shared_ptr<Connection> Create(std::shared_ptr<LinkTraffic> traffic = nullptr);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Raised on the link's own threads (connect, reader, silence check, pool, WebSocket).
  VOID OnConnected;
  DISCONNECT OnDisconnect;
  ON_RECEIVED_PACKET OnReceivedPacket;     // payload of each data packet
  ON_RECEIVED_PACKET OnReceivedUDPPacket;  // data of each side-channel datagram for this link

  // Keep-alive period (also the silence-check period), seconds; 4 by default.
  void SetKeepAliveTime(double seconds);
  double KeepAliveTime() const;
  // Silence limit after which a TCP link ends, seconds; 15 by default.
  void SetDisconnectTime(double seconds);
  double DisconnectTime() const;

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

  // While one lives, this thread's sends on the link are queued in order and written together
  // when it goes (or at Release), so a caller can queue under its own lock and write after it.
  class HeldWrites {
   public:
    explicit HeldWrites(std::shared_ptr<Connection> link);
    ~HeldWrites();
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;
    void Release();

   private:
    std::shared_ptr<Connection> link_;
    const Connection* outer_ = nullptr;
  };

  void SetConfig(int bufferSize, bool NoDelay);
  // More than KeepAliveTime × 1.5 since the last packet arrived.
  bool IsLowConnection() const;
  // Seconds since the last packet arrived (0 before the link has started timing).
  double LastDataReceived() const;

  ConnectionStatus Status() const { return status_; }
  std::optional<std::string> ListenerId() const;
  int64_t UdpId() const;
  bool IsWebSocket() const { return isWebSocket_; }
  const LinkTraffic& Traffic() const { return *traffic_; }

  // "{scheme}://{host}:{Port}/velmo-websocket?ServiceName={ServiceName}" for a "ws"/"wss"
  // address; none for anything else.
  static std::optional<std::string> WebSocketUrl(std::string_view Hostname, int Port, std::string_view ServiceName);
  static DisconnectReason ReasonForSocketError(int code);

 private:
  explicit Connection(std::shared_ptr<LinkTraffic> traffic);
  struct Io;

  // Runs one step of the link state under its lock, then does what it asks.
  template <class F>
  void Step(F&& step, bool mainThread);
  void Perform(LinkState::Actions& actions, bool mainThread);
  void PerformOne(LinkState::Actions& actions, LinkState::Actions::iterator it, bool mainThread);
  void TcpConnectSequence(std::string host, int port);
  void WebSocketConnect(const std::string& url);
  void WebSocketOpened();
  void Opened();
  void Received(std::span<const uint8_t> bytes);
  void QueueBytes(std::vector<uint8_t> bytes);
  void WriteQueueBytes_Process(bool mainThread);
  // Writes what waited for the packets being raised.
  void FlushHeld(bool mainThread);
  bool WriteBatch(std::vector<std::vector<uint8_t>> batch, size_t index, size_t offset, bool mainThread, bool wait);
  // Clears `writing`; true when more waits to be written.
  bool FinishBatch();
  void BatchDone(bool mainThread);
  void ReaderLoop();
  void KeepAliveLoop();
  void KeepAliveWebSocket();
  void SilenceCheckLoop();
  void Begin_Received();
  void Ckeck_disconnect_loop();
  // Empties the write queue (but a close packet) and wakes the loops.
  void Ended();
  // Waits up to `seconds`; false when the link ended or was disposed meanwhile.
  bool Sleep(double seconds);
  void ShutdownSockets();
  void OnUdpBody(std::span<const uint8_t> body);

  mutable std::mutex stateMutex_;  // guards state_, serviceName_ and handshakeListener_
  LinkState state_;
  std::optional<std::string> serviceName_;
  std::optional<std::string> handshakeListener_;
  std::atomic<ConnectionStatus> status_{ConnectionStatus::Disconnected};  // state_'s, for reading without the lock

  std::atomic<int> bufferSize_{10240};
  std::atomic<bool> noDelay_{true};
  std::atomic<bool> isWebSocket_{false};
  std::atomic<bool> disposed_{false};
  std::atomic<bool> closeQueued_{false};
  const std::shared_ptr<LinkTraffic> traffic_;

  std::mutex writeMutex_;  // guards writeBuffer and the decision to start a batch
  std::deque<std::vector<uint8_t>> writeBuffer;
  bool writing = false;
  std::atomic<bool> writeHeld_{false};  // a write waits for the packets being raised

  std::mutex sleepMutex_;
  std::condition_variable sleepCv_;

  std::unique_ptr<Io> io_;
};

}  // namespace Velmo::Core
