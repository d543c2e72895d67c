#pragma once
// The message connection of the backend client: text and binary messages, each optionally
// gzip-compressed, sent at once or gathered into a batch that leaves as one group message at
// the next flush, over a resumable reliable session (every message numbered, acknowledged and
// resent after a resume). What arrives is delivered on the main thread.
//
// Threads: Connect, Flush, Disconnect and SetBackgroundMode/SetHold belong to the main thread;
// Send may be called from any thread (the work runs on the connection's sender thread). The
// four events are raised on the main thread, late in the frame, through the main-thread queue
// (Util::Run_mainThread), so Util::Init must have run. Create, use and destroy the object on
// the main thread; destroying it closes the session quietly (no events).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/connection_options.h"
#include "core/disconnect_reason.h"
#include "core/flush_clock.h"
#include "core/safe_event.h"
#include "core/sticky_connection.h"

namespace Velmo::Core {

class GameConnection {
 public:
  enum class MType : uint8_t { Bytes = 0, String = 1, Group = 2 };
  enum class MCompress : uint8_t { Row = 0, Compress = 1 };
  using ConnectionStatus = Velmo::Core::ConnectionStatus;

  using VOID = SafeEvent<>;
  using DISCONNECT = SafeEvent<DisconnectReason>;
  using ON_RECEIVED_BYTES = SafeEvent<const std::vector<uint8_t>&>;
  using ON_RECEIVED_STRING = SafeEvent<const std::string&>;

  using Options = GameConnectionOptions;  // core/connection_options.h

  GameConnection();
  explicit GameConnection(const Options& options);
  ~GameConnection();
  GameConnection(const GameConnection&) = delete;
  GameConnection& operator=(const GameConnection&) = delete;

  // All four are raised on the main thread.
  VOID OnConnectedToServer;
  DISCONNECT OnDisconnect;  // once per connection
  ON_RECEIVED_BYTES OnRecievedBytes;
  ON_RECEIVED_STRING OnRecievedString;

  // Opens the session (does nothing unless Disconnected). The address is a host name or IP
  // for TCP, or a "ws://" / "wss://" URL for WebSocket (its own port and path are not used).
  void Connect(std::string hostname, int port, std::string serviceName);
  // Queues a text message (kind String, UTF-8) / a binary message (kind Bytes). compress
  // gzips the payload; AddToFlush puts the message into the batch instead of sending it alone.
  void Send(std::string msg, bool compress, bool AddToFlush);
  void Send(std::vector<uint8_t> bytes, bool compress, bool AddToFlush);
  // Sends the batch as one group message (nothing when it is empty).
  void Flush();
  // The after-frame flush clock: flushes when the clock is above the flush period (compared
  // before this frame's time is added), then adds `unscaledDeltaTime`. True when it flushed.
  bool FlushIfDue(float unscaledDeltaTime);
  // Drops the batch and ends the session with FromClient (close packet first; with mainThread
  // it is written on the calling thread, for use while the application quits).
  void Disconnect(bool mainThread);
  void Resume();
  void SetBackgroundMode(bool flag);
  void SetHold(bool flag);
  bool IsLowConnection() const;
  ConnectionStatus Status() const;
  // Stops the connect thread.
  void Dispose();

  // The session underneath (its id, counters and the current link).
  StickyConnection& stickyConnection() const;
  // Message counter: the number given to the last message or group.
  int32_t PacketNumber() const;
  // Messages waiting in the batch.
  int32_t FlushBufferCount() const;
  // Whether the sender thread is running, and how many it has started.
  bool SenderThreadAlive() const;
  int SenderThreadsStarted() const;

 private:
  struct State;
  struct Token;
  void Queue(MType type, std::shared_ptr<std::string> text, std::vector<uint8_t> bytes, bool compress, bool AddToFlush);

  std::shared_ptr<State> state_;
  std::shared_ptr<Token> token_;  // lets main-thread tasks tell whether this object still exists
  bool isInit = false;
  FlushClock flushClock_;
  float flushPeriod_;
};

}  // namespace Velmo::Core
