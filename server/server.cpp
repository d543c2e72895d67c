#include "server/server.h"

#include <array>
#include <chrono>
#include <deque>
#include <future>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "core/packet_reader.h"
#include "core/packet_writer.h"
#include "core/message_codec.h"
#include "core/packet.h"
#include "core/packet_parser.h"
#include "core/velmo_udp_client.h"
#include "engine/log.h"
#include "server/session_state.h"

namespace korvask::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace http = beast::http;
using asio::ip::tcp;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;
using Velmo::Connection::Packet;
using Velmo::Connection::PacketParser;
using Velmo::Core::PacketReader;
using Velmo::Core::PacketWriter;
using Velmo::Core::MessageCodec;

namespace {

std::chrono::nanoseconds Seconds(double s) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(std::max(0.0, s)));
}

std::vector<uint8_t> TextPayload(std::string_view text) {
  PacketWriter w;
  w.WriteText(text);
  return w.Take();
}

}  // namespace

namespace detail {

class Link;

struct SessionRecord {
  std::shared_ptr<ClientSession> session;
  std::shared_ptr<MessageHandler> handler;
  SessionState state;
  std::shared_ptr<Link> link;
  bool linkReady = false;  // frames may go out on the link (after 20, or after 22 and the resend)
  int32_t messageNumber = 0;
  std::shared_ptr<asio::steady_timer> timer;  // resume window, or the delayed resume answer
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
  asio::io_context io;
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
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (;;) {
      std::string id;
      uint64_t v = rng();
      for (int i = 0; i < 16; ++i, v >>= 4) id += kHex[v & 0xF];
      if (!sessions.count(id)) return id;
    }
  }

  void Accept();
  void Sniff(tcp::socket socket);
  void UpgradeWebSocket(tcp::socket socket);
  void StartLink(const std::shared_ptr<Link>& link);
  void UdpReceive();
  void OnLinkPacket(const std::shared_ptr<Link>& link, const Packet& packet);
  void OnFrame(const std::shared_ptr<Link>& link, std::span<const uint8_t> frame);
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
  explicit Link(ServerCore& core) : core(core), keepAlive(core.io) {
    parser.onReadyPacket.Subscribe([this](const Packet& p) { core_OnPacket(p); });
  }
  virtual ~Link() = default;

  void Begin() {
    lastData = Clock::now();
    ScheduleKeepAlive();
    StartReading();
  }

  void Received(std::span<const uint8_t> bytes) {
    if (closed) return;
    try {
      if (!parser.NextParse(bytes)) {
        engine::Log::Warning("server: link stream broken (bad packet length); link dropped");
        Abort();
      }
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("server: bad input on a link, link dropped: ") + e.what());
      Abort();
    }
  }

  void SendPacket(uint8_t type, std::span<const uint8_t> payload) {
    Write(Packet::Make(type, 0, 0, std::vector<uint8_t>(payload.begin(), payload.end())).ToBytes());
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
    if (core.faults.splitWrites) {
      for (uint8_t b : bytes) out.push_back({b});
    } else if (!bytes.empty()) {
      out.push_back(std::move(bytes));
    }
    if (dropping) closeAfterWrites = true;
    Pump();
  }

  void CloseAfterWrites() {
    closeAfterWrites = true;
    Pump();
  }

  void Abort() {
    if (closed) return;
    closed = true;
    boost::system::error_code ec;
    keepAlive.cancel();
    CloseTransport();
    core.OnLinkClosed(shared_from_this());
  }

  ServerCore& core;
  PacketParser parser;
  bool handshaken = false;
  std::string serviceName;
  std::string sessionId;
  int64_t udpId = 0;
  Clock::time_point lastData;
  int64_t dropAfter = -1;
  bool dropping = false;
  bool closed = false;

 protected:
  virtual void StartReading() = 0;
  virtual void WriteOne(const std::vector<uint8_t>& bytes, std::function<void(bool)> done) = 0;
  virtual void CloseTransport() = 0;

 private:
  void core_OnPacket(const Packet& p) {
    if (closed) return;  // the rest of a read after the link was dropped
    lastData = Clock::now();
    core.OnLinkPacket(shared_from_this(), p);
  }

  void Emit(const std::vector<uint8_t>& frame, bool guaranteed) {
    SendPacket(2, frame);
    if (guaranteed && core.faults.duplicateFrames) {
      SendPacket(2, frame);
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
    if (closed || writing) return;
    if (out.empty()) {
      if (closeAfterWrites) Abort();
      return;
    }
    writing = true;
    auto buffer = std::make_shared<std::vector<uint8_t>>(std::move(out.front()));
    out.pop_front();
    WriteOne(*buffer, [self = shared_from_this(), buffer](bool ok) {
      self->writing = false;
      if (!ok) return self->Abort();
      self->Pump();
    });
  }

  void ScheduleKeepAlive() {
    keepAlive.expires_after(Seconds(core.options.keepAliveTime));
    keepAlive.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
      if (ec || self->closed) return;
      if (Clock::now() - self->lastData > Seconds(self->core.options.linkSilenceLimit)) return self->Abort();
      self->SendPacket(8, {});
      self->ScheduleKeepAlive();
    });
  }

  asio::steady_timer keepAlive;
  std::optional<std::vector<uint8_t>> held;
  std::deque<std::vector<uint8_t>> out;
  bool writing = false;
  bool closeAfterWrites = false;
};

