// The local backend's listeners: TCP and WebSocket links on one port (told apart by their
// first bytes) and the UDP side channel on the same port number.
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "core/byte_codec.h"
#include "core/velmo_udp_client.h"
#include "server/detail/server_core.h"

namespace korvask::server::detail {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace http = beast::http;
using asio::ip::tcp;
using Velmo::Core::ByteReader;

namespace {

class TcpLink final : public Link {
 public:
  TcpLink(ServerCore& core, int64_t udpId, tcp::socket s) : Link(core, udpId), socket_(std::move(s)) {
    boost::system::error_code ec;
    socket_.set_option(tcp::no_delay(true), ec);
  }

 protected:
  void StartReading() override {
    socket_.async_read_some(asio::buffer(buffer_), [self = Self()](const boost::system::error_code& ec, size_t n) {
      if (ec) return self->Abort();
      self->Received(std::span<const uint8_t>(self->buffer_.data(), n));
      self->ReadMore();
    });
  }
  // The batch goes out at once as far as the socket takes it without waiting, finished here
  // (no trip through the io loop); what the socket does not take is written in the background.
  bool WriteBatch(const std::vector<std::vector<uint8_t>>& packets, std::function<void(bool)> done) override {
    iovec parts[kMaxGather];
    size_t count = 0, total = 0;
    for (const auto& p : packets) {
      parts[count].iov_base = const_cast<uint8_t*>(p.data());
      parts[count].iov_len = p.size();
      total += p.size();
      ++count;
    }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = count;
    ssize_t written;
    do {
      written = ::sendmsg(socket_.native_handle(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      asio::post(socket_.get_executor(), [done = std::move(done)] { done(false); });
      return false;
    }
    size_t skip = written > 0 ? static_cast<size_t>(written) : 0;
    if (skip == total) return true;
    std::vector<asio::const_buffer> rest;
    rest.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      if (skip >= parts[i].iov_len) {
        skip -= parts[i].iov_len;
        continue;
      }
      rest.emplace_back(static_cast<const uint8_t*>(parts[i].iov_base) + skip, parts[i].iov_len - skip);
      skip = 0;
    }
    asio::async_write(socket_, rest,
                      [done = std::move(done)](const boost::system::error_code& ec, size_t) { done(!ec); });
    return false;
  }
  static constexpr size_t kMaxGather = 64;
  size_t MaxGather() const override { return kMaxGather; }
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
  WsLink(ServerCore& core, int64_t udpId, tcp::socket s) : Link(core, udpId), ws(std::move(s)) {
    // A message is at most one link packet of the largest size (and its header).
    ws.read_message_max(static_cast<size_t>(Velmo::Connection::PacketParser::kDefaultMaxPayloadLength) + 64);
  }
  websocket::stream<beast::tcp_stream> ws;

 protected:
  void StartReading() override {
    ws.binary(true);
    ws.async_read(buffer_, [self = Self()](const boost::system::error_code& ec, size_t) {
      if (ec) return self->Abort();
      const auto data = self->buffer_.cdata();
      self->Received(std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size()));
      self->buffer_.consume(self->buffer_.size());
      self->ReadMore();
    });
  }
  // One message per packet: the client reads each message as one packet.
  bool WriteBatch(const std::vector<std::vector<uint8_t>>& packets, std::function<void(bool)> done) override {
    ws.async_write(asio::buffer(packets.front()),
                   [done = std::move(done)](const boost::system::error_code& ec, size_t) { done(!ec); });
    return false;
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

}  // namespace

// --- accepting ----------------------------------------------------------------------------

void ServerCore::Accept() {
  acceptor.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
    if (!acceptor.is_open()) return;
    if (!ec) {
      if (openSockets >= options.maxConnections) {
        limitLog.Note("too many connections (" + std::to_string(options.maxConnections) + ")");
        boost::system::error_code ignored;
        socket.close(ignored);
      } else {
        Sniff(std::move(socket), std::make_shared<SocketSlot>(openSockets));
      }
    }
    Accept();
  });
}

std::shared_ptr<Admission> ServerCore::Admit(std::function<void()> close) {
  if (admitting.size() >= std::max<size_t>(1, options.maxPendingHandshakes)) {
    limitLog.Note("too many connections without a session; the oldest was closed");
    const auto oldest = admitting.begin()->second;
    CloseAdmission(oldest);
  }
  auto a = std::make_shared<Admission>(io);
  a->id = nextAdmission++;
  a->close = std::move(close);
  admitting[a->id] = a;
  a->timer.expires_after(Seconds(options.handshakeTimeLimit));
  a->timer.async_wait([this, weak = std::weak_ptr<Admission>(a)](const boost::system::error_code& ec) {
    if (ec) return;
    const auto admission = weak.lock();
    if (!admission || !admitting.count(admission->id)) return;
    limitLog.Note("a connection did not open a session in time");
    CloseAdmission(admission);
  });
  return a;
}

void ServerCore::CloseAdmission(const std::shared_ptr<Admission>& admission) {
  admitting.erase(admission->id);
  admission->timer.cancel();
  const auto close = std::move(admission->close);
  admission->close = nullptr;
  if (close) close();
}

void ServerCore::HandOver(const std::shared_ptr<Admission>& admission, const std::shared_ptr<Link>& link) {
  admission->close = [weak = std::weak_ptr<Link>(link)] {
    if (const auto l = weak.lock()) l->Abort();
  };
  link->admission = admission;
}

void ServerCore::Admitted(Link& link) {
  if (!link.admission) return;
  admitting.erase(link.admission->id);
  link.admission->timer.cancel();
  link.admission.reset();
}

// HTTP (a WebSocket upgrade) starts with "GET"; a raw link starts with a link packet type.
void ServerCore::Sniff(tcp::socket socket, std::shared_ptr<SocketSlot> slot) {
  auto s = std::make_shared<tcp::socket>(std::move(socket));
  auto first = std::make_shared<std::array<uint8_t, 1>>();
  auto admission = Admit([weak = std::weak_ptr<tcp::socket>(s)] {
    boost::system::error_code ignored;
    if (const auto p = weak.lock()) p->close(ignored);
  });
  s->async_receive(asio::buffer(*first), tcp::socket::message_peek,
                   [this, s, first, slot, admission](const boost::system::error_code& ec, size_t n) {
                     if (ec || n == 0 || !running) {
                       if (admitting.count(admission->id)) CloseAdmission(admission);
                       return;
                     }
                     if ((*first)[0] == 'G') return UpgradeWebSocket(std::move(*s), slot, admission);
                     auto link = std::make_shared<TcpLink>(*this, nextUdpId++, std::move(*s));
                     link->slot = slot;
                     HandOver(admission, link);
                     StartLink(link);
                   });
}

void ServerCore::UpgradeWebSocket(tcp::socket socket, std::shared_ptr<SocketSlot> slot,
                                  std::shared_ptr<Admission> admission) {
  auto link = std::make_shared<WsLink>(*this, nextUdpId++, std::move(socket));
  link->slot = std::move(slot);
  HandOver(admission, link);
  auto request = std::make_shared<http::request<http::string_body>>();
  auto buffer = std::make_shared<beast::flat_buffer>();
  // The upgrade request is small; a longer one is refused by the parser's own limits.
  http::async_read(link->ws.next_layer(), *buffer, *request,
                   [this, link, request, buffer](const boost::system::error_code& ec, size_t) {
                     if (ec || !running) return link->Abort();
                     const std::string_view target(request->target().data(), request->target().size());
                     const std::string_view path = target.substr(0, target.find('?'));
                     if (path != "/velmo-websocket" || !websocket::is_upgrade(*request)) {
                       auto response = std::make_shared<http::response<http::string_body>>(http::status::not_found,
                                                                                           request->version());
                       response->body() = "not found";
                       response->prepare_payload();
                       http::async_write(link->ws.next_layer(), *response,
                                         [link, response](const boost::system::error_code&, size_t) { link->Abort(); });
                       return;
                     }
                     link->ws.async_accept(*request, [this, link](const boost::system::error_code& ec2) {
                       if (ec2 || !running) return link->Abort();
                       StartLink(link);
                     });
                   });
}

void ServerCore::StartLink(const std::shared_ptr<Link>& link) {
  links.insert(link);
  link->Begin();
}

// The side channel: a well-formed datagram tagged with the id of a live link is echoed.
void ServerCore::UdpReceive() {
  udpSocket.async_receive_from(asio::buffer(udpBuffer), udpFrom, [this](const boost::system::error_code& ec, size_t n) {
    if (!udpSocket.is_open()) return;
    if (!ec) {
      std::span<const uint8_t> body;
      if (Velmo::Core::VelmoUdpClient::Unframe(std::span<const uint8_t>(udpBuffer.data(), n), body) &&
          body.size() >= 8) {
        const int64_t id = ByteReader(body).ReadInt64();
        bool known = false;
        for (const auto& l : links) known = known || l->state.UdpId() == id;
        boost::system::error_code ignored;
        if (known && !faults.silent) udpSocket.send_to(asio::buffer(udpBuffer.data(), n), udpFrom, 0, ignored);
      }
    }
    UdpReceive();
  });
}

}  // namespace korvask::server::detail
