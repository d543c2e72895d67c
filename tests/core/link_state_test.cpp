/*
 * Drives LinkState by hand, with no socket and no real clock: times are plain numbers passed in,
 * and what the link wants done comes back as a list of actions. Small helpers build the packets
 * fed in or expected and reduce an action list to its kinds, so order and count can be compared at
 * once. A link goes through BeginConnect, Opened and an accepting packet, in that order, before
 * data may flow. The tests follow it from there through keep-alives and silence to the different
 * endings, each on its own link.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/byte_codec.h"
#include "core/link_state.h"

using Velmo::Core::ByteWriter;
using Velmo::Core::ConnectionStatus;
using Velmo::Core::DisconnectReason;
using Velmo::Core::LinkState;
using Kind = LinkState::Action::Kind;

namespace {

using Bytes = std::vector<uint8_t>;

// Leaves the header to LinkState itself; the byte-for-byte form of a packet is pinned separately
// in the keep-alive and data test.
Bytes PacketOf(uint8_t type, const Bytes& payload = {}) { return LinkState::PacketBytes(type, payload); }

Bytes Text(std::string_view s) {
  ByteWriter w;
  w.WriteText(s);
  return w.Take();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Drops bytes, reasons and flags, so a test that cares about those must also look at the actions
// themselves.
std::vector<Kind> Kinds(const LinkState::Actions& actions) {
  std::vector<Kind> out;
  for (const auto& a : actions) out.push_back(a.kind);
  return out;
}

// Takes the link past the handshake, connected at t = 0.
void Connect(LinkState& s) {
  // Opened with a service name only sends the handshake; it is the accepted packet that connects.
  // All three steps use time 0, so later silence is counted from there.
  s.BeginConnect(0);
  s.Opened(0, std::string("Game"), std::nullopt);
  s.Receive(PacketOf(LinkState::kAccepted, Text("L1")), 0);
}

TEST(LinkState, HandshakeThenAcceptedConnectsEvenWhenTheBytesComeOneByOne) {
  LinkState s;
  ASSERT_TRUE(s.BeginConnect(0));
  EXPECT_FALSE(s.BeginConnect(0));  // one attempt per link
  const auto opened = s.Opened(0, std::string("Game"), std::string("L9"));
  ASSERT_EQ(Kinds(opened), (std::vector<Kind>{Kind::Send}));
  // The handshake payload is the service name followed by the second string, each in the codec's
  // text form.
  EXPECT_EQ(opened[0].bytes, PacketOf(LinkState::kHandshake, Concat({Text("Game"), Text("L9")})));
  EXPECT_EQ(s.Status(), ConnectionStatus::Connecting);

  // The id travels low byte first: 0x2A in byte 0 is the lowest byte and 0x01 in byte 7 the
  // highest, which gives 0x010000000000002A.
  Bytes udpId(8, 0);
  udpId[0] = 0x2A;
  udpId[7] = 0x01;
  const Bytes reply = Concat({PacketOf(LinkState::kAccepted, Text("L1")), PacketOf(LinkState::kUdpId, udpId)});
  std::vector<Kind> kinds;
  // With one byte per call the link has to keep a partial packet between calls. Actions are
  // gathered over all calls, so an early or repeated one would show up; the udp id packet adds
  // none.
  for (const uint8_t b : reply)
    for (const auto& a : s.Receive(Bytes{b}, 1)) kinds.push_back(a.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Connected, Kind::StartKeepAlive}));
  EXPECT_EQ(s.Status(), ConnectionStatus::Connected);
  EXPECT_EQ(s.ListenerId(), "L1");
  EXPECT_EQ(s.UdpId(), 0x010000000000002A);
  // A second acceptance changes nothing.
  EXPECT_TRUE(s.Receive(PacketOf(LinkState::kAccepted, Text("L2")), 2).empty());
  EXPECT_EQ(s.ListenerId(), "L1");
}

// No name and an empty name differ: without one nothing is sent, with an empty one the handshake
// is sent first. Neither waits for an accepted packet.
TEST(LinkState, WithoutAServiceNameTheLinkIsConnectedAtOnce) {
  struct Case {
    std::optional<std::string> service;
    std::vector<Kind> kinds;
  };
  for (const auto& c : std::vector<Case>{
           {std::nullopt, {Kind::Connected, Kind::StartKeepAlive}},
           {std::string(), {Kind::Send, Kind::Connected, Kind::StartKeepAlive}},  // the handshake still goes
       }) {
    LinkState s;
    s.BeginConnect(0);
    EXPECT_EQ(Kinds(s.Opened(0, c.service, std::nullopt)), c.kinds);
    EXPECT_EQ(s.Status(), ConnectionStatus::Connected);
  }
}

TEST(LinkState, KeepAlivesAndDataGoOutOnlyWhileConnected) {
  LinkState s;
  s.BeginConnect(0);
  s.Opened(0, std::string("Game"), std::nullopt);
  // Opened has run but no acceptance has come, so the link is still connecting and both calls
  // return nothing. The data is not kept for later either: the Send further down yields a single
  // action with its own bytes.
  EXPECT_TRUE(s.KeepAliveDue().empty());
  EXPECT_TRUE(s.Send(Bytes{1}).empty());
  s.Receive(PacketOf(LinkState::kAccepted, Text("L1")), 0);

  const auto keepAlive = s.KeepAliveDue();
  ASSERT_EQ(keepAlive.size(), 1u);
  // A bare header of 11 bytes: the type 8, then two meta bytes, a four-byte number and a four-byte
  // length, all zero.
  EXPECT_EQ(keepAlive[0].bytes, (Bytes{8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const auto data = s.Send(Bytes{5, 6});
  ASSERT_EQ(data.size(), 1u);
  // Type 2, six zero bytes, then the length 2 with its low byte first, then the two data bytes.
  EXPECT_EQ(data[0].bytes, (Bytes{2, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 5, 6}));

  // Three packets in one read. The keep-alive between the two data packets must neither surface as
  // an action nor disturb their order.
  const auto in = s.Receive(
      Concat({PacketOf(LinkState::kData, {7}), PacketOf(LinkState::kKeepAlive), PacketOf(LinkState::kData, {8, 9})}),
      1);
  ASSERT_EQ(Kinds(in), (std::vector<Kind>{Kind::Packet, Kind::Packet}));
  EXPECT_EQ(in[0].bytes, Bytes{7});
  EXPECT_EQ(in[1].bytes, (Bytes{8, 9}));
}

TEST(LinkState, SilenceEndsTheLinkWithLowNetworkAndAnyPacketRestartsTheClock) {
  LinkState s;
  Connect(s);
  s.SetKeepAliveTime(4);
  s.SetDisconnectTime(15);
  // The limit itself is still allowed: 15 of silence passes, and only more than that ends the
  // link.
  EXPECT_TRUE(s.CheckSilence(15).empty());
  // With a keep-alive time of 4, silence of 6 is not yet low but 6.1 is. This is only a warning
  // state; the link stays up.
  EXPECT_FALSE(s.IsLowConnection(6));
  EXPECT_TRUE(s.IsLowConnection(6.1));
  s.Receive(PacketOf(LinkState::kKeepAlive), 10);  // a keep-alive counts as a sign of life
  EXPECT_DOUBLE_EQ(s.LastDataReceived(12), 2);
  // Counted from the packet at 10, so 25 is exactly 15 of silence and 25.5 is 15.5, just past the
  // limit.
  EXPECT_TRUE(s.CheckSilence(25).empty());
  const auto end = s.CheckSilence(25.5);
  ASSERT_EQ(Kinds(end), (std::vector<Kind>{Kind::End, Kind::Dispose}));
  EXPECT_EQ(end[0].reason, DisconnectReason::LowNetwork);
  EXPECT_TRUE(end[0].raise);
  EXPECT_TRUE(s.CheckSilence(100).empty());  // the end comes once

  LinkState attempt;  // a connection attempt that hangs is cut off the same way
  attempt.BeginConnect(0);
  // Opened was never called here and no disconnect time was set, so the default limit has to be
  // shorter than 16.
  EXPECT_EQ(Kinds(attempt.CheckSilence(16)), (std::vector<Kind>{Kind::End, Kind::Dispose}));
}

// Each case ends a freshly connected link in one way and lists the actions expected. A close by
// the client sends a packet and has no Dispose, while the other endings dispose at once; broken
// input also logs an error before the end.
TEST(LinkState, EveryWayOfEndingGivesItsReasonOnce) {
  struct Case {
    const char* name;
    std::function<LinkState::Actions(LinkState&)> end;
    DisconnectReason reason;
    std::vector<Kind> kinds;
  };
  const std::vector<Case> cases = {
      {"close packet",
       [](LinkState& s) { return s.Receive(PacketOf(LinkState::kClose), 1); },
       DisconnectReason::RemoteDisconnect,
       {Kind::End, Kind::Dispose}},
      {"no listener",
       [](LinkState& s) { return s.Receive(PacketOf(LinkState::kNoListener), 1); },
       DisconnectReason::NotFoundInstanceListener,
       {Kind::End, Kind::Dispose}},
      {"client close",
       [](LinkState& s) { return s.Close(false); },
       DisconnectReason::FromClient,
       {Kind::Send, Kind::End}},
      {"refused",
       [](LinkState& s) { return s.SocketError(LinkState::kRefused); },
       DisconnectReason::ServerDown,
       {Kind::End, Kind::Dispose}},
      {"timed out",
       [](LinkState& s) { return s.SocketError(LinkState::kTimedOut); },
       DisconnectReason::LowNetwork,
       {Kind::End, Kind::Dispose}},
      {"host down",
       [](LinkState& s) { return s.SocketError(LinkState::kHostDown); },
       DisconnectReason::NotFoundHost,
       {Kind::End, Kind::Dispose}},
      {"unreachable",
       [](LinkState& s) { return s.SocketError(LinkState::kHostUnreachable); },
       DisconnectReason::NotFoundHost,
       {Kind::End, Kind::Dispose}},
      {"not found",
       [](LinkState& s) { return s.SocketError(LinkState::kHostNotFound); },
       DisconnectReason::NotFoundHost,
       {Kind::End, Kind::Dispose}},
      {"write failed",
       [](LinkState& s) { return s.SocketError(LinkState::kWriteFailed); },
       DisconnectReason::None,
       {Kind::End, Kind::Dispose}},
      {"stream ended",
       [](LinkState& s) { return s.Fail(DisconnectReason::None); },
       DisconnectReason::None,
       {Kind::End, Kind::Dispose}},
      {"negative length",
       [](LinkState& s) {
         // The last four header bytes are the length, here -1. The header alone is enough to end
         // the link, with no payload to wait for.
         return s.Receive(Bytes{2, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 1);
       },
       DisconnectReason::None,
       {Kind::LogError, Kind::End, Kind::Dispose}},
      {"short udp id",
       [](LinkState& s) {
         // A udp id takes eight bytes. The packet itself is well formed, so the failure comes from
         // reading its payload and not from parsing the stream.
         return s.Receive(PacketOf(LinkState::kUdpId, {1, 2}), 1);
       },
       DisconnectReason::None,
       {Kind::LogError, Kind::End, Kind::Dispose}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkState s;
    Connect(s);
    const auto actions = c.end(s);
    EXPECT_EQ(Kinds(actions), c.kinds);
    for (const auto& a : actions) {
      // Reason and raise are checked on End actions only; the kinds compared above already prove
      // that there is one.
      if (a.kind != Kind::End) continue;
      EXPECT_EQ(a.reason, c.reason);
      EXPECT_TRUE(a.raise);
    }
    EXPECT_EQ(s.Status(), ConnectionStatus::Disconnected);
    // Whatever comes after raises nothing more.
    for (const auto& later : {s.Fail(DisconnectReason::Error), s.SocketError(LinkState::kRefused), s.Close(false),
                              s.Receive(PacketOf(LinkState::kClose), 2)})
      for (const auto& a : later) EXPECT_FALSE(a.kind == Kind::End && a.raise);
    EXPECT_TRUE(s.Send(Bytes{1}).empty());
  }
}

// Close(true) returns the close packet and leaves the status Connected, whereas Close(false) in
// the table above also ends the link.
TEST(LinkState, AClientCloseThatKeepsTheStateOnlyWritesThePacket) {
  LinkState s;
  Connect(s);
  const auto actions = s.Close(true);
  ASSERT_EQ(Kinds(actions), (std::vector<Kind>{Kind::Send}));
  EXPECT_EQ(actions[0].bytes, PacketOf(LinkState::kClose));
  EXPECT_EQ(s.Status(), ConnectionStatus::Connected);
  EXPECT_TRUE(LinkState().Close(false).empty());  // a link that never started has nothing to close
}

}  // namespace
