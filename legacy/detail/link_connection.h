#pragma once
// One TCP connection and UDP socket of the older link, with its sender (which also writes the
// keep-alives) and its record decoder, each on its own "VELMO" thread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

#include "core/util.h"
#include "legacy/game_network_old.h"

namespace Zandrel::legacy {

// State the link's threads share with the main thread.
struct LinkShared {
  std::mutex actionsLock;
  std::vector<std::function<void(GameNetworkOld&)>> mainThreadActions;

  std::atomic<int> status{static_cast<int>(GameNetoworkStatus::Disconnected)};
  std::atomic<int> realStatus{static_cast<int>(GameNetoworkStatus::Disconnected)};
  std::atomic<int> connectionId{0};
  std::atomic<uint64_t> currentSigne{0};
  std::atomic<bool> isHold{false};
  std::atomic<bool> pause{false};
  std::atomic<int64_t> lastPauseSteadyNs{INT64_MAX};
  std::atomic<int64_t> receivedBytes{0}, sendBytes{0};

  std::mutex sendLock;  // numbering and the kept groups
  std::map<int32_t, GroupFrame> sendBuffer_frames;
  int32_t packetIdTemp = 0;

  std::mutex packetIdLock;
  std::set<int32_t> packetIdSet;

  // Gives the group the next id and keeps it until its delivery is acknowledged.
  void NumberAndKeep(GroupFrame& group) {
    std::lock_guard lock(sendLock);
    group.id = ++packetIdTemp;
    sendBuffer_frames[group.id] = group;
  }

  void Post(std::function<void(GameNetworkOld&)> action) {
    std::lock_guard lock(actionsLock);
    mainThreadActions.push_back(std::move(action));
  }
};

LinkError ToLinkError(const boost::system::error_code& ec);

class LinkConnection : public std::enable_shared_from_this<LinkConnection> {
 public:
  // Opens the TCP connection and the UDP socket (blocking; worker thread). Throws LinkError.
  static std::shared_ptr<LinkConnection> Open(const std::string& host, int tcpPort, int udpPort, double timeout);
  ~LinkConnection();

  // Starts the sender/keep-alive and decoder threads for this connection number.
  void Start(std::shared_ptr<LinkShared> shared, int connectionId, GameNetworkOld::Options options);
  // Records are written whole and in the order given.
  void EnqueueRecord(std::vector<uint8_t> record);
  // Payloads are decoded in the order given.
  void EnqueuePayload(std::vector<uint8_t> payload);
  void SendDatagram(const std::vector<uint8_t>& datagram);

  // Non-blocking reads: bytes read, 0 when the peer closed, -1 when nothing is waiting;
  // throws LinkError on a socket error.
  int ReadStream(uint8_t* buffer, size_t size);
  int ReadDatagram(uint8_t* buffer, size_t size);

  // Stops the threads and shuts the sockets down; from any thread.
  void RequestStop();
  // RequestStop and wait for the threads (not from one of them).
  void Close();
  bool closed() const { return closed_; }

 private:
  LinkConnection();
  void SenderLoop();
  void DecoderLoop();
  bool WriteAll(const std::vector<uint8_t>& bytes);
  void HandleGroup(GroupFrame group);

  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket tcp_{io_};
  boost::asio::ip::udp::socket udp_{io_};
  std::shared_ptr<LinkShared> shared_;
  GameNetworkOld::Options options_;
  int connectionId_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::vector<uint8_t>> records_;
  std::deque<std::vector<uint8_t>> payloads_;
  std::atomic<bool> closed_{false};
  std::mutex writeLock_;
  std::shared_ptr<Velmo::Core::WorkerThread> sender_, decoder_;
};

}  // namespace Zandrel::legacy
