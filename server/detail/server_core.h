#pragma once
// The local backend's transport core, shared by the files of server.cpp: the io thread's
// state (links, sessions, services, faults) and one client link with its fault hooks.
// Internal to the server library.
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "core/message_codec.h"
#include "core/packet.h"
#include "engine/hex.h"
#include "engine/log.h"
#include "server/client_session.h"
#include "server/fault_switch.h"
#include "server/message_handler.h"
#include "server/server.h"
#include "server/detail/limit_log.h"
#include "server/detail/server_link_state.h"
#include "server/session_state.h"

namespace korvask::server::detail {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;
using Velmo::Connection::Packet;

inline std::chrono::nanoseconds Seconds(double s) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(std::max(0.0, s)));
}

class Link;

struct SessionRecord {
  std::shared_ptr<ClientSession> session;
  std::shared_ptr<MessageHandler> handler;
  SessionState state;
  std::shared_ptr<Link> link;
  bool linkReady = false;  // frames may go out on the link (after 20, or after 22 and the resend)
  int32_t messageNumber = 0;
  std::shared_ptr<asio::steady_timer> timer;  // resume window, or the delayed resume answer
  Velmo::Core::InflationBudget inflation;     // what this client's packets may inflate
};

class Link;

// A socket accepted and not yet given a session: closed when its time is up, or when newer
// ones need its place.
struct Admission {
  explicit Admission(asio::io_context& io) : timer(io) {}
  uint64_t id = 0;
  asio::steady_timer timer;
  std::function<void()> close;  // ends the socket in whatever phase it is
};

// Holds one of the server's connection places while it exists.
struct SocketSlot {
  explicit SocketSlot(std::atomic<size_t>& open) : open(open) { ++open; }
  ~SocketSlot() { --open; }
  SocketSlot(const SocketSlot&) = delete;
  SocketSlot& operator=(const SocketSlot&) = delete;
  std::atomic<size_t>& open;
};

class ServerCore {
 public:
  ServerCore(Server& owner, ServerOptions o) : owner(owner), options(std::move(o)) {
    std::random_device rd;
    rng.seed((static_cast<uint64_t>(rd()) << 32) ^ rd());
    nextUdpId = static_cast<int64_t>(rng() >> 2) + 1;
  }

  Server& owner;
  ServerOptions options;
  asio::io_context io{1};  // run by one thread only
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
  std::thread thread;
  tcp::acceptor acceptor{io};
  udp::socket udpSocket{io};
  udp::endpoint udpFrom;
  std::array<uint8_t, 65536> udpBuffer{};
  FaultSwitch faults;
  std::atomic<bool> running{false};
  std::atomic<uint16_t> port{0};
  std::atomic<int> handshakes{0};
  std::atomic<int> resumes{0};

  std::mutex servicesMutex;
  std::unordered_map<std::string, std::shared_ptr<MessageHandler>> services;
  std::vector<std::shared_ptr<ServerModule>> modules;  // io thread once running

  // io thread only
  std::set<std::shared_ptr<Link>> links;
  std::unordered_map<std::string, SessionRecord> sessions;
  std::mt19937_64 rng;
  int64_t nextUdpId = 1;
  // Limits (io thread, but for the count of open sockets).
  std::atomic<size_t> openSockets{0};
  std::map<uint64_t, std::shared_ptr<Admission>> admitting;  // oldest first
  uint64_t nextAdmission = 1;
  size_t buffered = 0;  // unfinished packets and unwritten bytes of all links
  LimitLog limitLog;

  template <class F>
  auto OnIo(F f) -> decltype(f()) {
    if (!running || !thread.joinable() || io.get_executor().running_in_this_thread()) return f();
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    asio::post(io, [&task] { task(); });
    return result.get();
  }

  std::shared_ptr<MessageHandler> HandlerFor(const std::string& service) {
    std::lock_guard lock(servicesMutex);
    if (auto it = services.find(service); it != services.end()) return it->second;
    if (auto it = services.find(""); it != services.end()) return it->second;
    return nullptr;
  }

  std::string NewSessionId() {
    for (;;) {
      std::string id;
      engine::hex::AppendDigitsLowFirst(id, rng(), 16, engine::hex::Case::Upper);
      if (!sessions.count(id)) return id;
    }
  }

