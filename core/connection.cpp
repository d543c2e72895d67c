#include "core/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "core/byte_codec.h"
#include "core/detail/transport_io.h"
#include "core/transport_threads.h"
#include "core/util.h"
#include "core/velmo_udp_client.h"
#include "core/web_socket_client.h"

namespace Velmo::Core {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr int kTimedOut = LinkState::kTimedOut;
constexpr int kRefused = LinkState::kRefused;
constexpr int kHostDown = LinkState::kHostDown;
constexpr int kHostUnreachable = LinkState::kHostUnreachable;
constexpr int kHostNotFound = LinkState::kHostNotFound;
constexpr int kWriteFailed = LinkState::kWriteFailed;

// Windows Sockets numbering of a socket or resolver error.
int WinSockCode(const boost::system::error_code& ec) {
  if (ec == asio::error::connection_refused) return kRefused;
  if (ec == asio::error::timed_out) return kTimedOut;
  if (ec == asio::error::host_unreachable || ec == asio::error::network_unreachable) return kHostUnreachable;
  if (ec.category() == boost::system::system_category() && ec.value() == EHOSTDOWN) return kHostDown;
  if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again || ec == asio::error::no_data ||
      ec == asio::error::no_recovery)
    return kHostNotFound;
  if (ec == asio::error::connection_reset) return 10054;
  return ec.value() != 0 ? ec.value() : kWriteFailed;
}

// The link whose writes this thread holds: while its received packets are raised (their
// acknowledgements then leave together, after the packets were handed on) or a HeldWrites lives.
thread_local const Connection* t_raising = nullptr;

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct Connection::Io {
  asio::io_context ctx;  // owns the TCP socket's services; synchronous use only, never run
  std::unique_ptr<tcp::socket> socket;
  std::atomic<tcp::socket*> sock{nullptr};  // published once the socket is connected
  std::mutex mutex;                         // guards udp and ws
  std::shared_ptr<VelmoUdpClient> udp;
  std::shared_ptr<WebSocketClient> ws;

  Io() = default;
  Io(const Io&) = delete;
  Io& operator=(const Io&) = delete;
  // Wakes the reader, which sleeps in its read until bytes arrive: the read returns at once from
  // here on. Writing is not affected (a close packet may still leave).
  void StopReading() const {
    if (tcp::socket* s = sock.load()) ::shutdown(s->native_handle(), SHUT_RD);
  }
};