class TcpLink final : public Link {
 public:
  TcpLink(ServerCore& core, tcp::socket s) : Link(core), socket_(std::move(s)) {
    boost::system::error_code ec;
    socket_.set_option(tcp::no_delay(true), ec);
  }

 protected:
  void StartReading() override {
    socket_.async_read_some(asio::buffer(buffer_), [self = Self()](const boost::system::error_code& ec, size_t n) {
      if (ec) return self->Abort();
      self->Received(std::span<const uint8_t>(self->buffer_.data(), n));
      if (!self->closed) self->StartReading();
    });
  }
  void WriteOne(const std::vector<uint8_t>& bytes, std::function<void(bool)> done) override {
    asio::async_write(socket_, asio::buffer(bytes),
                      [done = std::move(done)](const boost::system::error_code& ec, size_t) { done(!ec); });
  }
  void CloseTransport() override {
    boost::system::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
  }

 private:
  std::shared_ptr<TcpLink> Self() { return std::static_pointer_cast<TcpLink>(shared_from_this()); }
  tcp::socket socket_;
  std::array<uint8_t, 16384> buffer_{};
};

class WsLink final : public Link {
 public:
  WsLink(ServerCore& core, tcp::socket s) : Link(core), ws(std::move(s)) {}
  websocket::stream<beast::tcp_stream> ws;

 protected:
  void StartReading() override {
    ws.binary(true);
    ws.async_read(buffer_, [self = Self()](const boost::system::error_code& ec, size_t) {
      if (ec) return self->Abort();
      const auto data = self->buffer_.cdata();
      self->Received(std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size()));
      self->buffer_.consume(self->buffer_.size());
      if (!self->closed) self->StartReading();
    });
  }
  void WriteOne(const std::vector<uint8_t>& bytes, std::function<void(bool)> done) override {
    ws.async_write(asio::buffer(bytes),
                   [done = std::move(done)](const boost::system::error_code& ec, size_t) { done(!ec); });
  }
  void CloseTransport() override {
    boost::system::error_code ec;
    beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(ws).socket().close(ec);
  }

 private:
  std::shared_ptr<WsLink> Self() { return std::static_pointer_cast<WsLink>(shared_from_this()); }
  beast::flat_buffer buffer_;
};

// --- accepting ----------------------------------------------------------------------------

void ServerCore::Accept() {
  acceptor.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
    if (!acceptor.is_open()) return;
    if (!ec) Sniff(std::move(socket));
    Accept();
  });
}

// HTTP (a WebSocket upgrade) starts with "GET"; a raw link starts with a link packet type.
void ServerCore::Sniff(tcp::socket socket) {
  auto s = std::make_shared<tcp::socket>(std::move(socket));
  auto first = std::make_shared<std::array<uint8_t, 1>>();
  s->async_receive(asio::buffer(*first), tcp::socket::message_peek,
                   [this, s, first](const boost::system::error_code& ec, size_t n) {
                     if (ec || n == 0 || !running) return;
                     if ((*first)[0] == 'G') return UpgradeWebSocket(std::move(*s));
                     StartLink(std::make_shared<TcpLink>(*this, std::move(*s)));
                   });
}

