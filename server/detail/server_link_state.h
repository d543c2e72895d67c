#pragma once
// The local backend's side of one framed link without I/O: the packets of the byte stream, the
// silence clock behind the keep-alives, the answer to the service handshake and what the link
// has become (service, session). Bytes and times (seconds on any steady clock) go in; the
// sockets and timers around it are the server's. The packet types are the client's
// (Velmo::Core::LinkState).
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/link_state.h"
#include "core/packet.h"
#include "core/packet_parser.h"

namespace korvask::server {

class ServerLinkState {
 public:
  struct Received {
    std::vector<Velmo::Connection::Packet> packets;
    bool broken = false;  // a bad packet length: nothing more is read from this link
  };

  // What the handshake asks of the link.
  struct Handshake {
    enum class Answer { Accept, NoListener, NoService };
    Answer answer = Answer::Accept;
    std::string service;
  };

  ServerLinkState(int64_t udpId, double now);

  using OnPacket = std::function<void(const Velmo::Connection::PacketView&)>;

  // Bytes from the stream, split anywhere: each whole packet goes to `onPacket` as it is found
  // (a view, valid while the handler runs) and restarts the silence clock. False when the
  // stream is broken; a handler's exception leaves through this call.
  bool Receive(std::span<const uint8_t> bytes, double now, const OnPacket& onPacket);
  // The same, with copies of the packets collected.
  Received Receive(std::span<const uint8_t> bytes, double now);
  // The keep-alive timer went off: true when the link has been silent for longer than `limit`
  // and is to be dropped (otherwise a keep-alive goes out).
  bool SilentFor(double now, double limit) const { return now - lastData_ > limit; }

  // Reads handshake packet 50 (throws Velmo::Core::ByteCodecError on a short one). A listener
  // id other than this server's (or none, "", "NONE") is refused, as is a service with no
  // handler; an accepted one makes the link handshaken for that service.
  Handshake AnswerHandshake(std::span<const uint8_t> payload, const std::string& listenerId, bool refuseListener,
                            const std::function<bool(const std::string&)>& hasService);
  // Replies 9 (the listener id) and 30 (the side channel's id) to an accepted handshake.
  std::vector<std::vector<uint8_t>> AcceptedPackets(const std::string& listenerId) const;
  // A data packet on a link without a handshake makes it one of the default service.
  void DataArrived() { handshaken_ = true; }

  static std::vector<uint8_t> PacketBytes(uint8_t type, std::span<const uint8_t> payload);

  bool Handshaken() const { return handshaken_; }
  // Memory held for an unfinished packet.
  size_t BufferedBytes() const { return parser_.BufferedBytes(); }
  const std::string& ServiceName() const { return serviceName_; }
  int64_t UdpId() const { return udpId_; }
  // The session this link carries ("" for none).
  std::string sessionId;

 private:
  Velmo::Connection::PacketParser parser_;
  const OnPacket* onPacket_ = nullptr;  // the handler of the call under way
  double now_ = 0;
  const int64_t udpId_;
  double lastData_;
  bool handshaken_ = false;
  std::string serviceName_;
};

}  // namespace korvask::server