namespace {

// Writes the arrays of `batch` from array `index`, byte `offset`, gathered into as few calls as
// the system allows; advances both. Without `wait` it stops where the socket would block. False
// on a write error. `sent` grows by each array once it is wholly out.
bool GatherWrite(int fd, const std::vector<std::vector<uint8_t>>& batch, size_t& index, size_t& offset, bool wait,
                 LinkTraffic& traffic) {
  constexpr size_t kMaxParts = 64;
  iovec parts[kMaxParts];
  while (index < batch.size()) {
    size_t n = 0, asked = 0;
    for (size_t i = index; i < batch.size() && n < kMaxParts; ++i, ++n) {
      const size_t skip = i == index ? offset : 0;
      parts[n].iov_base = const_cast<uint8_t*>(batch[i].data() + skip);
      parts[n].iov_len = batch[i].size() - skip;
      asked += parts[n].iov_len;
    }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = n;
    const ssize_t written = ::sendmsg(fd, &message, MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
    if (written < 0) {
      if (errno == EINTR) continue;
      if (!wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      return false;
    }
    auto left = static_cast<size_t>(written);
    while (index < batch.size() && left >= batch[index].size() - offset) {
      left -= batch[index].size() - offset;
      traffic.sent += static_cast<int64_t>(batch[index].size());
      ++index;
      offset = 0;
    }
    offset += left;
    if (!wait && static_cast<size_t>(written) < asked) return true;  // the socket is full
  }
  return true;
}

}  // namespace

std::shared_ptr<Connection> Connection::Create(std::shared_ptr<LinkTraffic> traffic) {
  return std::shared_ptr<Connection>(new Connection(std::move(traffic)));
}

Connection::Connection(std::shared_ptr<LinkTraffic> traffic)
    : traffic_(traffic ? std::move(traffic) : std::make_shared<LinkTraffic>()), io_(std::make_unique<Io>()) {}

Connection::~Connection() {
  ShutdownSockets();
  if (io_->socket) {
    boost::system::error_code ec;
    io_->socket->close(ec);
  }
}

std::optional<std::string> Connection::ListenerId() const {
  std::lock_guard lock(stateMutex_);
  return state_.ListenerId();
}

int64_t Connection::UdpId() const {
  std::lock_guard lock(stateMutex_);
  return state_.UdpId();
}

void Connection::SetKeepAliveTime(double seconds) {
  std::lock_guard lock(stateMutex_);
  state_.SetKeepAliveTime(seconds);
}

double Connection::KeepAliveTime() const {
  std::lock_guard lock(stateMutex_);
  return state_.KeepAliveTime();
}

void Connection::SetDisconnectTime(double seconds) {
  std::lock_guard lock(stateMutex_);
  state_.SetDisconnectTime(seconds);
}

double Connection::DisconnectTime() const {
  std::lock_guard lock(stateMutex_);
  return state_.DisconnectTime();
}

DisconnectReason Connection::ReasonForSocketError(int code) { return LinkState::ReasonForSocketError(code); }

template <class F>
void Connection::Step(F&& step, bool mainThread) {
  LinkState::Actions actions;
  {
    std::lock_guard lock(stateMutex_);
    actions = step(state_);
    status_ = state_.Status();
  }
  Perform(actions, mainThread);
}

void Connection::Perform(LinkState::Actions& actions, bool mainThread) {
  using Kind = LinkState::Action::Kind;
  // Writes queued while this step's packets are raised go out when they are, or before
  // anything else of the step happens.
  const Connection* const outer = t_raising;
  bool holding = false;
  const auto release = [&] {
    if (!holding) return;
    holding = false;
    t_raising = outer;
    FlushHeld(mainThread);
  };
  try {
    for (auto it = actions.begin(); it != actions.end(); ++it) {
      if (it->kind == Kind::Packet) {
        if (!holding && outer != this) {
          holding = true;
          t_raising = this;
        }
      } else {
        release();
      }
      PerformOne(actions, it, mainThread);
    }
  } catch (...) {
    try {
      release();
    } catch (...) {
      // The first failure is the one reported.
    }
    throw;
  }
  release();
}

void Connection::PerformOne(LinkState::Actions& actions, LinkState::Actions::iterator it, bool mainThread) {
  using Kind = LinkState::Action::Kind;
  {
    switch (it->kind) {
      case Kind::Send:
        QueueBytes(std::move(it->bytes));
        WriteQueueBytes_Process(mainThread);
        break;
      case Kind::Connected: OnConnected.Raise(); break;
      case Kind::Packet: OnReceivedPacket.Raise(it->bytes); break;
      case Kind::StartKeepAlive:
        if (isWebSocket_) {
          KeepAliveWebSocket();
        } else {
          TransportThreads::Start([self = shared_from_this()] { self->KeepAliveLoop(); });
        }
        break;
      case Kind::End:
        FlushHeld(mainThread);  // what was sent before the end still leaves
        Ended();
        if (!it->raise) break;
        try {
          OnDisconnect.Raise(it->reason);
        } catch (...) {
          // A handler's failure still stops the link when its end asked for that.
          if (std::any_of(std::next(it), actions.end(), [](const auto& a) { return a.kind == Kind::Dispose; }))
            Dispose();
          throw;
        }
        break;
      case Kind::Dispose: Dispose(); break;
      case Kind::LogError: Util::LogError(std::string_view(it->text)); break;
    }
  }
}

std::optional<std::string> Connection::WebSocketUrl(std::string_view Hostname, int Port, std::string_view ServiceName) {
  const auto url = WebSocketClient::ParseUrl(Hostname);
  if (!url) return std::nullopt;
  const std::string host = url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host;
  return std::string(url->secure ? "wss" : "ws") + "://" + host + ":" + std::to_string(Port) +
         "/velmo-websocket?ServiceName=" + std::string(ServiceName);
}

// --- starting -----------------------------------------------------------------------------

void Connection::Connect(std::string_view Hostname, int Port, std::optional<std::string> ServiceName,
                         std::optional<std::string> ListenerId) {
  {
    std::lock_guard lock(stateMutex_);
    serviceName_ = std::move(ServiceName);
    handshakeListener_ = std::move(ListenerId);
  }
  if (auto url = WebSocketUrl(Hostname, Port, serviceName_.value_or(""))) {
    WebSocketConnect(*url);
    return;
  }
  {
    std::lock_guard lock(stateMutex_);
    if (!state_.BeginConnect(NowSeconds())) return;
    status_ = state_.Status();
  }
  TransportThreads::Start(
      [self = shared_from_this(), host = std::string(Hostname), Port] { self->TcpConnectSequence(host, Port); });
}

void Connection::TcpConnectSequence(std::string host, int port) {
  Ckeck_disconnect_loop();  // before the attempt, so that an attempt that hangs is cut off
  try {
    boost::system::error_code ec;
    tcp::resolver resolver(io_->ctx);
    const auto endpoints = resolver.resolve(host, std::to_string(port), ec);
    if (ec) return DisconnectSocketError(WinSockCode(ec));

    auto socket = std::make_unique<tcp::socket>(io_->ctx);
    boost::system::error_code last = asio::error::host_not_found;
    bool connected = false;
    for (const auto& entry : endpoints) {
      const tcp::endpoint ep = entry.endpoint();
      socket = std::make_unique<tcp::socket>(io_->ctx);
      socket->open(ep.protocol(), ec);
      if (ec) {
        last = ec;
        continue;
      }
      // A non-blocking attempt, watched in short slices, can be abandoned when the link stops.
      socket->non_blocking(true, ec);
      const int fd = socket->native_handle();
      int rc = ::connect(fd, ep.data(), static_cast<socklen_t>(ep.size()));
      int err = rc == 0 ? 0 : errno;
      if (rc != 0 && (err == EINPROGRESS || err == EAGAIN)) {
        for (;;) {
          if (disposed_ || status_ != ConnectionStatus::Connecting) return;  // abandoned
          pollfd p{fd, POLLOUT, 0};
          const int r = ::poll(&p, 1, 10);
          if (r < 0 && errno == EINTR) continue;
          if (r == 0) continue;
          socklen_t len = sizeof(err);
          if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
          break;
        }
      }
      if (err == 0) {
        socket->non_blocking(false, ec);
        connected = true;
        break;
      }
      last = boost::system::error_code(err, boost::system::system_category());
    }
    if (!connected) return DisconnectSocketError(WinSockCode(last));
    if (disposed_ || status_ != ConnectionStatus::Connecting) return;

    const tcp::endpoint remote = socket->remote_endpoint(ec);
    if (ec) return DisconnectSocketError(WinSockCode(ec));
    auto udp = VelmoUdpClient::Create(remote.address().to_string(), port);
    std::weak_ptr<Connection> weak = shared_from_this();
    udp->OnReceivedPacket.Subscribe([weak](std::span<const uint8_t> body) {
      if (auto self = weak.lock()) self->OnUdpBody(body);
    });
    udp->Start();
    {
      std::lock_guard lock(io_->mutex);
      io_->udp = udp;
    }

    socket->set_option(tcp::no_delay(noDelay_), ec);
    socket->set_option(asio::socket_base::receive_buffer_size(bufferSize_), ec);
    socket->set_option(asio::socket_base::send_buffer_size(bufferSize_), ec);

    io_->socket = std::move(socket);
    io_->sock.store(io_->socket.get());
    if (disposed_) ShutdownSockets();

    Opened();
    Begin_Received();
  } catch (const boost::system::system_error& e) {
    DisconnectSocketError(WinSockCode(e.code()));
  } catch (const std::exception&) {
    DisconnectSocketError(kTimedOut);
  }
}

void Connection::Opened() {
  Step([this](LinkState& state) { return state.Opened(NowSeconds(), serviceName_, handshakeListener_); }, false);
}

void Connection::WebSocketConnect(const std::string& url) {
  isWebSocket_ = true;
  auto ws = WebSocketClient::Create(url);
  std::weak_ptr<Connection> weak = shared_from_this();
  ws->OnMessage.Subscribe([weak](std::span<const uint8_t> bytes) {
    auto self = weak.lock();
    if (!self || self->disposed_) return;
    try {
      self->Received(bytes);
    } catch (const std::exception& e) {
      Util::LogError(e);
      self->_Disconnect(DisconnectReason::None);
    }
  });
  // Held until the socket closes, as a TCP link is held by its threads.
  ws->OnClose.Subscribe([self = shared_from_this()] { self->_Disconnect(DisconnectReason::None); });
  ws->OnOpen.Subscribe([weak] {
    if (auto self = weak.lock()) self->WebSocketOpened();
  });
  {
    std::lock_guard lock(io_->mutex);
    io_->ws = ws;
  }
  {
    std::lock_guard lock(stateMutex_);
    state_.BeginWebSocket();
    status_ = state_.Status();
  }
  ws->Connect();
}

void Connection::WebSocketOpened() {
  if (disposed_) return;
  Opened();
}

// --- inbound ------------------------------------------------------------------------------

void Connection::Received(std::span<const uint8_t> bytes) {
  Step([&](LinkState& state) { return state.Receive(bytes, NowSeconds()); }, false);
}

void Connection::Begin_Received() {
  TransportThreads::Start([self = shared_from_this()] { self->ReaderLoop(); });
}

void Connection::ReaderLoop() {
  tcp::socket* socket = io_->sock.load();
  if (!socket) return;
  const int fd = socket->native_handle();
  std::vector<uint8_t> buffer(static_cast<size_t>(std::max(1, bufferSize_.load())));
  const auto stopped = [this] { return disposed_ || status_ == ConnectionStatus::Disconnected; };
  try {
    while (!stopped()) {
      if (static_cast<size_t>(bufferSize_) != buffer.size() && bufferSize_ > 0)
        buffer.assign(static_cast<size_t>(bufferSize_), 0);
      // Asleep in the read until bytes arrive or the link ends (its end stops the socket's
      // reading, which returns the read at once): no poll first, no periodic wake-up.
      const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (stopped()) return;
      if (n < 0) {
        const int err = errno;
        if (err == EINTR) continue;
        if (err == EAGAIN || err == EWOULDBLOCK) {  // a socket left non-blocking: wait for bytes
          pollfd p{fd, POLLIN, 0};
          ::poll(&p, 1, -1);
          continue;
        }
        DisconnectSocketError(WinSockCode(boost::system::error_code(err, boost::system::system_category())));
        return;
      }
      if (n == 0) {
        _Disconnect(DisconnectReason::None);
        return;
      }
      traffic_->received += static_cast<int64_t>(n);
      Received(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)));
    }
  } catch (const std::exception& e) {
    Util::LogError(e);
    _Disconnect(DisconnectReason::None);
  }
}

