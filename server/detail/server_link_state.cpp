/*
 * Turns a link's byte stream into packets for a handler and decides the service handshake. Bytes
 * go through the parser, whose callback restarts the silence clock and passes the packet to the
 * handler of the Receive call under way. That handler is stored only for the length of the call.
 */
#include "server/detail/server_link_state.h"

#include "core/byte_codec.h"
#include "core/link_state.h"

namespace korvask::server {

using Velmo::Connection::Packet;
using Velmo::Core::ByteReader;
using Velmo::Core::ByteWriter;

std::vector<uint8_t> ServerLinkState::PacketBytes(uint8_t type, std::span<const uint8_t> payload) {
  return Velmo::Core::LinkState::PacketBytes(type, payload);
}

ServerLinkState::ServerLinkState(int64_t udpId, double now) : udpId_(udpId), lastData_(now) {
  // The callback holds this, so the object must stay at one address while the parser lives.
  parser_.onReadyView.Subscribe([this](const Velmo::Connection::PacketView& p) {
    lastData_ = now_;
    (*onPacket_)(p);
  });
}

bool ServerLinkState::Receive(std::span<const uint8_t> bytes, double now, const OnPacket& onPacket) {
  if (parser_.IsBroken()) return false;
  // Clears the handler pointer on every way out, an exception included, since it points at the
  // caller's object.
  struct Call {
    ServerLinkState& s;
    ~Call() { s.onPacket_ = nullptr; }
  } call{*this};
  onPacket_ = &onPacket;
  now_ = now;
  return parser_.NextParse(bytes);
}

ServerLinkState::Received ServerLinkState::Receive(std::span<const uint8_t> bytes, double now) {
  Received in;
  in.broken = !Receive(bytes, now, [&in](const Velmo::Connection::PacketView& p) {
    // The payload is copied because the view ends with the handler. Packets collected before a
    // break stay in the result.
    in.packets.emplace_back(p.type, p.meta1, p.meta2, p.packetNumber, p.payloadLength,
                            std::vector<uint8_t>(p.payload.begin(), p.payload.end()));
  });
  return in;
}

ServerLinkState::Handshake ServerLinkState::AnswerHandshake(std::span<const uint8_t> payload,
                                                            const std::string& listenerId, bool refuseListener,
                                                            const std::function<bool(const std::string&)>& hasService) {
  ByteReader r(payload);
  Handshake h;
  h.service = r.ReadText();
  const std::string listener = r.ReadText();
  const bool knownListener = listener.empty() || listener == "NONE" || listener == listenerId;
  // The listener is judged before the service, and a refusal leaves the link's handshake state as
  // it was, though the requested service name is still returned.
  if (refuseListener || !knownListener) {
    h.answer = Handshake::Answer::NoListener;
  } else if (!hasService(h.service)) {
    h.answer = Handshake::Answer::NoService;
  } else {
    handshaken_ = true;
    serviceName_ = h.service;
  }
  return h;
}

std::vector<std::vector<uint8_t>> ServerLinkState::AcceptedPackets(const std::string& listenerId) const {
  ByteWriter listener;
  listener.WriteText(listenerId);
  ByteWriter id;
  id.WriteInt64(udpId_);
  return {PacketBytes(Velmo::Core::LinkState::kAccepted, listener.bytes()),
          PacketBytes(Velmo::Core::LinkState::kUdpId, id.bytes())};
}

}  // namespace korvask::server
