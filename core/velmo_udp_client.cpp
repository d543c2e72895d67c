/*
 * Exchanges framed datagrams with one server through a connected UDP socket. Creation sets the
 * socket up before anyone else can see the client; after that, starting, sending and closing are
 * posted to one strand, so the state they share needs no lock. Receiving is a loop that re-arms
 * itself after each datagram and ends on the first error, which closing the socket brings about.
 * Pending work holds a reference to the client, so a client that is receiving lives on until it is
 * closed.
 */
#include "core/velmo_udp_client.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>

#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "core/byte_codec.h"
#include "core/detail/transport_io.h"
#include "core/util.h"

namespace Velmo::Core {

namespace asio = boost::asio;
using asio::ip::udp;

struct VelmoUdpClient::Io {
  asio::strand<asio::io_context::executor_type> strand{asio::make_strand(detail::TransportIo())};
  // Built from the strand, so the strand must be declared first; the socket's completions then run
  // on it too.
  udp::socket socket{strand};
  udp::endpoint endPoint;  // the server; after each receive, the sender of the last datagram
  // Larger than any UDP payload, so a datagram is not cut short.
  std::array<uint8_t, 65536> buffer{};
  // True only between a successful connect in Create and Close; Start and Send do nothing
  // otherwise.
  bool usable = false;
  // Keeps a second Start from launching another loop over the same buffer and endpoint.
  bool receiving = false;
};

VelmoUdpClient::VelmoUdpClient() : io_(std::make_unique<Io>()) {}

VelmoUdpClient::~VelmoUdpClient() {
  boost::system::error_code ec;
  io_->socket.close(ec);
}

std::shared_ptr<VelmoUdpClient> VelmoUdpClient::Create(const std::string& serverAddress, int port) {
  auto client = std::shared_ptr<VelmoUdpClient>(new VelmoUdpClient());
  boost::system::error_code ec;
  // Accepts numeric addresses only; a host name is not looked up and ends in an unusable client,
  // not a null pointer.
  const auto address = asio::ip::make_address(serverAddress, ec);
  if (ec) return client;
  Io& io = *client->io_;
  io.endPoint = udp::endpoint(address, static_cast<unsigned short>(port));
  io.socket.open(io.endPoint.protocol(), ec);
  if (ec) return client;
  io.socket.set_option(asio::socket_base::reuse_address(true), ec);
  // "Don't fragment" off: a datagram larger than the path's MTU is split on its way, not dropped.
  if (address.is_v4()) {
    const int dont = IP_PMTUDISC_DONT;
    ::setsockopt(io.socket.native_handle(), IPPROTO_IP, IP_MTU_DISCOVER, &dont, sizeof dont);
  } else {
    const int dont = IPV6_PMTUDISC_DONT;
    ::setsockopt(io.socket.native_handle(), IPPROTO_IPV6, IPV6_MTU_DISCOVER, &dont, sizeof dont);
  }
  // Connecting lets Send go without a destination and makes the system drop datagrams from other
  // senders.
  io.socket.connect(io.endPoint, ec);
  io.usable = !ec;
  return client;
}

bool VelmoUdpClient::FragmentationAllowed() const {
  // The kernel is asked for the current mode because Create does not check whether its setsockopt
  // call succeeded.
  if (!io_->socket.is_open()) return false;
  int mode = -1;
  socklen_t size = sizeof mode;
  const bool v4 = io_->endPoint.address().is_v4();
  if (::getsockopt(const_cast<Io&>(*io_).socket.native_handle(), v4 ? IPPROTO_IP : IPPROTO_IPV6,
                   v4 ? IP_MTU_DISCOVER : IPV6_MTU_DISCOVER, &mode, &size) != 0)
    return false;
  return mode == (v4 ? IP_PMTUDISC_DONT : IPV6_PMTUDISC_DONT);
}

std::vector<uint8_t> VelmoUdpClient::Frame(std::span<const uint8_t> body) {
  // The header takes 9 bytes: 4 for the mark, 1 for the kind and 4 for the length. A 3-byte body
  // gives a 12-byte datagram.
  ByteWriter w(body.size() + 9);
  w.WriteInt32(kMark);
  w.WriteByte(kKind);
  w.WriteInt32(static_cast<int32_t>(body.size()));
  w.WriteBytes(body);
  return w.Take();
}

bool VelmoUdpClient::Unframe(std::span<const uint8_t> datagram, std::span<const uint8_t>& body) {
  try {
    ByteReader r(datagram);
    if (r.ReadInt32() != kMark || r.ReadByte() != kKind) return false;
    // The body is a view, to be used before the datagram's storage changes. Bytes after the stated
    // length are not rejected.
    body = r.ReadBytes(r.ReadInt32());
    return true;
  } catch (const ByteCodecError&) {
    return false;
  }
}

void VelmoUdpClient::Start() {
  asio::post(io_->strand, [self = shared_from_this()] {
    if (!self->io_->usable || self->io_->receiving) return;
    self->io_->receiving = true;
    self->Receive();
  });
}

void VelmoUdpClient::Receive() {
  auto self = shared_from_this();
  io_->socket.async_receive_from(asio::buffer(io_->buffer), io_->endPoint,
                                 [self](const boost::system::error_code& ec, size_t n) {
                                   if (ec) return;  // the socket is gone: receiving stops for good
                                   if (n > 0) {
                                     std::span<const uint8_t> body;
                                     if (Unframe(std::span<const uint8_t>(self->io_->buffer.data(), n), body)) {
                                       try {
                                         self->OnReceivedPacket.Raise(body);
                                       } catch (...) {
                                         // A handler's failure is ignored; the next receive goes on.
                                       }
                                     }
                                   }
                                   // Re-armed only after the handlers return, because the next
                                   // datagram overwrites the buffer their view points into. A slow
                                   // handler therefore delays receiving.
                                   self->Receive();
                                 });
}

void VelmoUdpClient::Send(std::span<const uint8_t> data) {
  // The frame is built before posting, so the caller's bytes need to live only for this call.
  auto datagram = std::make_shared<std::vector<uint8_t>>(Frame(data));
  asio::post(io_->strand, [self = shared_from_this(), datagram] {
    if (!self->io_->usable) return;
    boost::system::error_code ec;
    self->io_->socket.send(asio::buffer(*datagram), 0, ec);  // a socket error is ignored
  });
}

void VelmoUdpClient::Close() {
  asio::post(io_->strand, [self = shared_from_this()] {
    // Cleared first, so sends still waiting on the strand find the client unusable and return.
    self->io_->usable = false;
    boost::system::error_code ec;
    self->io_->socket.close(ec);
  });
}

}  // namespace Velmo::Core