void Connection::OnUdpBody(std::span<const uint8_t> body) {
  try {
    ByteReader r(body);
    if (r.ReadInt64() != UdpId()) return;
    const auto data = r.ReadBytes(r.ReadInt32());
    OnReceivedUDPPacket.Raise(data);
  } catch (...) {
    // A short datagram or a handler's failure is ignored.
  }
}

// --- outbound -----------------------------------------------------------------------------

void Connection::Send(std::span<const uint8_t> bytes) {
  if (status_ != ConnectionStatus::Connected) return;
  Step([&](LinkState& state) { return state.Send(bytes); }, false);
}

void Connection::UDPSend(std::span<const uint8_t> bytes) {
  std::shared_ptr<VelmoUdpClient> udp;
  {
    std::lock_guard lock(io_->mutex);
    udp = io_->udp;
  }
  if (!udp) return;
  ByteWriter w(bytes.size() + 12);
  w.WriteInt64(UdpId());
  w.WriteInt32(static_cast<int32_t>(bytes.size()));
  w.WriteBytes(bytes);
  udp->Send(w.bytes());
}

void Connection::QueueBytes(std::vector<uint8_t> bytes) {
  std::lock_guard lock(writeMutex_);
  // Nothing leaves an ended link but its close packet.
  if (status_ == ConnectionStatus::Disconnected && bytes.front() != LinkState::kClose) return;
  writeBuffer.push_back(std::move(bytes));
}

