#include "core/connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "core/packet_reader.h"
#include "core/packet_writer.h"
#include "core/detail/transport_io.h"
#include "core/packet.h"
#include "core/packet_parser.h"
#include "core/transport_threads.h"
#include "core/util.h"
#include "core/velmo_udp_client.h"
#include "core/web_socket_client.h"

namespace Velmo::Core {

namespace asio = boost::asio;
using asio::ip::tcp;
using Velmo::Connection::Packet;
using Velmo::Connection::PacketParser;

namespace {

constexpr int kTimedOut = 10060;
constexpr int kRefused = 10061;
constexpr int kHostDown = 10064;
constexpr int kHostUnreachable = 10065;
constexpr int kHostNotFound = 11001;
constexpr int kWriteFailed = -1;

// Windows Sockets numbering of a socket or resolver error.
int WinSockCode(const boost::system::error_code& ec) {
  if (ec == asio::error::connection_refused) return kRefused;
  if (ec == asio::error::timed_out) return kTimedOut;
  if (ec == asio::error::host_unreachable || ec == asio::error::network_unreachable) return kHostUnreachable;
  if (ec.category() == boost::system::system_category() && ec.value() == EHOSTDOWN) return kHostDown;
  if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
      ec == asio::error::no_data || ec == asio::error::no_recovery)
    return kHostNotFound;
  if (ec == asio::error::connection_reset) return 10054;
  return ec.value() != 0 ? ec.value() : kWriteFailed;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct Connection::Io {
  asio::io_context ctx;  // owns the TCP socket's services; synchronous use only, never run
  std::unique_ptr<tcp::socket> socket;
  std::atomic<tcp::socket*> sock{nullptr};  // published once the socket is connected
  std::mutex mutex;                          // guards udp and ws
  std::shared_ptr<VelmoUdpClient> udp;
  std::shared_ptr<WebSocketClient> ws;
};

std::shared_ptr<Connection> Connection::Create() { return std::shared_ptr<Connection>(new Connection()); }

Connection::Connection() : packetParser(std::make_unique<PacketParser>()), io_(std::make_unique<Io>()) {}

Connection::~Connection() {
  ShutdownSockets();
  if (io_->socket) {
    boost::system::error_code ec;
    io_->socket->close(ec);
  }
}

std::optional<std::string> Connection::ListenerId() const {
  std::lock_guard lock(infoMutex_);
  return listenerId_;
}

DisconnectReason Connection::ReasonForSocketError(int code) {
  switch (code) {
    case kTimedOut: return DisconnectReason::LowNetwork;
    case kRefused: return DisconnectReason::ServerDown;
    case kHostDown:
    case kHostUnreachable:
    case kHostNotFound: return DisconnectReason::NotFoundHost;
    default: return DisconnectReason::None;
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
    std::lock_guard lock(infoMutex_);
    serviceName_ = std::move(ServiceName);
    handshakeListener_ = std::move(ListenerId);
  }
  if (auto url = WebSocketUrl(Hostname, Port, serviceName_.value_or(""))) {
    WebSocketConnect(*url);
    return;
  }
  ConnectionStatus expected = ConnectionStatus::Disconnected;
  if (!status_.compare_exchange_strong(expected, ConnectionStatus::Connecting)) return;
  TransportThreads::Start([self = shared_from_this(), host = std::string(Hostname), Port] {
    self->TcpConnectSequence(host, Port);
  });
}

void Connection::TcpConnectSequence(std::string host, int port) {
  Ckeck_disconnect_loop();  // before the attempt, so that an attempt that hangs is cut off
  try {
    RestartStopwatch();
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

    packetParser = std::make_unique<PacketParser>();
    packetParser->onReadyPacket.Subscribe([this](const Packet& p) { Dispatch(p); });
    io_->socket = std::move(socket);
    io_->sock.store(io_->socket.get());
    if (disposed_) ShutdownSockets();

    RestartStopwatch();
    SendHandshakeOrConnect();
    Loop_send_keepAlive();
    Begin_Received();
  } catch (const boost::system::system_error& e) {
    DisconnectSocketError(WinSockCode(e.code()));
  } catch (const std::exception&) {
    DisconnectSocketError(kTimedOut);
  }
}

void Connection::SendHandshakeOrConnect() {
  std::optional<std::string> service, listener;
  {
    std::lock_guard lock(infoMutex_);
    service = serviceName_;
    listener = handshakeListener_;
  }
  if (service) {
    PacketWriter w;
    w.WriteText(*service);
    w.WriteText(listener.value_or(""));
    QueuePacket(kHandshake, w.bytes());
    WriteQueueBytes_Process(false);
  }
  if (!service || service->empty()) {
    ConnectionStatus expected = ConnectionStatus::Connecting;
    if (status_.compare_exchange_strong(expected, ConnectionStatus::Connected)) OnConnected.Raise();
  }
}

void Connection::WebSocketConnect(const std::string& url) {
  isWebSocket_ = true;
  packetParser = std::make_unique<PacketParser>();
  packetParser->onReadyPacket.Subscribe([this](const Packet& p) { Dispatch(p); });
  auto ws = WebSocketClient::Create(url);
  std::weak_ptr<Connection> weak = shared_from_this();
  ws->OnMessage.Subscribe([weak](std::span<const uint8_t> bytes) {
    auto self = weak.lock();
    if (!self || self->disposed_) return;
    try {
      if (!self->packetParser->NextParse(bytes)) {
        Util::LogError(std::string_view("Link stream is broken: bad packet length"));
        self->_Disconnect(DisconnectReason::None);
      }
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
  status_ = ConnectionStatus::Connecting;
  ws->Connect();
}

void Connection::WebSocketOpened() {
  if (disposed_) return;
  RestartStopwatch();
  SendHandshakeOrConnect();
  KeepAliveWebSocket();
}

// --- inbound ------------------------------------------------------------------------------

void Connection::Dispatch(const Packet& packet) {
  RestartStopwatch();
  switch (packet.type) {
    case kData:
      OnReceivedPacket.Raise(packet.payload);
      break;
    case kClose:
      _Disconnect(DisconnectReason::RemoteDisconnect);
      break;
    case kAccepted: {
      if (status_ != ConnectionStatus::Connecting) break;
      PacketReader r(packet.payload);
      std::string id = r.ReadText();
      {
        std::lock_guard lock(infoMutex_);
        listenerId_ = std::move(id);
      }
      ConnectionStatus expected = ConnectionStatus::Connecting;
      if (!status_.compare_exchange_strong(expected, ConnectionStatus::Connected)) break;
      OnConnected.Raise();
      Loop_send_keepAlive();
      break;
    }
    case kUdpId: {
      PacketReader r(packet.payload);
      udpId_ = r.ReadInt64();
      break;
    }
    case kNoListener:
      _Disconnect(DisconnectReason::NotFoundInstanceListener);
      break;
    default:
      break;
  }
}

void Connection::Begin_Received() {
  TransportThreads::Start([self = shared_from_this()] { self->ReaderLoop(); });
}

void Connection::ReaderLoop() {
  tcp::socket* socket = io_->sock.load();
  if (!socket) return;
  const int fd = socket->native_handle();
  std::vector<uint8_t> buffer(static_cast<size_t>(std::max(1, bufferSize_.load())));
  try {
    while (status_ != ConnectionStatus::Disconnected && !disposed_) {
      pollfd p{fd, POLLIN, 0};
      const int r = ::poll(&p, 1, 1);
      if (r == 0 || (r < 0 && errno == EINTR)) continue;
      if (static_cast<size_t>(bufferSize_) != buffer.size() && bufferSize_ > 0)
        buffer.assign(static_cast<size_t>(bufferSize_), 0);
      boost::system::error_code ec;
      const size_t n = socket->read_some(asio::buffer(buffer), ec);
      if (disposed_) return;
      if (ec == asio::error::eof || (!ec && n == 0)) {
        _Disconnect(DisconnectReason::None);
        return;
      }
      if (ec) {
        DisconnectSocketError(WinSockCode(ec));
        return;
      }
      const bool ok = packetParser->NextParse(buffer.data(), n);
      receivedBytes_ += static_cast<int64_t>(n);
      if (!ok) {
        Util::LogError(std::string_view("Link stream is broken: bad packet length"));
        _Disconnect(DisconnectReason::None);
        return;
      }
    }
  } catch (const std::exception& e) {
    Util::LogError(e);
    _Disconnect(DisconnectReason::None);
  }
}

void Connection::OnUdpBody(std::span<const uint8_t> body) {
  try {
    PacketReader r(body);
    if (r.ReadInt64() != udpId_) return;
    const auto data = r.ReadBytes(r.ReadInt32());
    OnReceivedUDPPacket.Raise(data);
  } catch (...) {
    // A short datagram or a handler's failure is ignored.
  }
}

// --- outbound -----------------------------------------------------------------------------

void Connection::Send(std::span<const uint8_t> bytes) {
  if (status_ != ConnectionStatus::Connected) return;
  QueuePacket(kData, bytes);
  WriteQueueBytes_Process(false);
}

void Connection::UDPSend(std::span<const uint8_t> bytes) {
  std::shared_ptr<VelmoUdpClient> udp;
  {
    std::lock_guard lock(io_->mutex);
    udp = io_->udp;
  }
  if (!udp) return;
  PacketWriter w(bytes.size() + 12);
  w.WriteInt64(udpId_);
  w.WriteInt32(static_cast<int32_t>(bytes.size()));
  w.WriteBytes(bytes);
  udp->Send(w.bytes());
}

void Connection::QueuePacket(uint8_t type, std::span<const uint8_t> payload) {
  const Packet packet(type, 0, 0, 0, static_cast<int32_t>(payload.size()), std::vector<uint8_t>(payload.begin(), payload.end()));
  auto bytes = packet.ToBytes();
  std::lock_guard lock(writeMutex_);
  if (status_ == ConnectionStatus::Disconnected && type != kClose) return;  // nothing leaves an ended link
  writeBuffer.push_back(std::move(bytes));
}

void Connection::WriteQueueBytes_Process(bool mainThread) {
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
      sentBytes_ += total;
      self->BatchDone(mainThread);
    });
    return;
  }
  if (mainThread) {
    WriteBatch(std::move(batch), mainThread);
    return;
  }
  TransportThreads::Post([self = shared_from_this(), batch = std::move(batch)]() mutable {
    self->WriteBatch(std::move(batch), false);
  });
}

void Connection::WriteBatch(std::vector<std::vector<uint8_t>> batch, bool mainThread) {
  tcp::socket* socket = io_->sock.load();
  if (!socket) {  // never connected: nothing can leave
    std::lock_guard lock(writeMutex_);
    writing = false;
    return;
  }
  for (const auto& a : batch) {
    boost::system::error_code ec;
    asio::write(*socket, asio::buffer(a), ec);
    if (ec) {
      {
        std::lock_guard lock(writeMutex_);
        writing = false;
      }
      DisconnectSocketError(kWriteFailed);
      return;
    }
    sentBytes_ += static_cast<int64_t>(a.size());
  }
  BatchDone(mainThread);
}

void Connection::BatchDone(bool mainThread) {
  bool more = false;
  {
    std::lock_guard lock(writeMutex_);
    more = !writeBuffer.empty();
    writing = false;
  }
  if (more) WriteQueueBytes_Process(mainThread);
}

// --- loops --------------------------------------------------------------------------------

bool Connection::Sleep(double seconds) {
  std::unique_lock lock(sleepMutex_);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                              std::chrono::duration<double>(std::max(0.0, seconds)));
  return !sleepCv_.wait_until(lock, until, [this] { return disposed_ || status_ == ConnectionStatus::Disconnected; });
}

void Connection::Loop_send_keepAlive() {
  if (status_ != ConnectionStatus::Connected) return;  // the loop started by reply 9 does the work
  TransportThreads::Start([self = shared_from_this()] { self->KeepAliveLoop(); });
}

void Connection::KeepAliveLoop() {
  while (status_ == ConnectionStatus::Connected && !disposed_) {
    if (!Sleep(keepAliveTime_)) return;
    if (status_ != ConnectionStatus::Connected) return;
    QueuePacket(kKeepAlive, {});
    WriteQueueBytes_Process(false);
  }
}

void Connection::KeepAliveWebSocket() {
  if (status_ != ConnectionStatus::Connected || disposed_) return;
  auto timer = std::make_shared<asio::steady_timer>(
      detail::TransportIo(),
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(keepAliveTime_.load())));
  std::weak_ptr<Connection> weak = shared_from_this();
  timer->async_wait([weak, timer](const boost::system::error_code& ec) {
    auto self = weak.lock();
    if (ec || !self || self->disposed_ || self->status_ != ConnectionStatus::Connected) return;
    self->QueuePacket(kKeepAlive, {});
    self->WriteQueueBytes_Process(false);
    self->KeepAliveWebSocket();
  });
}