void ServerCore::UpgradeWebSocket(tcp::socket socket) {
  auto link = std::make_shared<WsLink>(*this, std::move(socket));
  auto request = std::make_shared<http::request<http::string_body>>();
  auto buffer = std::make_shared<beast::flat_buffer>();
  http::async_read(link->ws.next_layer(), *buffer, *request,
                   [this, link, request, buffer](const boost::system::error_code& ec, size_t) {
                     if (ec || !running) return;
                     const std::string_view target(request->target().data(), request->target().size());
                     const std::string_view path = target.substr(0, target.find('?'));
                     if (path != "/velmo-websocket" || !websocket::is_upgrade(*request)) {
                       auto response = std::make_shared<http::response<http::string_body>>(http::status::not_found,
                                                                                         request->version());
                       response->body() = "not found";
                       response->prepare_payload();
                       http::async_write(link->ws.next_layer(), *response,
                                         [link, response](const boost::system::error_code&, size_t) {
                                           boost::system::error_code ignored;
                                           beast::get_lowest_layer(link->ws).socket().close(ignored);
                                         });
                       return;
                     }
                     link->ws.async_accept(*request, [this, link](const boost::system::error_code& ec2) {
                       if (ec2 || !running) return;
                       StartLink(link);
                     });
                   });
}

void ServerCore::StartLink(const std::shared_ptr<Link>& link) {
  link->udpId = nextUdpId++;
  links.insert(link);
  link->Begin();
}

// The side channel: a well-formed datagram tagged with the id of a live link is echoed.
void ServerCore::UdpReceive() {
  udpSocket.async_receive_from(asio::buffer(udpBuffer), udpFrom, [this](const boost::system::error_code& ec, size_t n) {
    if (!udpSocket.is_open()) return;
    if (!ec) {
      std::span<const uint8_t> body;
      if (Velmo::Core::VelmoUdpClient::Unframe(std::span<const uint8_t>(udpBuffer.data(), n), body) && body.size() >= 8) {
        const int64_t id = static_cast<int64_t>(PacketReader::GetLE(body.data(), 8));
        bool known = false;
        for (const auto& l : links) known = known || l->udpId == id;
        boost::system::error_code ignored;
        if (known && !faults.silent) udpSocket.send_to(asio::buffer(udpBuffer.data(), n), udpFrom, 0, ignored);
      }
    }
    UdpReceive();
  });
}

// --- link packets and session frames ------------------------------------------------------

void ServerCore::OnLinkPacket(const std::shared_ptr<Link>& link, const Packet& packet) {
  switch (packet.type) {
    case 50: {
      PacketReader r(packet.payload);
      const std::string service = r.ReadText();
      const std::string listener = r.ReadText();
      const bool knownListener = listener.empty() || listener == "NONE" || listener == options.listenerId;
      if (faults.refuseListener || !knownListener) {
        link->SendPacket(53, {});
        link->CloseAfterWrites();
        return;
      }
      if (!HandlerFor(service)) {
        engine::Log::Warning("server: no service named \"" + service + "\"");
        link->SendPacket(7, {});
        link->CloseAfterWrites();
        return;
      }
      link->handshaken = true;
      link->serviceName = service;
      ++handshakes;
      link->SendPacket(9, TextPayload(options.listenerId));
      PacketWriter w;
      w.WriteInt64(link->udpId);
      link->SendPacket(30, w.bytes());
      return;
    }
    case 2:
      if (!link->handshaken) link->handshaken = true;  // a link without a handshake: the default service
      OnFrame(link, packet.payload);
      return;
    case 7:
      if (!link->sessionId.empty()) CloseSession(link->sessionId, CloseReason::ClientClosed, false);
      link->CloseAfterWrites();
      return;
    default:
      return;  // keep-alives and kinds this server does not know
  }
}

void ServerCore::OnFrame(const std::shared_ptr<Link>& link, std::span<const uint8_t> frame) {
  if (frame.empty()) return;
  if (frame[0] == 20) {
    if (link->sessionId.empty()) OpenSession(link);
    return;
  }
  if (frame[0] == 21) {
    PacketReader r(frame.subspan(1));
    ResumeSession(link, r.ReadText());
    return;
  }
  const std::string id = link->sessionId;
  auto it = sessions.find(id);
  if (it == sessions.end() || it->second.link != link) return;
  // A malformed frame throws before the session state changes; the link is dropped.
  const auto in = it->second.state.Receive(frame);
  if (in.ack) link->SendFrame(SessionState::AckFrame(*in.ack), false);
  for (const auto& message : in.messages) Deliver(id, message);
}