void Connection::WriteQueueBytes_Process(bool mainThread) {
  if (t_raising == this) {  // written once the packets being raised are all handed on
    writeHeld_ = true;
    return;
  }
  // A failed write ends the link, whose handlers may drop the last other owner of this link.
  const auto self = shared_from_this();
  for (;;) {
    std::vector<std::vector<uint8_t>> batch;
    {
      std::lock_guard lock(writeMutex_);
      if (writing || writeBuffer.empty()) return;
      writing = true;
      batch.reserve(writeBuffer.size());
      for (auto& a : writeBuffer) batch.push_back(std::move(a));
      writeBuffer.clear();
    }
    if (isWebSocket_) {
      std::shared_ptr<WebSocketClient> ws;
      {
        std::lock_guard lock(io_->mutex);
        ws = io_->ws;
      }
      if (!ws) return BatchDone(mainThread);
      int64_t total = 0;
      for (const auto& a : batch) total += static_cast<int64_t>(a.size());
      ws->SendBatch(std::move(batch), [self = shared_from_this(), mainThread, total](bool ok) {
        if (!ok) {
          self->DisconnectSocketError(kWriteFailed);
          std::lock_guard lock(self->writeMutex_);
          self->writing = false;
          return;
        }
        self->traffic_->sent += total;
        self->BatchDone(mainThread);
      });
      return;
    }
    // A batch wholly out here: the next one, if any, goes the same way (a loop, not a recursion).
    if (!WriteBatch(std::move(batch), 0, 0, mainThread, false) || !FinishBatch()) return;
  }
}

