#pragma once
// A session with the backend service that outlives the links under it: it numbers what it
// sends and keeps it until acknowledged, acknowledges and de-duplicates what arrives, and when
// a link breaks opens a new one and resumes the same session by its id, resending what the
// server has not acknowledged. Make it with Create; events are raised on link threads.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/connection.h"
#include "core/connection_options.h"
#include "core/disconnect_reason.h"
#include "core/safe_event.h"
#include "core/sticky_session.h"
#include "core/util.h"

namespace Velmo::Core {

class StickyConnection : public std::enable_shared_from_this<StickyConnection> {
 public:
  using VOID = SafeEvent<>;
  using DISCONNECT = SafeEvent<DisconnectReason>;
  using ON_RECEIVED_PACKET = SafeEvent<std::span<const uint8_t>>;
  using ConnectionStatus = Velmo::Core::ConnectionStatus;

  // Periods of the links under the session, in seconds.
  using Timings = LinkTimings;

  static std::shared_ptr<StickyConnection> Create();
  ~StickyConnection();
  StickyConnection(const StickyConnection&) = delete;
  StickyConnection& operator=(const StickyConnection&) = delete;

  VOID OnConnectedToServer;                // the server opened the session (frame 20)
  DISCONNECT OnDisconnect;                 // the session ended (once)
  ON_RECEIVED_PACKET OnReceivedPacket;     // each message from the server, under the session lock
  ON_RECEIVED_PACKET OnReceivedUDPPacket;  // side-channel data of the current link

  // Resume window in seconds (15 by default).
  void SetDisconnectTime(double seconds) { disconnectTime_ = seconds; }
  double DisconnectTime() const { return disconnectTime_; }
  void SetTimings(const Timings& t);
  // Counts the bytes of every link of this session; set before the first Connect.
  void SetTraffic(std::shared_ptr<LinkTraffic> traffic) { traffic_ = std::move(traffic); }

  void Connect(std::string Hostname, int Port, std::string ServiceName);
  void Send(std::span<const uint8_t> Bytes) { Send(Bytes, false); }
  void SendCtr(std::span<const uint8_t> Bytes) { Send(Bytes, true); }
  void Send(std::span<const uint8_t> Bytes, bool ctrPacket);
  void BulkSend(const std::vector<std::vector<uint8_t>>& Packets, bool ctrPacket = false);
  void SendNoGuaranty(std::span<const uint8_t> Bytes);
  void UDPSend(std::span<const uint8_t> Bytes);
  void SetBackgroundMode(bool flag);
  void SetHold(bool flag);
  void SetConfig(int bufferSize, bool NoDelay);
  void Disconnect(bool mainThread);
  void Disconnect(DisconnectReason Resone, bool mainThread);
  // Asks for a resume now; the current link is dropped.
  void Resume();
  // Ends the session without events (its owner is going): the link is closed and stopped.
  void Shutdown();

  bool IsLowConnection() const;
  ConnectionStatus Status() const { return status_; }
  std::optional<std::string> Id() const;
  bool Resumeing() const { return resumeing_; }
  std::optional<std::string> ListenerId() const;
  // The link in use (a never-connected one while resuming).
  std::shared_ptr<Connection> CurrentConnection() const;
  // Guaranteed frames sent and not yet acknowledged; the number of the last one sent.
  size_t UnacknowledgedCount() const;
  int32_t PacketNumber() const;

 private:
  StickyConnection() = default;
  using Lock = std::unique_lock<std::recursive_mutex>;

  std::shared_ptr<Connection> NewLink(std::function<void(const std::shared_ptr<Connection>&)> onConnect,
                                      std::function<void(DisconnectReason)> onDisconnect);
  void OpenStep(const std::shared_ptr<Connection>& link);
  void ResumeStep(const std::shared_ptr<Connection>& link);
  void RetryStep(DisconnectReason reason);
  void Try_Resume_Connection(DisconnectReason r);
  void Bind(const std::shared_ptr<Connection>& link);
  void Unbind();
  void SetCurrent(std::shared_ptr<Connection> link);
  void OnLinkData(const std::weak_ptr<Connection>& from, std::span<const uint8_t> frame);
  bool MaySendGuaranteed() const;
  void StartResumeThread(DisconnectReason reason, double delay);
  void CancelResumeThread();

  mutable std::recursive_mutex sessionLock_;  // the lock of the output buffer
  StickySession session_;
  std::string hostname_;
  int port_ = 0;
  std::string serviceName_;
  std::optional<std::string> listenerId_;

  mutable std::mutex currentMutex_;  // guards current_ (taken after the session lock)
  std::shared_ptr<LinkTraffic> traffic_ = std::make_shared<LinkTraffic>();
  std::shared_ptr<Connection> current_ = Connection::Create(traffic_);
  std::shared_ptr<Connection> bound_;
  SafeEvent<>::Id dataSub_ = 0, endSub_ = 0, udpSub_ = 0;

  std::atomic<ConnectionStatus> status_{ConnectionStatus::Disconnected};
  std::atomic<bool> resumeing_{false};
  std::atomic<bool> backgroundMode_{false};
  std::atomic<bool> hold_{false};
  std::atomic<double> disconnectTime_{15};
  std::atomic<int> bufferSize_{10240};
  std::atomic<bool> noDelay_{true};
  std::atomic<double> keepAliveTime_{4};
  std::atomic<double> linkDisconnectTime_{13};
  std::atomic<double> resumeRetryDelay_{2};

  std::mutex resumeMutex_;
  std::condition_variable resumeCv_;
  uint64_t resumeGeneration_ = 0;  // bumped to stop a waiting resume thread
};

}  // namespace Velmo::Core