void ServerCore::OpenSession(const std::shared_ptr<Link>& link) {
  auto handler = HandlerFor(link->serviceName);
  if (!handler) return link->Abort();
  const std::string id = NewSessionId();
  auto session = std::make_shared<ClientSession>(*this, id, link->serviceName);
  SessionRecord& rec = sessions[id];
  rec.session = session;
  rec.handler = handler;
  rec.link = link;
  rec.linkReady = true;
  session->hasLink_ = true;
  link->sessionId = id;
  link->SendFrame(SessionState::OpenedFrame(id), false);
  try {
    handler->OnOpen(session);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("server: OnOpen failed: ") + e.what());
  }
}

void ServerCore::ResumeSession(const std::shared_ptr<Link>& link, const std::string& id) {
  auto it = sessions.find(id);
  if (it == sessions.end() || !link->sessionId.empty()) {
    link->SendPacket(7, {});  // no such session: the client ends it
    link->CloseAfterWrites();
    return;
  }
  SessionRecord& rec = it->second;
  if (rec.link && rec.link != link) {
    auto old = rec.link;
    rec.link.reset();
    old->sessionId.clear();
    old->Abort();
  }
  if (rec.timer) rec.timer->cancel();
  rec.timer.reset();
  rec.link = link;
  rec.linkReady = false;  // nothing new goes out before the answer and the resend
  rec.session->hasLink_ = true;
  link->sessionId = id;
  const int delay = faults.resumeDelayMs;
  if (delay <= 0) return AnswerResume(id, link);
  rec.timer = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(delay));
  rec.timer->async_wait([this, id, weak = std::weak_ptr<Link>(link)](const boost::system::error_code& ec) {
    if (ec) return;
    if (auto l = weak.lock()) AnswerResume(id, l);
  });
}

void ServerCore::AnswerResume(const std::string& id, const std::shared_ptr<Link>& link) {
  auto it = sessions.find(id);
  if (it == sessions.end() || it->second.link != link || link->closed) return;
  SessionRecord& rec = it->second;
  rec.timer.reset();
  link->SendFrame(std::vector<uint8_t>{22}, false);
  for (const auto& entry : rec.state.Unacknowledged()) link->SendFrame(entry.frame, true, entry.number == 1);
  rec.linkReady = true;
  ++resumes;
}

void ServerCore::Deliver(const std::string& id, const SessionState::Incoming::Message& message) {
  auto it = sessions.find(id);
  if (it == sessions.end()) return;
  const auto session = it->second.session;
  const auto handler = it->second.handler;
  try {
    if (message.control) {
      PacketReader r(message.bytes);
      const std::string name = r.ReadText();
      const bool flag = r.ReadBool();
      if (name == "BackgroundMode") session->backgroundMode_ = flag;
      if (name == "HoldMode") session->holdMode_ = flag;
      handler->OnControl(session, name, flag);
      return;
    }
    std::vector<MessageCodec::Message> messages;
    try {
      messages = MessageCodec::Decode(message.bytes);
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("server: bad message skipped: ") + e.what());
      return;
    }
    for (auto& m : messages) {
      if (!session->open_) return;
      if (m.kind == MessageCodec::kBytes) {
        handler->OnBytes(session, m.data);
      } else {
        handler->OnString(session, std::string(m.data.begin(), m.data.end()));
      }
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("server: message handling failed: ") + e.what());
  }
}

void ServerCore::OnLinkClosed(const std::shared_ptr<Link>& link) {
  links.erase(link);
  if (link->sessionId.empty()) return;
  auto it = sessions.find(link->sessionId);
  if (it == sessions.end() || it->second.link != link) return;
  SessionRecord& rec = it->second;
  rec.link.reset();
  rec.linkReady = false;
  rec.session->hasLink_ = false;
  rec.timer = std::make_shared<asio::steady_timer>(io, Seconds(options.resumeWindow));
  rec.timer->async_wait([this, id = link->sessionId](const boost::system::error_code& ec) {
    if (ec) return;
    auto found = sessions.find(id);
    if (found != sessions.end() && !found->second.link) CloseSession(id, CloseReason::ResumeTimeout, false);
  });
}