// The batch goes out on the calling thread as far as the socket takes it without waiting (all of
// it, waiting, with mainThread or `wait`); what is left is written by a pool item, so a sender
// never blocks on a full socket. Either way a batch leaves whole and in order before the next.
// True when the batch is out (the caller finishes it), false when it failed or was handed on.
bool Connection::WriteBatch(std::vector<std::vector<uint8_t>> batch, size_t index, size_t offset, bool mainThread,
                            bool wait) {
  tcp::socket* socket = io_->sock.load();
  if (!socket) {  // never connected: nothing can leave
    std::lock_guard lock(writeMutex_);
    writing = false;
    return false;
  }
  if (!GatherWrite(socket->native_handle(), batch, index, offset, wait || mainThread, *traffic_)) {
    {
      std::lock_guard lock(writeMutex_);
      writing = false;
    }
    DisconnectSocketError(kWriteFailed);
    return false;
  }
  if (index == batch.size()) return true;
  // The pool item, which waits for the socket anyway, goes on to write what queued meanwhile
  // (waiting too) rather than handing each later batch to another item.
  TransportThreads::Post([self = shared_from_this(), batch = std::move(batch), index, offset]() mutable {
    if (self->WriteBatch(std::move(batch), index, offset, false, true)) self->BatchDone(true);
  });
  return false;
}

bool Connection::FinishBatch() {
  std::lock_guard lock(writeMutex_);
  writing = false;
  return !writeBuffer.empty();
}

void Connection::BatchDone(bool mainThread) {
  if (FinishBatch()) WriteQueueBytes_Process(mainThread);
}

// --- loops --------------------------------------------------------------------------------

bool Connection::Sleep(double seconds) {
  std::unique_lock lock(sleepMutex_);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                            std::chrono::duration<double>(std::max(0.0, seconds)));
  return !sleepCv_.wait_until(lock, until, [this] { return disposed_ || status_ == ConnectionStatus::Disconnected; });
}

void Connection::KeepAliveLoop() {
  while (status_ == ConnectionStatus::Connected && !disposed_) {
    if (!Sleep(KeepAliveTime())) return;
    if (status_ != ConnectionStatus::Connected) return;
    Step([](LinkState& state) { return state.KeepAliveDue(); }, false);
  }
}

void Connection::KeepAliveWebSocket() {
  if (status_ != ConnectionStatus::Connected || disposed_) return;
  auto timer = std::make_shared<asio::steady_timer>(
      detail::TransportIo(),
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(KeepAliveTime())));
  std::weak_ptr<Connection> weak = shared_from_this();
  timer->async_wait([weak, timer](const boost::system::error_code& ec) {
    auto self = weak.lock();
    if (ec || !self || self->disposed_ || self->status_ != ConnectionStatus::Connected) return;
    self->Step([](LinkState& state) { return state.KeepAliveDue(); }, false);
    self->KeepAliveWebSocket();
  });
}