  void Accept();
  void Sniff(tcp::socket socket, std::shared_ptr<SocketSlot> slot);
  void UpgradeWebSocket(tcp::socket socket, std::shared_ptr<SocketSlot> slot, std::shared_ptr<Admission> admission);
  // A new admission (closing the oldest when there are too many); `close` ends the socket.
  std::shared_ptr<Admission> Admit(std::function<void()> close);
  // The link now owns the socket of the admission.
  void HandOver(const std::shared_ptr<Admission>& admission, const std::shared_ptr<Link>& link);
  // The link has a session: its time limit ends.
  void Admitted(Link& link);
  void CloseAdmission(const std::shared_ptr<Admission>& admission);
  // Reading the link waits: too much for it is unwritten, or its session has too many requests
  // unanswered.
  bool Backlogged(const Link& link);
  void WakeSession(const std::string& id);
  void StartLink(const std::shared_ptr<Link>& link);
  void UdpReceive();
  void OnLinkPacket(const std::shared_ptr<Link>& link, const Velmo::Connection::PacketView& packet);
  void OnFrame(const std::shared_ptr<Link>& link, std::span<const uint8_t> frame);
  // Sends the acknowledgement the frames of the current read have earned, once what they
  // changed is stored.
  void FlushAck(const std::shared_ptr<Link>& link);
  void OpenSession(const std::shared_ptr<Link>& link);
  void ResumeSession(const std::shared_ptr<Link>& link, const std::string& id);
  void AnswerResume(const std::string& id, const std::shared_ptr<Link>& link);
  void Deliver(const std::string& id, const SessionState::Incoming::Message& message);
  void OnLinkClosed(const std::shared_ptr<Link>& link);
  void CloseSession(const std::string& id, CloseReason reason, bool tellClient);
  void SendMessage(const ClientSession& session, uint8_t kind, bool compress, std::span<const uint8_t> bytes);
  void SendGroup(const ClientSession& session, const std::vector<OutgoingMessage>& messages);
  void SendGuaranteed(const std::string& id, std::span<const uint8_t> packet);
  void Shutdown();
};

// One link of a client, TCP or WebSocket. Lives on the io thread.
class Link : public std::enable_shared_from_this<Link> {
 public:
  Link(ServerCore& core, int64_t udpId) : core(core), state(udpId, Now()), keepAlive(core.io) {}
  virtual ~Link() = default;

  // Seconds on the steady clock, the link state's time.
  static double Now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

  void Begin() {
    ScheduleKeepAlive();
    StartReading();
  }

  // After a read: the next one, unless the link is backlogged (then Wake starts it).
  void ReadMore() {
    if (closed) return;
    if (core.Backlogged(*this)) {
      readPaused = true;
      return;
    }
    StartReading();
  }
  void Wake() {
    if (!readPaused || closed || core.Backlogged(*this)) return;
    readPaused = false;
    StartReading();
  }

  // While one lives, what the packets handled cause on this link (the acknowledgement,
  // replies) waits, and leaves in one write at its end.
  class ReadBatch {
   public:
    explicit ReadBatch(Link& l) : link_(l) { link_.receiving = true; }
    ~ReadBatch() {
      link_.receiving = false;
      link_.Pump();
    }
    ReadBatch(const ReadBatch&) = delete;
    ReadBatch& operator=(const ReadBatch&) = delete;
    // Sends the acknowledgement the batch's frames earned (before anything else waiting).
    void End() {
      if (!link_.closed) link_.core.FlushAck(link_.shared_from_this());
    }

   private:
    Link& link_;
  };

  // What one read brought.
  void Received(std::span<const uint8_t> bytes) {
    ReadBatch batch(*this);
    Handle(bytes);
    batch.End();
  }