void ServerCore::CloseSession(const std::string& id, CloseReason reason, bool tellClient) {
  auto it = sessions.find(id);
  if (it == sessions.end()) return;
  SessionRecord rec = std::move(it->second);
  sessions.erase(it);
  rec.session->open_ = false;
  rec.session->hasLink_ = false;
  if (rec.timer) rec.timer->cancel();
  if (rec.link) {
    rec.link->sessionId.clear();
    if (tellClient) rec.link->SendPacket(7, {});
    rec.link->CloseAfterWrites();
  }
  try {
    rec.handler->OnClose(rec.session, reason);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("server: OnClose failed: ") + e.what());
  }
}

void ServerCore::SendGuaranteed(const std::string& id, std::span<const uint8_t> packet) {
  auto it = sessions.find(id);
  if (it == sessions.end()) return;
  SessionRecord& rec = it->second;
  const auto& frame = rec.state.Guaranteed(packet);
  if (rec.link && rec.linkReady) rec.link->SendFrame(frame, true, rec.state.PacketNumber() == 1);
}

void ServerCore::SendMessage(const ClientSession& session, uint8_t kind, bool compress, std::span<const uint8_t> bytes) {
  auto it = sessions.find(session.Id());
  if (it == sessions.end()) return;
  const auto packet = MessageCodec::Encode(kind, compress, ++it->second.messageNumber, bytes);
  SendGuaranteed(session.Id(), packet);
}

void ServerCore::SendGroup(const ClientSession& session, const std::vector<OutgoingMessage>& messages) {
  auto it = sessions.find(session.Id());
  if (it == sessions.end() || messages.empty()) return;
  std::vector<uint8_t> entries;
  for (const auto& m : messages) {
    const uint8_t kind = m.text ? MessageCodec::kString : MessageCodec::kBytes;
    MessageCodec::AppendEntry(entries, MessageCodec::Encode(kind, m.compress, ++it->second.messageNumber, m.bytes));
  }
  const auto group =
      MessageCodec::EncodeGroup(++it->second.messageNumber, static_cast<int32_t>(messages.size()), entries);
  SendGuaranteed(session.Id(), group);
}

void ServerCore::Shutdown() {
  running = false;
  boost::system::error_code ec;
  acceptor.close(ec);
  udpSocket.close(ec);
  for (const auto& m : modules) {
    try {
      m->Stop();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("server: module stop failed: ") + e.what());
    }
  }
  std::vector<std::string> ids;
  for (const auto& [id, rec] : sessions) ids.push_back(id);
  for (const auto& id : ids) CloseSession(id, CloseReason::ServerStopped, false);
  const auto all = links;
  for (const auto& l : all) l->Abort();
}

}  // namespace detail

// --- ClientSession ------------------------------------------------------------------------

void ClientSession::Run(std::function<void(ClientSession&)> fn) {
  asio::dispatch(core_.io, [self = shared_from_this(), fn = std::move(fn)] { fn(*self); });
}

