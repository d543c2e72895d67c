// The local backend's listeners: TCP and WebSocket links on one port (told apart by their
// first bytes) and the UDP side channel on the same port number.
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
  WsLink(ServerCore& core, int64_t udpId, tcp::socket s) : Link(core, udpId), ws(std::move(s)) {}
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

}  // namespace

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
                     StartLink(std::make_shared<TcpLink>(*this, nextUdpId++, std::move(*s)));
                   });
}

void ServerCore::UpgradeWebSocket(tcp::socket socket) {
  auto link = std::make_shared<WsLink>(*this, nextUdpId++, std::move(socket));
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