  // Bytes of a read within a batch.
  void Handle(std::span<const uint8_t> bytes) {
    if (closed) return;
    const auto self = shared_from_this();
    bool whole = true;
    try {
      whole = state.Receive(bytes, Now(), [&](const Velmo::Connection::PacketView& packet) {
        if (!closed) core.OnLinkPacket(self, packet);  // none of the rest once the link was dropped
      });
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("server: bad input on a link, link dropped: ") + e.what());
      return Abort();
    }
    if (!whole && !closed) {
      engine::Log::Warning("server: link stream broken (bad packet length); link dropped");
      Abort();
    }
    if (closed) return;
    const size_t held = state.BufferedBytes();
    core.buffered = core.buffered - inBytes + held;
    const bool grew = held > inBytes;
    inBytes = held;
    if (grew && core.buffered > core.options.maxServerBuffered) {
      core.limitLog.Note("unfinished packets over the server's buffer limit");
      Abort();
    }
  }

  void SendPacket(uint8_t type, std::span<const uint8_t> payload) {
    Write(ServerLinkState::PacketBytes(type, payload));
  }

  // A session frame in a data packet; guaranteed frames are subject to the reorder and
  // duplicate faults.
  void SendFrame(std::span<const uint8_t> frame, bool guaranteed, bool firstOfSession = false) {
    std::vector<uint8_t> bytes(frame.begin(), frame.end());
    if (!guaranteed) return Emit(bytes, false);
    if (!core.faults.reorderFrames || firstOfSession) {
      FlushHeld();
      return Emit(bytes, true);
    }
    if (held) {
      Emit(bytes, true);
      FlushHeld();
      ++core.faults.framesReordered;
      return;
    }
    held = std::move(bytes);
  }

  void Write(std::vector<uint8_t> bytes) {
    if (closed || dropping || core.faults.silent) return;
    if (dropAfter >= 0) {
      if (static_cast<int64_t>(bytes.size()) >= dropAfter) {
        bytes.resize(static_cast<size_t>(dropAfter));
        dropping = true;
      } else {
        dropAfter -= static_cast<int64_t>(bytes.size());
      }
    }
    const size_t size = bytes.size();
    if (core.faults.splitWrites) {
      for (uint8_t b : bytes) out.push_back({b});
    } else if (!bytes.empty()) {
      out.push_back(std::move(bytes));
    }
    outBytes += size;
    core.buffered += size;
    if (dropping) closeAfterWrites = true;
    if (outBytes > core.options.maxLinkOutput ||
        (outBytes > core.options.maxQueuedOutput && core.buffered > core.options.maxServerBuffered)) {
      // A client that does not read: dropped once its backlog is over the limit.
      core.limitLog.Note("a client's unread output over its limit");
      dropping = true;
      asio::post(core.io, [self = shared_from_this()] { self->Abort(); });
      return;
    }
    Pump();
  }

  void CloseAfterWrites() {
    closeAfterWrites = true;
    Pump();
  }

  void Abort() {
    if (closed) return;
    closed = true;
    core.buffered -= inBytes + outBytes;
    inBytes = outBytes = 0;
    boost::system::error_code ec;
    keepAlive.cancel();
    CloseTransport();
    core.OnLinkClosed(shared_from_this());
  }

  ServerCore& core;
  ServerLinkState state;
  int64_t dropAfter = -1;
  bool dropping = false;
  bool closed = false;
  std::shared_ptr<SocketSlot> slot;
  std::shared_ptr<Admission> admission;  // until the link has a session
  size_t inBytes = 0;                    // held for an unfinished packet
  size_t outBytes = 0;                   // not yet written
  bool readPaused = false;
  // The highest acknowledgement earned by the frames of the current read and not yet sent:
  // acknowledgements are cumulative, so one per read stands for all of them.
  std::optional<int32_t> pendingAck;

 protected:
  virtual void StartReading() = 0;
  // Writes the packets in order, as one write when MaxGather allows more than one. True when
  // they are all out on return (`done` is then not called); otherwise `done` follows.
  virtual bool WriteBatch(const std::vector<std::vector<uint8_t>>& packets, std::function<void(bool)> done) = 0;
  virtual size_t MaxGather() const { return 1; }
  virtual void CloseTransport() = 0;

 private:
  void Emit(const std::vector<uint8_t>& frame, bool guaranteed) {
    SendPacket(Velmo::Core::LinkState::kData, frame);
    if (guaranteed && core.faults.duplicateFrames) {
      SendPacket(Velmo::Core::LinkState::kData, frame);
      ++core.faults.framesDuplicated;
    }
  }

  void FlushHeld() {
    if (!held) return;
    auto h = std::move(*held);
    held.reset();
    Emit(h, true);
  }

  void Pump() {
    bool wroteHere = false;  // a batch went out at once: reading may go on
    while (!closed && !writing && !receiving) {
      if (out.empty()) {
        if (closeAfterWrites) Abort();
        break;
      }
      writing = true;
      // Queued packets leave together where the transport allows it (one write per packet with
      // the split-writes fault, which exists to cut the stream into single bytes).
      const size_t most = core.faults.splitWrites ? 1 : MaxGather();
      auto batch = std::make_shared<std::vector<std::vector<uint8_t>>>();
      size_t bytes = 0;
      while (!out.empty() && batch->size() < most) {
        bytes += out.front().size();
        batch->push_back(std::move(out.front()));
        out.pop_front();
      }
      const bool wholly = WriteBatch(*batch, [self = shared_from_this(), batch, bytes](bool ok) {
        self->Written(bytes);
        if (!ok) return self->Abort();
        self->Pump();
        self->Wake();
      });
      if (!wholly) return;  // goes on in the background
      Written(bytes);
      wroteHere = true;
    }
    if (wroteHere) Wake();
  }

  void Written(size_t bytes) {
    writing = false;
    if (closed) return;
    outBytes -= bytes;
    core.buffered -= bytes;
  }

  void ScheduleKeepAlive() {
    keepAlive.expires_after(Seconds(core.options.keepAliveTime));
    keepAlive.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
      if (ec || self->closed) return;
      if (self->state.SilentFor(Now(), self->core.options.linkSilenceLimit)) return self->Abort();
      self->SendPacket(Velmo::Core::LinkState::kKeepAlive, {});
      self->ScheduleKeepAlive();
    });
  }

  asio::steady_timer keepAlive;
  std::optional<std::vector<uint8_t>> held;
  std::deque<std::vector<uint8_t>> out;
  bool writing = false;
  bool receiving = false;  // a read's packets are being handled: writes wait for the end
  bool closeAfterWrites = false;
};

}  // namespace korvask::server::detail