void ClientSession::SendString(std::string text, bool compress) {
  Run([text = std::move(text), compress](ClientSession& s) {
    s.core_.SendMessage(s, MessageCodec::kString, compress,
                        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  });
}

void ClientSession::SendBytes(std::vector<uint8_t> bytes, bool compress) {
  Run([bytes = std::move(bytes), compress](ClientSession& s) {
    s.core_.SendMessage(s, MessageCodec::kBytes, compress, bytes);
  });
}

void ClientSession::SendGroup(std::vector<OutgoingMessage> messages) {
  Run([messages = std::move(messages)](ClientSession& s) { s.core_.SendGroup(s, messages); });
}

void ClientSession::SendPacket(std::vector<uint8_t> packet) {
  Run([packet = std::move(packet)](ClientSession& s) { s.core_.SendGuaranteed(s.id_, packet); });
}

void ClientSession::Close() {
  Run([](ClientSession& s) { s.core_.CloseSession(s.id_, CloseReason::ServerClosed, true); });
}

// --- Server -------------------------------------------------------------------------------

Server::Server(ServerOptions options) : core_(std::make_unique<detail::ServerCore>(*this, std::move(options))) {}

Server::~Server() { Stop(); }

bool Server::Start(std::string* error) {
  auto& c = *core_;
  if (c.running) return true;
  boost::system::error_code ec;
  const auto address = asio::ip::make_address(c.options.address, ec);
  if (ec) {
    if (error) *error = "bad address: " + c.options.address;
    return false;
  }
  const tcp::endpoint endpoint(address, c.options.port);
  c.acceptor.open(endpoint.protocol(), ec);
  if (!ec) c.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) c.acceptor.bind(endpoint, ec);
  if (!ec) c.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    if (error) *error = ec.message();
    boost::system::error_code ignored;
    c.acceptor.close(ignored);
    return false;
  }
  c.port = c.acceptor.local_endpoint().port();
  if (c.options.udp) {
    c.udpSocket.open(address.is_v4() ? udp::v4() : udp::v6(), ec);
    if (!ec) c.udpSocket.bind(udp::endpoint(address, c.port), ec);
    if (ec) {
      engine::Log::Warning("server: no UDP side channel: " + ec.message());
      boost::system::error_code ignored;
      c.udpSocket.close(ignored);
    }
  }
  c.running = true;
  c.guard.emplace(c.io.get_executor());
  asio::post(c.io, [&c, this] {
    c.Accept();
    if (c.udpSocket.is_open()) c.UdpReceive();
    for (const auto& m : c.modules) m->Start(*this);
  });
  c.thread = std::thread([&c] {
    for (;;) {
      try {
        c.io.run();
        return;
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("server: handler failed: ") + e.what());
      }
    }
  });
  return true;
}

void Server::Stop() {
  auto& c = *core_;
  if (!c.thread.joinable()) return;
  c.OnIo([&c] {
    c.Shutdown();
    return 0;
  });
  c.guard.reset();
  c.io.stop();
  c.thread.join();
  c.io.restart();
}

bool Server::Running() const { return core_->running; }
uint16_t Server::Port() const { return core_->port; }
const ServerOptions& Server::Options() const { return core_->options; }
boost::asio::io_context& Server::io() { return core_->io; }
FaultSwitch& Server::Faults() { return core_->faults; }
int Server::HandshakeCount() const { return core_->handshakes; }
int Server::ResumeCount() const { return core_->resumes; }

void Server::AddService(const std::string& name, std::shared_ptr<MessageHandler> handler) {
  std::lock_guard lock(core_->servicesMutex);
  core_->services[name] = std::move(handler);
}

void Server::AddModule(std::shared_ptr<ServerModule> module) {
  auto& c = *core_;
  if (!c.running) {
    c.modules.push_back(std::move(module));
    return;
  }
  asio::post(c.io, [&c, this, module = std::move(module)] {
    c.modules.push_back(module);
    module->Start(*this);
  });
}

void Server::Post(std::function<void()> fn) { asio::post(core_->io, std::move(fn)); }

void Server::SendCloseToAll() {
  core_->OnIo([this] {
    for (const auto& l : core_->links) l->SendPacket(7, {});
    return 0;
  });
}

void Server::DropAllLinks() {
  core_->OnIo([this] {
    const auto all = core_->links;
    for (const auto& l : all) l->Abort();
    return 0;
  });
}

void Server::DropLinksAfter(int64_t bytes) {
  core_->OnIo([this, bytes] {
    for (const auto& l : core_->links) l->dropAfter = bytes;
    return 0;
  });
}

void Server::SendRawToAllLinks(std::vector<uint8_t> bytes) {
  core_->OnIo([this, &bytes] {
    for (const auto& l : core_->links) l->Write(bytes);
    return 0;
  });
}

void Server::SendRawFrameToAllLinks(std::vector<uint8_t> frame) {
  core_->OnIo([this, &frame] {
    for (const auto& l : core_->links) l->SendPacket(2, frame);
    return 0;
  });
}

std::vector<std::shared_ptr<ClientSession>> Server::Sessions() {
  return core_->OnIo([this] {
    std::vector<std::shared_ptr<ClientSession>> out;
    for (const auto& [id, rec] : core_->sessions) out.push_back(rec.session);
    return out;
  });
}

size_t Server::LinkCount() {
  return core_->OnIo([this] { return core_->links.size(); });
}

}  // namespace korvask::server