void Connection::Ckeck_disconnect_loop() {
  TransportThreads::Start([self = shared_from_this()] { self->SilenceCheckLoop(); });
}

void Connection::SilenceCheckLoop() {
  while (status_ != ConnectionStatus::Disconnected && !disposed_) {
    if (!Sleep(KeepAliveTime())) return;
    Step([](LinkState& state) { return state.CheckSilence(NowSeconds()); }, false);
  }
}

double Connection::LastDataReceived() const {
  std::lock_guard lock(stateMutex_);
  return state_.LastDataReceived(NowSeconds());
}

bool Connection::IsLowConnection() const {
  std::lock_guard lock(stateMutex_);
  return state_.IsLowConnection(NowSeconds());
}

void Connection::SetConfig(int bufferSize, bool NoDelay) {
  bufferSize_ = bufferSize;
  noDelay_ = NoDelay;
  if (tcp::socket* socket = io_->sock.load()) {
    boost::system::error_code ec;  // failures here are ignored
    socket->set_option(tcp::no_delay(NoDelay), ec);
    socket->set_option(asio::socket_base::receive_buffer_size(bufferSize), ec);
    socket->set_option(asio::socket_base::send_buffer_size(bufferSize), ec);
  }
}

// --- ending -------------------------------------------------------------------------------

void Connection::Ended() {
  {
    std::lock_guard lock(writeMutex_);
    if (!closeQueued_) writeBuffer.clear();  // a close packet still waiting goes out after the batch
  }
  { std::lock_guard lock(sleepMutex_); }
  sleepCv_.notify_all();
  io_->StopReading();
}

void Connection::_Disconnect() {
  Step([](LinkState& state) { return state.MarkEnded(); }, false);
}

void Connection::_Disconnect(DisconnectReason resone) {
  Step([resone](LinkState& state) { return state.Fail(resone); }, false);
}

void Connection::DisconnectSocketError(int code) {
  Step([code](LinkState& state) { return state.SocketError(code); }, false);
}

void Connection::Disconnect(bool mainThread) {
  if (status_ == ConnectionStatus::Disconnected) return;
  closeQueued_ = true;
  Step([mainThread](LinkState& state) { return state.Close(mainThread); }, mainThread);
}

Connection::HeldWrites::HeldWrites(std::shared_ptr<Connection> link) : link_(std::move(link)), outer_(t_raising) {
  if (!link_ || outer_ == link_.get()) {
    link_.reset();  // held already further out
    return;
  }
  t_raising = link_.get();
}

Connection::HeldWrites::~HeldWrites() {
  try {
    Release();
  } catch (const std::exception& e) {
    Util::LogError(e);
  } catch (...) {
    Util::LogError(std::string_view("held writes failed"));
  }
}

void Connection::HeldWrites::Release() {
  if (!link_) return;
  const auto link = std::move(link_);
  link_.reset();
  t_raising = outer_;
  link->FlushHeld(false);
}

void Connection::FlushHeld(bool mainThread) {
  if (!writeHeld_.exchange(false)) return;
  const Connection* const raising = t_raising;
  if (raising == this) t_raising = nullptr;
  WriteQueueBytes_Process(mainThread);
  t_raising = raising;
}

void Connection::Dispose() {
  FlushHeld(false);
  if (disposed_.exchange(true)) return;
  { std::lock_guard lock(sleepMutex_); }
  sleepCv_.notify_all();
  ShutdownSockets();
}

void Connection::ShutdownSockets() {
  if (tcp::socket* socket = io_->sock.load()) ::shutdown(socket->native_handle(), SHUT_RDWR);
  std::shared_ptr<VelmoUdpClient> udp;
  std::shared_ptr<WebSocketClient> ws;
  {
    std::lock_guard lock(io_->mutex);
    udp = io_->udp;
    ws = io_->ws;
  }
  if (udp) udp->Close();
  if (ws) ws->Close();
}

}  // namespace Velmo::Core