void Connection::Ckeck_disconnect_loop() {
  TransportThreads::Start([self = shared_from_this()] { self->SilenceCheckLoop(); });
}

void Connection::SilenceCheckLoop() {
  while (status_ != ConnectionStatus::Disconnected && !disposed_) {
    if (!Sleep(keepAliveTime_)) return;
    if (LastDataReceived() > disconnectTime_) {
      DisconnectSocketError(kTimedOut);
      return;
    }
  }
}

void Connection::RestartStopwatch() { lastDataNs_ = NowNs(); }

double Connection::LastDataReceived() const {
  const int64_t last = lastDataNs_;
  if (last == 0) return 0.0;
  return static_cast<double>(NowNs() - last) / 1e9;
}

bool Connection::IsLowConnection() const { return LastDataReceived() > keepAliveTime_ * 1.5; }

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

bool Connection::MarkEnded() {
  const ConnectionStatus previous = status_.exchange(ConnectionStatus::Disconnected);
  {
    std::lock_guard lock(writeMutex_);
    if (!closeQueued_) writeBuffer.clear();  // a close packet still waiting goes out after the batch
  }
  {
    std::lock_guard lock(sleepMutex_);
  }
  sleepCv_.notify_all();
  return previous != ConnectionStatus::Disconnected;
}

void Connection::_Disconnect() { MarkEnded(); }

void Connection::_Disconnect(DisconnectReason resone) {
  if (MarkEnded()) {
    try {
      OnDisconnect.Raise(resone);
    } catch (...) {
      Dispose();
      throw;
    }
  }
  Dispose();
}

void Connection::DisconnectSocketError(int code) {
  if (!MarkEnded()) return;
  try {
    OnDisconnect.Raise(ReasonForSocketError(code));
  } catch (...) {
    Dispose();
    throw;
  }
  Dispose();
}

void Connection::Disconnect(bool mainThread) {
  if (status_ == ConnectionStatus::Disconnected) return;
  closeQueued_ = true;
  QueuePacket(kClose, {});
  WriteQueueBytes_Process(mainThread);
  if (mainThread) return;
  if (MarkEnded()) OnDisconnect.Raise(DisconnectReason::FromClient);
}

void Connection::Dispose() {
  if (disposed_.exchange(true)) return;
  {
    std::lock_guard lock(sleepMutex_);
  }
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
