/*
 * Checks the wire formats above the plain packet: compressed and grouped messages, UDP datagrams
 * and WebSocket addresses, together with the limits on inflating. Messages are encoded, opened
 * again with Packet or Decode and compared, while damaged or oversized ones must make Decode
 * throw. Groups are built from entries that are whole packets themselves, so a group can hold
 * further groups. A packet's inflated size is bounded by a budget that all its entries share, and
 * InflationBudget spreads such amounts over time for a connection.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/byte_codec.h"
#include "core/connection.h"
#include "core/message_codec.h"
#include "core/packet.h"
#include "core/util.h"
#include "core/velmo_udp_client.h"

using Velmo::Connection::Packet;
using Velmo::Core::ByteReader;
using Velmo::Core::MessageCodec;

namespace {

// Raw characters with no length in front, unlike the codec's text form.
std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Entries are appended one after another and the count goes in separately, so the two must agree;
// here both come from the same list.
std::vector<uint8_t> Group(int32_t number, const std::vector<std::vector<uint8_t>>& packets) {
  std::vector<uint8_t> entries;
  for (const auto& p : packets) MessageCodec::AppendEntry(entries, p);
  return MessageCodec::EncodeGroup(number, static_cast<int32_t>(packets.size()), entries);
}

}  // namespace

TEST(MessageCodec, CompressedTextCarriesTheFlagAndAGzipPayload) {
  const auto packet = MessageCodec::Encode(MessageCodec::kString, true, 1, Bytes("hello hello hello"));
  // Packet reads only the header and leaves the payload compressed, which lets the test see the
  // flag in meta1 and the gzip bytes.
  const Packet p(packet);
  EXPECT_EQ(p.type, 1);
  EXPECT_EQ(p.meta1, 1);
  EXPECT_EQ(p.packetNumber, 1);
  ASSERT_GE(p.payload.size(), 2u);
  // 0x1F 0x8B are the two bytes that open every gzip stream.
  EXPECT_EQ(p.payload[0], 0x1F);
  EXPECT_EQ(p.payload[1], 0x8B);
  const auto messages = MessageCodec::Decode(packet);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].data, Bytes("hello hello hello"));

  const Packet plain(MessageCodec::Encode(MessageCodec::kBytes, false, 9, Bytes("ab")));
  EXPECT_EQ(plain.meta1, 0);
  EXPECT_EQ(plain.payload, Bytes("ab"));
}

TEST(MessageCodec, GroupLayoutAndNestedGroupsOpenInOrder) {
  const auto a = MessageCodec::Encode(MessageCodec::kString, false, 1, Bytes("a"));
  const auto b = MessageCodec::Encode(MessageCodec::kString, true, 2, Bytes("b"));
  const auto c = MessageCodec::Encode(MessageCodec::kBytes, false, 3, Bytes("c"));
  const auto group = Group(4, {a, b, c});
  const Packet g(group);
  EXPECT_EQ(g.type, 2);
  EXPECT_EQ(g.meta1, 0);
  EXPECT_EQ(g.packetNumber, 4);
  ByteReader r(g.payload);
  // The group's payload starts with the entry count; each entry is then its length followed by the
  // whole packet, header included.
  EXPECT_EQ(r.ReadInt32(), 3);
  EXPECT_EQ(r.ReadInt32(), static_cast<int32_t>(a.size()));
  const auto first = r.ReadBytes(static_cast<int64_t>(a.size()));
  EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), a);

  const auto d = MessageCodec::Encode(7, false, 5, Bytes("seven"));  // an unknown kind is text
  // The inner group is opened where it stands, so its a and b come before c and d. Groups
  // themselves yield no message: two groups and four packets give four messages.
  const auto nested = Group(7, {Group(6, {a, b}), c, d});
  const auto messages = MessageCodec::Decode(nested);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].data, Bytes("a"));
  EXPECT_EQ(messages[1].data, Bytes("b"));
  EXPECT_EQ(messages[2].kind, MessageCodec::kBytes);
  EXPECT_EQ(messages[3].kind, 7);
  EXPECT_EQ(messages[3].data, Bytes("seven"));
}

TEST(MessageCodec, BadPacketsFailWholeWithoutPartialDelivery) {
  const auto good = MessageCodec::Encode(MessageCodec::kString, false, 1, Bytes("ok"));
  auto badGzip = MessageCodec::Encode(MessageCodec::kString, true, 2, Bytes("zzzzzzzz"));
  badGzip[Packet::kHeaderSize + 12] ^= 0xFF;  // inside the deflate stream
  std::vector<uint8_t> notGzip =
      Packet::Make(MessageCodec::kString, MessageCodec::kCompress, 3, Bytes("plain")).ToBytes();
  std::vector<uint8_t> deep = good;
  // Runs one time more than kMaxGroupDepth, so this is the shallowest nesting that must fail;
  // nestedOk below stops exactly at the limit.
  for (int i = 0; i <= MessageCodec::kMaxGroupDepth; ++i) deep = Group(i, {deep});
  auto truncatedGroup = Group(5, {good, good});
  // The last entry's length now promises one byte more than is left.
  truncatedGroup.resize(truncatedGroup.size() - 1);
  const std::vector<std::vector<uint8_t>> bad = {
      badGzip,
      notGzip,
      deep,
      Group(6, {good, badGzip}),
      truncatedGroup,
      Packet::Make(MessageCodec::kGroup, 0, 7, {0xFF, 0xFF, 0xFF, 0xFF}).ToBytes(),  // negative count
      std::vector<uint8_t>(good.begin(), good.begin() + 5),                          // short header
  };
  // Decode throws instead of returning a list, so the good entry ahead of the bad one in the mixed
  // group is not delivered either.
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_ANY_THROW(MessageCodec::Decode(bad[i])) << i;
  std::vector<uint8_t> nestedOk = good;
  for (int i = 0; i < MessageCodec::kMaxGroupDepth; ++i) nestedOk = Group(i, {nestedOk});
  EXPECT_EQ(MessageCodec::Decode(nestedOk).size(), 1u);
}

TEST(VelmoUdpClient, DatagramLayoutAndForeignDatagramsAreRejected) {
  // UDPSend of 3 bytes on a link with UdpId 7: the body is id, length, data.
  const std::vector<uint8_t> body = {7, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0xA, 0xB, 0xC};
  // Puts nine bytes before the body: a four-byte mark, the kind 1 and the body length 15, low byte
  // first. The body is 8 bytes of id, 4 of length and 3 of data.
  const auto datagram = Velmo::Core::VelmoUdpClient::Frame(body);
  const std::vector<uint8_t> expected = {0x49, 0x1F, 0x79, 0x05, 1, 15, 0, 0, 0, 7,   0,   0,
                                         0,    0,    0,    0,    0, 3,  0, 0, 0, 0xA, 0xB, 0xC};
  EXPECT_EQ(datagram, expected);
  std::span<const uint8_t> out;
  ASSERT_TRUE(Velmo::Core::VelmoUdpClient::Unframe(datagram, out));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), body);
  // Each copy differs from the valid datagram in one respect. The shortened one carries 14 body
  // bytes under a length of 15.
  auto wrongKind = datagram;
  wrongKind[4] = 2;
  auto wrongMark = datagram;
  wrongMark[0] = 0x48;
  auto shortBody = datagram;
  shortBody.pop_back();
  for (const auto& d : {wrongKind, wrongMark, shortBody, std::vector<uint8_t>{}})
    EXPECT_FALSE(Velmo::Core::VelmoUdpClient::Unframe(d, out));
}

TEST(VelmoUdpClient, DatagramsMayBeFragmentedOnTheirWay) {
  EXPECT_TRUE(Velmo::Core::VelmoUdpClient::Create("127.0.0.1", 9)->FragmentationAllowed());
  // Only asks whether an IPv6 socket can be opened, so that a machine without IPv6 skips the check
  // and does not fail it.
  if (const int probe = ::socket(AF_INET6, SOCK_DGRAM, 0); probe >= 0) {  // where the machine has IPv6
    ::close(probe);
    EXPECT_TRUE(Velmo::Core::VelmoUdpClient::Create("::1", 9)->FragmentationAllowed());
  }
  // Create still returns an object for an address it cannot parse; the call on it simply answers
  // false.
  EXPECT_FALSE(Velmo::Core::VelmoUdpClient::Create("not an address", 9)->FragmentationAllowed());
}

TEST(Connection, WebSocketAddressesAndSocketErrorReasons) {
  using Velmo::Core::Connection;
  using R = Velmo::Core::DisconnectReason;
  // Scheme and host are kept. The port argument replaces 9443, and the address's own path and
  // query give way to the fixed path and the service name.
  EXPECT_EQ(Connection::WebSocketUrl("wss://example.com:9443/some/path?x=1", 7000, "Game"),
            "wss://example.com:7000/velmo-websocket?ServiceName=Game");
  // The scheme is matched whatever its case and written in lower case.
  EXPECT_EQ(Connection::WebSocketUrl("WS://10.0.0.1", 80, "S"), "ws://10.0.0.1:80/velmo-websocket?ServiceName=S");
  // The brackets stay around an IPv6 host, so the colons inside it are not taken for the one
  // before the port.
  EXPECT_EQ(Connection::WebSocketUrl("ws://[::1]:5/p", 6, "S"), "ws://[::1]:6/velmo-websocket?ServiceName=S");
  // Anything without a ws or wss scheme gives no URL, the empty string included.
  for (const char* tcp : {"example.com", "127.0.0.1", "http://example.com", "tcp://h:1", ""})
    EXPECT_FALSE(Connection::WebSocketUrl(tcp, 1, "S").has_value()) << tcp;
  const std::pair<int, R> codes[] = {{10060, R::LowNetwork},
                                     {10061, R::ServerDown},
                                     {10064, R::NotFoundHost},
                                     {10065, R::NotFoundHost},
                                     {11001, R::NotFoundHost},
                                     {10054, R::None},
                                     {-1, R::None}};
  // The last two codes have no reason of their own and fall back to None.
  for (const auto& [code, reason] : codes) EXPECT_EQ(Connection::ReasonForSocketError(code), reason) << code;
}

namespace {

// A group of `entries` copies of one compressed entry that inflates to 64 MiB of zeros: about
// 16 MiB on the wire for 256 entries, 16 GiB once inflated.
std::vector<uint8_t> GroupBomb(int32_t entries) {
  const std::vector<uint8_t> zeros(MessageCodec::kMaxInflatedSize, 0);
  // Compressed once and appended many times, so building the packet stays cheap while each entry
  // would have to be inflated anew.
  const auto entry = Packet::Make(MessageCodec::kString, MessageCodec::kCompress, 1, Velmo::Core::Util::Compress(zeros))
                         .ToBytes();
  std::vector<uint8_t> batch;
  for (int32_t i = 0; i < entries; ++i) MessageCodec::AppendEntry(batch, entry);
  return MessageCodec::EncodeGroup(2, entries, batch);
}

}  // namespace

TEST(MessageCodec, AGroupBombIsRefusedOnceItsEntriesPassThePacketBudget) {
  const auto bomb = GroupBomb(256);
  // Makes sure the packet really is large on the wire, so the refusal is not owed to a malformed
  // or empty group.
  EXPECT_GT(bomb.size(), size_t{15} << 20);
  try {
    MessageCodec::Decode(bomb);
    FAIL() << "a group bomb was inflated";
  } catch (const Velmo::Core::MessageError& e) {
    // MessageError can have other causes, so the text is checked to prove that the budget stopped
    // it.
    EXPECT_NE(std::string(e.what()).find("budget"), std::string::npos) << e.what();
  }
  // Within the budget a packet inflates as before, and the amount is told.
  size_t inflated = 0;
  // One entry of kMaxInflatedSize is allowed in full, so the per-entry limit is inclusive.
  EXPECT_EQ(MessageCodec::Decode(GroupBomb(1), MessageCodec::kMaxPacketInflatedSize, &inflated).size(), 1u);
  EXPECT_EQ(inflated, MessageCodec::kMaxInflatedSize);
  // A smaller budget is the limit of the whole packet.
  const auto small = Group(3, {MessageCodec::Encode(MessageCodec::kString, true, 1, Bytes(std::string(600, 'a'))),
                               MessageCodec::Encode(MessageCodec::kString, true, 2, Bytes(std::string(600, 'b')))});
  // The two entries inflate to 600 bytes each. A budget of 1200 is met exactly and passes; with
  // 1000 the first entry fits, but the second would have only 400 left, and the whole packet
  // fails.
  EXPECT_EQ(MessageCodec::Decode(small, 1200).size(), 2u);
  EXPECT_THROW(MessageCodec::Decode(small, 1000), Velmo::Core::MessageError);
}

TEST(InflationBudget, AConnectionGetsItsBurstThenTheRefillRate) {
  using Clock = Velmo::Core::InflationBudget::Clock;
  // A burst of 1000 and a refill of 100 per second. Times are passed in, so the test does not
  // wait.
  Velmo::Core::InflationBudget budget(1000, 100.0);
  const auto t0 = Clock::now();
  EXPECT_EQ(budget.ForPacket(t0), 1000u);
  budget.Spend(1000);
  EXPECT_EQ(budget.ForPacket(t0), 0u);
  // Two seconds at 100 give 200 after the budget was emptied; sixty seconds would give 6000, which
  // is cut to the burst of 1000.
  EXPECT_EQ(budget.ForPacket(t0 + std::chrono::seconds(2)), 200u);
  EXPECT_EQ(budget.ForPacket(t0 + std::chrono::seconds(60)), 1000u);  // never above the burst
  // The connection's default never lets one packet past the packet budget.
  Velmo::Core::InflationBudget fresh;
  EXPECT_EQ(fresh.ForPacket(), MessageCodec::kMaxPacketInflatedSize);
}
