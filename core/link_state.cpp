/*
 * Decides what a link should do without touching a socket: each call takes an event or received
 * bytes and returns a list of actions for the caller to carry out in order. The status moves from
 * Disconnected through Connecting to Connected, and every ending passes through End. Received
 * bytes go to the parser, which calls Dispatch for each completed packet. Times are passed in by
 * the caller, so the silence check depends on the same clock being used throughout.
 */
#include "core/link_state.h"

#include "core/byte_codec.h"
#include "core/packet.h"

namespace Velmo::Core {

using Velmo::Connection::Packet;

namespace {

LinkState::Action LogError(std::string text) {
  auto a = LinkState::Action::Of(LinkState::Action::Kind::LogError);
  a.text = std::move(text);
  return a;
}

}  // namespace

LinkState::LinkState() {
  // The callback captures this, so the object must stay at its address. It writes through out_ and
  // now_, which Receive sets before each parse.
  parser_.TakePackets([this](Packet&& p) { Dispatch(std::move(p), now_, *out_); });
}

DisconnectReason LinkState::ReasonForSocketError(int code) {
  switch (code) {
    case kTimedOut: return DisconnectReason::LowNetwork;
    case kRefused: return DisconnectReason::ServerDown;
    case kHostDown:
    case kHostUnreachable:
    case kHostNotFound: return DisconnectReason::NotFoundHost;
    default: return DisconnectReason::None;
  }
}

std::vector<uint8_t> LinkState::PacketBytes(uint8_t type, std::span<const uint8_t> payload) {
  ByteWriter w(Packet::kHeaderSize + payload.size());
  w.WriteByte(type);
  w.WriteByte(0);
  w.WriteByte(0);
  w.WriteInt32(0);
  w.WriteInt32(static_cast<int32_t>(payload.size()));
  w.WriteBytes(payload);
  return w.Take();
}

bool LinkState::BeginConnect(double now) {
  if (status_ != ConnectionStatus::Disconnected) return false;
  status_ = ConnectionStatus::Connecting;
  // Starts the silence clock, so an attempt that gets no answer is also ended by CheckSilence.
  lastData_ = now;
  return true;
}

void LinkState::BeginWebSocket() { status_ = ConnectionStatus::Connecting; }

LinkState::Actions LinkState::Opened(double now, const std::optional<std::string>& serviceName,
                                     const std::optional<std::string>& listenerId) {
  Actions out;
  lastData_ = now;
  if (serviceName) {
    ByteWriter w;
    w.WriteText(*serviceName);
    w.WriteText(listenerId.value_or(""));
    if (status_ != ConnectionStatus::Disconnected)
      out.push_back(Action::Of(Action::Kind::Send, PacketBytes(kHandshake, w.bytes())));
  }
  // With no service name, or an empty one, there is no answer to wait for and the link is
  // connected at once. Otherwise it stays Connecting until kAccepted arrives.
  if ((!serviceName || serviceName->empty()) && status_ == ConnectionStatus::Connecting) {
    status_ = ConnectionStatus::Connected;
    out.push_back(Action::Of(Action::Kind::Connected));
  }
  if (status_ == ConnectionStatus::Connected) out.push_back(Action::Of(Action::Kind::StartKeepAlive));
  return out;
}

LinkState::Actions LinkState::Receive(std::span<const uint8_t> bytes, double now) {
  Actions out;
  if (parser_.IsBroken()) return out;
  // Points at a local list, so it is valid just for this call; Dispatch reaches it through the
  // parser callback.
  out_ = &out;
  now_ = now;
  bool ok = false;
  try {
    ok = parser_.NextParse(bytes);  // each packet is dispatched as it completes
  } catch (const std::exception& e) {
    // Actions from packets completed before the failure stay in the list ahead of the error, so
    // the caller still handles them.
    out.push_back(LogError(e.what()));
    End(DisconnectReason::None, true, true, out);
    return out;
  }
  if (!ok) {
    out.push_back(LogError("Link stream is broken: bad packet length"));
    End(DisconnectReason::None, true, true, out);
  }
  return out;
}

void LinkState::Dispatch(Packet&& packet, double now, Actions& out) {
  // Any complete packet counts as a sign of life, even one whose type is ignored below.
  lastData_ = now;
  switch (packet.type) {
    case kData: out.push_back(Action::Of(Action::Kind::Packet, std::move(packet.payload))); break;
    case kClose: End(DisconnectReason::RemoteDisconnect, true, true, out); break;
    case kAccepted: {
      // A repeated acceptance is ignored, so Connected is not reported twice.
      if (status_ != ConnectionStatus::Connecting) break;
      ByteReader r(packet.payload);
      listenerId_ = r.ReadText();
      status_ = ConnectionStatus::Connected;
      out.push_back(Action::Of(Action::Kind::Connected));
      out.push_back(Action::Of(Action::Kind::StartKeepAlive));
      break;
    }
    case kUdpId: {
      ByteReader r(packet.payload);
      udpId_ = r.ReadInt64();
      break;
    }
    case kNoListener: End(DisconnectReason::NotFoundInstanceListener, true, true, out); break;
    default: break;
  }
}

LinkState::Actions LinkState::KeepAliveDue() const {
  if (status_ != ConnectionStatus::Connected) return {};
  return {Action::Of(Action::Kind::Send, PacketBytes(kKeepAlive, {}))};
}

LinkState::Actions LinkState::CheckSilence(double now) {
  // The comparison is strict: with a limit of 10, a silence of exactly 10 passes and 10.1 ends the
  // link as LowNetwork.
  if (status_ == ConnectionStatus::Disconnected || LastDataReceived(now) <= disconnectTime_) return {};
  return SocketError(kTimedOut);
}

LinkState::Actions LinkState::Send(std::span<const uint8_t> payload) const {
  if (status_ != ConnectionStatus::Connected) return {};
  return {Action::Of(Action::Kind::Send, PacketBytes(kData, payload))};
}

LinkState::Actions LinkState::Close(bool keepState) {
  if (status_ == ConnectionStatus::Disconnected) return {};
  // The close packet is listed before the end, so it can be written while the link is still open.
  // With keepState the status stays as it was and no End follows.
  Actions out{Action::Of(Action::Kind::Send, PacketBytes(kClose, {}))};
  if (!keepState) End(DisconnectReason::FromClient, true, false, out);
  return out;
}

LinkState::Actions LinkState::SocketError(int code) {
  Actions out;
  if (status_ == ConnectionStatus::Disconnected) return out;
  End(ReasonForSocketError(code), true, true, out);
  return out;
}

LinkState::Actions LinkState::Fail(DisconnectReason reason) {
  Actions out;
  End(reason, true, true, out);
  return out;
}

LinkState::Actions LinkState::MarkEnded() {
  Actions out;
  // Ends the link without raising a disconnect or asking for disposal; the caller still gets an
  // End action.
  End(DisconnectReason::None, false, false, out);
  return out;
}

void LinkState::End(DisconnectReason reason, bool raise, bool dispose, Actions& out) {
  // Read before the status is overwritten. If a close packet ended the link and Fail is called
  // afterwards, the second End has raise false, so one connection reports one disconnect.
  const bool wasLive = status_ != ConnectionStatus::Disconnected;
  status_ = ConnectionStatus::Disconnected;
  auto end = Action::Of(Action::Kind::End);
  end.reason = reason;
  end.raise = raise && wasLive;
  out.push_back(std::move(end));
  if (dispose) out.push_back(Action::Of(Action::Kind::Dispose));
}

}  // namespace Velmo::Core
