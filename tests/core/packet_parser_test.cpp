#include <gtest/gtest.h>

#include <numeric>

#include "core/byte_codec.h"
#include "core/packet.h"
#include "core/packet_parser.h"

using Velmo::Connection::Packet;
using Velmo::Connection::PacketParser;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

std::vector<uint8_t> Pattern(size_t n, int seed) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((i * 31 + seed) & 0xFF);
  return out;
}

struct Collector {
  std::vector<Packet> packets;
  explicit Collector(PacketParser& p) {
    p.onReadyPacket.Subscribe([this](const Packet& packet) { packets.push_back(packet); });
  }
};

void ExpectSame(const Packet& a, const Packet& b) {
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.meta1, b.meta1);
  EXPECT_EQ(a.meta2, b.meta2);
  EXPECT_EQ(a.packetNumber, b.packetNumber);
  EXPECT_EQ(a.payloadLength, b.payloadLength);
  EXPECT_EQ(a.payload, b.payload);
}

}  // namespace

TEST(Packet, KeepAliveIsElevenBytes) {
  const Packet keepAlive = Packet::Make(8, 0, 0, {});
  EXPECT_EQ(keepAlive.ToBytes(), Bytes({8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const Packet p(1, 2, 3, 0x01020304, 2, Bytes({0xAA, 0xBB}));
  EXPECT_EQ(p.ToBytes(), Bytes({1, 2, 3, 4, 3, 2, 1, 2, 0, 0, 0, 0xAA, 0xBB}));
}

TEST(Packet, ReadFromBytesKeepsHeaderLengthOfShortPayloadAndRejectsShortHeader) {
  std::vector<uint8_t> bytes = Packet::Make(2, 1, 5, Pattern(50, 1)).ToBytes();
  bytes.resize(20);
  const Packet p(bytes);
  EXPECT_EQ(p.payloadLength, 50);
  EXPECT_EQ(p.payload, std::vector<uint8_t>(bytes.begin() + 11, bytes.end()));
  EXPECT_EQ(p.meta1, 1);
  EXPECT_EQ(p.packetNumber, 5);

  std::vector<uint8_t> withTail = Packet::Make(2, 0, 0, Bytes({9})).ToBytes();
  withTail.push_back(77);
  EXPECT_EQ(Packet(withTail).payload, Bytes({9}));

  for (size_t cut = 0; cut < Packet::kHeaderSize; ++cut) {
    const std::vector<uint8_t> shortHeader(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_THROW(Packet{shortHeader}, Velmo::Core::ByteCodecError) << cut;
  }
}

TEST(PacketParser, KeepAliveFedByteByByteCompletesOnTheEleventhByte) {
  PacketParser parser;
  Collector c(parser);
  const auto bytes = Packet::Make(8, 0, 0, {}).ToBytes();
  for (size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(c.packets.size(), 0u) << i;
    EXPECT_TRUE(parser.NextParse(&bytes[i], 1));
  }
  ASSERT_EQ(c.packets.size(), 1u);
  EXPECT_EQ(c.packets[0].type, 8);
  EXPECT_TRUE(c.packets[0].payload.empty());
  EXPECT_EQ(parser.ReadState(), 0);
}

// One stream of varied packets, cut at every position and fed in chunks of several sizes:
// the same packets come out, in order, whatever the cuts.
TEST(PacketParser, StreamSplitAnywhereYieldsTheSamePackets) {
  const std::vector<Packet> sent = {
      Packet::Make(2, 0, 0, Bytes({1, 2, 3})), Packet::Make(8, 0, 0, {}),  // empty payload between others
      Packet(1, 1, 0, -7, 5, Pattern(5, 3)),                               // negative number is just data
      Packet::Make(200, 0, 0, Bytes({4})),                                 // a type no layer knows
      Packet::Make(2, 0, 0, Pattern(300, 9)),
  };
  std::vector<uint8_t> stream;
  for (const auto& p : sent) p.AppendTo(stream);

  auto check = [&](const std::vector<Packet>& got, const std::string& what) {
    ASSERT_EQ(got.size(), sent.size()) << what;
    for (size_t i = 0; i < sent.size(); ++i) ExpectSame(got[i], sent[i]);
  };
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    PacketParser parser;
    Collector c(parser);
    ASSERT_TRUE(parser.NextParse(stream.data(), cut));
    ASSERT_TRUE(parser.NextParse(stream.data() + cut, stream.size() - cut));
    check(c.packets, "cut at " + std::to_string(cut));
  }
  for (size_t chunk : {1u, 2u, 3u, 7u, 11u, 12u, 64u}) {
    PacketParser parser;
    Collector c(parser);
    for (size_t at = 0; at < stream.size(); at += chunk)
      ASSERT_TRUE(parser.NextParse(stream.data() + at, std::min(chunk, stream.size() - at)));
    check(c.packets, "chunk " + std::to_string(chunk));
  }
}

// Payload sizes on both sides of the parser's small-copy steps and of its kept room, to the
// event and to a taker, whole and in pieces: the packets sent, in order.
TEST(PacketParser, MixedSizesReachEventAndTakerUnchanged) {
  std::vector<Packet> sent;
  int number = 0;
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 100u}) {
    const int at = ++number;
    sent.push_back(Packet(3, 1, 2, at, static_cast<int32_t>(n), Pattern(n, at)));
  }
  sent.push_back(Packet::Make(2, 0, ++number, Pattern(70000, 1)));  // beyond the kept room
  for (size_t n : {16u, 5u, 70000u, 0u, 24u}) {
    const int at = ++number;
    sent.push_back(Packet::Make(2, 0, at, Pattern(n, at)));
  }
  std::vector<uint8_t> stream;
  for (const auto& p : sent) p.AppendTo(stream);

  for (const bool taker : {false, true}) {
    for (const size_t chunk : {stream.size(), size_t{10240}, size_t{13}}) {
      SCOPED_TRACE(std::string(taker ? "taker" : "event") + ", reads of " + std::to_string(chunk));
      PacketParser parser;
      std::vector<Packet> got;
      if (taker) {
        parser.TakePackets([&](Packet&& p) { got.push_back(std::move(p)); });
      } else {
        parser.onReadyPacket.Subscribe([&](const Packet& p) { got.push_back(p); });
      }
      for (size_t at = 0; at < stream.size(); at += chunk)
        ASSERT_TRUE(parser.NextParse(stream.data() + at, std::min(chunk, stream.size() - at)));
      ASSERT_EQ(got.size(), sent.size());
      for (size_t i = 0; i < sent.size(); ++i) ExpectSame(got[i], sent[i]);
      // The header read last is the last packet's, as the byte-wise rule leaves it.
      const Packet last = parser.MakePacket();
      EXPECT_EQ(last.packetNumber, sent.back().packetNumber);
      EXPECT_EQ(last.payloadLength, sent.back().payloadLength);
      EXPECT_EQ(last.type, sent.back().type);
    }
  }
}

// Views see the same packets as the packet event, each just before it; a packet lying whole
// in the bytes fed is viewed where it lies, one that arrived split in the parser's buffer.
TEST(PacketParser, ViewsSeeEveryPacketJustBeforeThePacketEvent) {
  std::vector<Packet> sent;
  int number = 0;
  for (size_t n : {0u, 3u, 16u, 33u, 300u, 70000u, 5u}) {
    const int at = ++number;
    sent.push_back(Packet(2, 1, 4, at, static_cast<int32_t>(n), Pattern(n, at)));
  }
  std::vector<uint8_t> stream;
  for (const auto& p : sent) p.AppendTo(stream);

  for (const size_t chunk : {stream.size(), size_t{10240}, size_t{13}}) {
    SCOPED_TRACE("reads of " + std::to_string(chunk));
    PacketParser parser;
    std::vector<Packet> viewed, raised;
    std::string order;
    const uint8_t* fedFrom = nullptr;
    const uint8_t* fedTo = nullptr;
    int inPlace = 0;
    parser.onReadyView.Subscribe([&](const Velmo::Connection::PacketView& v) {
      order += 'v';
      viewed.emplace_back(v.type, v.meta1, v.meta2, v.packetNumber, v.payloadLength,
                          std::vector<uint8_t>(v.payload.begin(), v.payload.end()));
      if (!v.payload.empty() && v.payload.data() >= fedFrom && v.payload.data() + v.payload.size() <= fedTo) ++inPlace;
    });
    parser.onReadyPacket.Subscribe([&](const Packet& p) {
      order += 'p';
      raised.push_back(p);
    });
    for (size_t at = 0; at < stream.size(); at += chunk) {
      const size_t n = std::min(chunk, stream.size() - at);
      fedFrom = stream.data() + at;
      fedTo = fedFrom + n;
      ASSERT_TRUE(parser.NextParse(fedFrom, n));
    }
    ASSERT_EQ(viewed.size(), sent.size());
    ASSERT_EQ(raised.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
      ExpectSame(viewed[i], sent[i]);
      ExpectSame(raised[i], sent[i]);
    }
    std::string alternating;
    for (size_t i = 0; i < sent.size(); ++i) alternating += "vp";
    EXPECT_EQ(order, alternating);
    // Fed whole, every packet with a payload is viewed in place; in reads of 13 bytes only the
    // ones that fit in a read can be.
    if (chunk == stream.size()) {
      EXPECT_EQ(inPlace, static_cast<int>(sent.size()) - 1);
    } else if (chunk == 13) {
      EXPECT_EQ(inPlace, 0);
    }
  }

  // With views only, a handler's failure leaves the parser ready for the next packet.
  PacketParser parser;
  int calls = 0;
  parser.onReadyView.Subscribe([&](const Velmo::Connection::PacketView& v) {
    ++calls;
    if (v.packetNumber == 1) throw std::runtime_error("handler failed");
  });
  std::vector<uint8_t> two;
  Packet::Make(2, 0, 1, Bytes({1})).AppendTo(two);
  Packet::Make(2, 0, 2, Bytes({2})).AppendTo(two);
  EXPECT_THROW(parser.NextParse(two), std::runtime_error);
  EXPECT_TRUE(parser.NextParse(Packet::Make(2, 0, 3, Bytes({3})).ToBytes()));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(parser.ReadState(), 0);
}

TEST(PacketParser, TwoWholePacketsAndPartOfAThirdInOneRead) {
  std::vector<uint8_t> stream;
  Packet::Make(2, 0, 0, Bytes({1})).AppendTo(stream);
  Packet::Make(7, 0, 0, {}).AppendTo(stream);
  const auto third = Packet::Make(2, 0, 0, Bytes({5, 6, 7})).ToBytes();
  stream.insert(stream.end(), third.begin(), third.begin() + 5);
  PacketParser parser;
  Collector c(parser);
  parser.NextParse(stream);
  ASSERT_EQ(c.packets.size(), 2u);
  EXPECT_EQ(c.packets[1].type, 7);
  parser.NextParse(std::span(third).subspan(5));
  ASSERT_EQ(c.packets.size(), 3u);
  EXPECT_EQ(c.packets[2].payload, Bytes({5, 6, 7}));
}

TEST(PacketParser, PayloadBeyondTheInitialCapacityIsDeliveredWholeAfterItsLastByte) {
  const auto payload = Pattern(100001, 5);
  const auto bytes = Packet::Make(2, 0, 0, payload).ToBytes();
  PacketParser parser;
  Collector c(parser);
  parser.NextParse(bytes.data(), bytes.size() - 1);
  EXPECT_TRUE(c.packets.empty());
  parser.NextParse(&bytes.back(), 1);
  ASSERT_EQ(c.packets.size(), 1u);
  EXPECT_EQ(c.packets[0].payload, payload);
}

// What a parser holds between packets is what a server pays for every idle connection: nothing
// before the first split packet, and no more than the kept room after a large one.
TEST(PacketParser, MemoryHeldBetweenPacketsStaysSmall) {
  PacketParser parser;
  Collector c(parser);
  EXPECT_EQ(parser.BufferedBytes(), 0u);
  const auto small = Packet::Make(2, 0, 1, Pattern(300, 1)).ToBytes();
  parser.NextParse(small.data(), small.size());
  EXPECT_EQ(parser.BufferedBytes(), 0u);  // whole in one read: nothing waits in the parser
  const auto large = Packet::Make(2, 0, 2, Pattern(3 << 20, 2)).ToBytes();
  parser.NextParse(large.data(), large.size() / 2);
  EXPECT_GE(parser.BufferedBytes(), large.size() / 2 - Packet::kHeaderSize);
  parser.NextParse(large.data() + large.size() / 2, large.size() - large.size() / 2);
  ASSERT_EQ(c.packets.size(), 2u);
  EXPECT_EQ(c.packets[1].payload, Pattern(3 << 20, 2));
  EXPECT_LE(parser.BufferedBytes(), size_t{64} << 10);
  parser.NextParse(small.data(), 5);  // a small packet split after the large one
  parser.NextParse(small.data() + 5, small.size() - 5);
  ASSERT_EQ(c.packets.size(), 3u);
  EXPECT_EQ(c.packets[2].payload, Pattern(300, 1));
  EXPECT_LE(parser.BufferedBytes(), size_t{64} << 10);
}

TEST(PacketParser, NegativeOrOversizedLengthBreaksTheStream) {
  struct Case {
    const char* name;
    int32_t length;
    int32_t limit;
  } cases[] = {
      {"negative", -1, PacketParser::kDefaultMaxPayloadLength},
      {"min int", INT32_MIN, PacketParser::kDefaultMaxPayloadLength},
      {"beyond default limit", PacketParser::kDefaultMaxPayloadLength + 1, PacketParser::kDefaultMaxPayloadLength},
      {"beyond set limit", 101, 100}};
  for (const auto& tc : cases) {
    PacketParser parser;
    parser.SetMaxPayloadLength(tc.limit);
    Collector c(parser);
    std::vector<uint8_t> stream;
    Packet::Make(2, 0, 0, Bytes({1})).AppendTo(stream);
    Packet(2, 0, 0, 0, tc.length, {}).AppendTo(stream);
    Packet::Make(2, 0, 0, Bytes({2})).AppendTo(stream);  // after the break: not delivered
    EXPECT_FALSE(parser.NextParse(stream)) << tc.name;
    EXPECT_TRUE(parser.IsBroken()) << tc.name;
    EXPECT_EQ(c.packets.size(), 1u) << tc.name;  // the packet before the break still came out
    EXPECT_FALSE(parser.NextParse(stream)) << tc.name;
    EXPECT_EQ(c.packets.size(), 1u) << tc.name;
  }
  PacketParser atLimit;
  atLimit.SetMaxPayloadLength(100);
  Collector c(atLimit);
  EXPECT_TRUE(atLimit.NextParse(Packet::Make(2, 0, 0, Pattern(100, 1)).ToBytes()));
  EXPECT_EQ(c.packets.size(), 1u);
}

TEST(PacketParser, HandlerFailureLeavesTheParserReadyForTheNextPacket) {
  PacketParser parser;
  int calls = 0;
  std::vector<uint8_t> lastPayload;
  parser.onReadyPacket.Subscribe([&](const Packet& p) {
    ++calls;
    lastPayload = p.payload;
    if (calls == 1) throw std::runtime_error("handler failed");
  });
  EXPECT_THROW(parser.NextParse(Packet::Make(2, 0, 0, Bytes({1, 2})).ToBytes()), std::runtime_error);
  EXPECT_TRUE(parser.NextParse(Packet::Make(2, 0, 0, Bytes({3})).ToBytes()));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(lastPayload, Bytes({3}));
}

namespace {

using Velmo::Connection::PacketView;

Packet FromView(const PacketView& v) {
  return Packet(v.type, v.meta1, v.meta2, v.packetNumber, v.payloadLength,
                std::vector<uint8_t>(v.payload.begin(), v.payload.end()));
}

// What a run handler sees: the packets in order and the size of every run.
struct RunCollector {
  std::vector<Packet> packets;
  std::vector<size_t> runs;
  explicit RunCollector(PacketParser& p) {
    p.onReadyViews.Subscribe([this](std::span<const PacketView> run) {
      runs.push_back(run.size());
      for (const PacketView& v : run) packets.push_back(FromView(v));
    });
  }
};

// Small packets (empty ones among them) for more than two runs, then one beyond the kept room
// and a few small ones, numbered in order.
std::vector<Packet> RunStream() {
  std::vector<Packet> sent;
  int number = 0;
  for (size_t i = 0; i < 2 * PacketParser::kViewRun + 7; ++i) {
    const size_t n = i % 5 == 0 ? 0 : i % 37;
    const int at = ++number;
    sent.push_back(Packet(static_cast<uint8_t>(i % 7), static_cast<uint8_t>(i), 9, at, static_cast<int32_t>(n),
                          Pattern(n, at)));
  }
  sent.push_back(Packet::Make(2, 0, ++number, Pattern(70000, 4)));
  for (size_t n : {16u, 0u, 300u}) {
    const int at = ++number;
    sent.push_back(Packet::Make(3, 1, at, Pattern(n, at)));
  }
  return sent;
}

}  // namespace

// A run handler sees the packets the packet handler sees, in the same order, whether the bytes
// come whole, in reads of the stack's size or in small pieces; whole packets come in runs of
// up to kViewRun, viewed where they lie.
TEST(PacketParserRuns, SamePacketsInOrderAsThePacketHandler) {
  const std::vector<Packet> sent = RunStream();
  std::vector<uint8_t> stream;
  for (const auto& p : sent) p.AppendTo(stream);

  for (const size_t chunk : {stream.size(), size_t{10240}, size_t{1000}, size_t{13}, size_t{1}}) {
    SCOPED_TRACE("reads of " + std::to_string(chunk));
    PacketParser parser;
    RunCollector runs(parser);
    std::vector<Packet> raised;
    std::string order;
    size_t ran = 0;
    size_t inPlace = 0;
    const uint8_t* fedFrom = nullptr;
    const uint8_t* fedTo = nullptr;
    parser.onReadyViews.Subscribe([&](std::span<const PacketView> run) {
      ran += run.size();
      for (const PacketView& v : run)
        if (v.payload.data() >= fedFrom && v.payload.data() + v.payload.size() <= fedTo) ++inPlace;
    });
    parser.onReadyPacket.Subscribe([&](const Packet& p) {
      raised.push_back(p);
      // Each packet's run comes before its packet handler.
      EXPECT_GE(ran, raised.size());
    });
    for (size_t at = 0; at < stream.size(); at += chunk) {
      const size_t n = std::min(chunk, stream.size() - at);
      fedFrom = stream.data() + at;
      fedTo = fedFrom + n;
      ASSERT_TRUE(parser.NextParse(fedFrom, n));
    }
    ASSERT_EQ(runs.packets.size(), sent.size());
    ASSERT_EQ(raised.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
      ExpectSame(runs.packets[i], sent[i]);
      ExpectSame(raised[i], sent[i]);
    }
    for (const size_t n : runs.runs) {
      EXPECT_GE(n, 1u);
      EXPECT_LE(n, PacketParser::kViewRun);
    }
    const Packet last = parser.MakePacket();
    EXPECT_EQ(last.packetNumber, sent.back().packetNumber);
    EXPECT_EQ(last.payloadLength, sent.back().payloadLength);
    if (chunk == stream.size()) {
      // Fed whole: every packet viewed in place, the small ones in full runs but for the last.
      EXPECT_EQ(inPlace, sent.size());
      ASSERT_GE(runs.runs.size(), 3u);
      EXPECT_EQ(runs.runs[0], PacketParser::kViewRun);
      EXPECT_EQ(runs.runs[1], PacketParser::kViewRun);
      EXPECT_EQ(runs.runs[2], 7u);
    } else if (chunk == 1) {
      EXPECT_EQ(runs.runs.size(), sent.size());  // nothing whole in a read: one packet a run
    }
  }
}

// A run handler alone (the fast path without per-packet handlers), with the stream cut once at
// every offset of its first few packets: the same packets in order, and the header read last.
TEST(PacketParserRuns, StreamCutAtEveryOffsetYieldsTheSamePackets) {
  std::vector<Packet> sent;
  for (int i = 0; i < 6; ++i) sent.push_back(Packet(1, 2, 3, i + 1, i * 3, Pattern(static_cast<size_t>(i) * 3, i)));
  std::vector<uint8_t> stream;
  for (const auto& p : sent) p.AppendTo(stream);
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    for (size_t second = cut; second <= stream.size(); second += 17) {
      SCOPED_TRACE("cuts at " + std::to_string(cut) + " and " + std::to_string(second));
      PacketParser parser;
      RunCollector runs(parser);
      ASSERT_TRUE(parser.NextParse(stream.data(), cut));
      ASSERT_TRUE(parser.NextParse(stream.data() + cut, second - cut));
      ASSERT_TRUE(parser.NextParse(stream.data() + second, stream.size() - second));
      ASSERT_EQ(runs.packets.size(), sent.size());
      for (size_t i = 0; i < sent.size(); ++i) ExpectSame(runs.packets[i], sent[i]);
      EXPECT_EQ(parser.MakePacket().packetNumber, sent.back().packetNumber);
      EXPECT_EQ(parser.ReadState(), 0);
    }
  }
}

// A negative or oversized length after whole packets, at the start, inside a run or just after
// a full one: the packets before it come out, the stream breaks and nothing after it is raised.
TEST(PacketParserRuns, HostileLengthBreaksTheStreamAfterThePacketsBeforeIt) {
  struct Case {
    const char* name;
    int32_t length;
    size_t before;
  } cases[] = {
      {"negative first", -1, 0},
      {"min int inside a run", INT32_MIN, 5},
      {"beyond the limit after a full run", 101, PacketParser::kViewRun},
      {"beyond the limit inside the second run", INT32_MAX, PacketParser::kViewRun + 3},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < tc.before; ++i) Packet::Make(2, 0, static_cast<int32_t>(i), Bytes({1, 2})).AppendTo(stream);
    Packet(2, 0, 0, 0, tc.length, {}).AppendTo(stream);
    // After the break: more bytes than the limit, which a length within them must not take.
    for (int i = 0; i < 20; ++i) Packet::Make(2, 0, 0, Bytes({3})).AppendTo(stream);
    for (const bool split : {false, true}) {
      PacketParser parser;
      parser.SetMaxPayloadLength(100);
      RunCollector runs(parser);
      const size_t cut = split ? stream.size() - 20 : stream.size();  // the bad header arrives whole either way
      const bool ok = parser.NextParse(stream.data(), cut) && parser.NextParse(stream.data() + cut, stream.size() - cut);
      EXPECT_FALSE(ok);
      EXPECT_TRUE(parser.IsBroken());
      EXPECT_EQ(runs.packets.size(), tc.before);
      EXPECT_FALSE(parser.NextParse(Packet::Make(2, 0, 0, Bytes({4})).ToBytes()));
      EXPECT_EQ(runs.packets.size(), tc.before);
    }
  }
}

// A run handler's exception leaves the call after that run: its packets are not raised again,
// the header read last is the run's last packet's, and the parser takes the next bytes afresh.
TEST(PacketParserRuns, HandlerFailureLeavesTheCallAfterTheRun) {
  std::vector<uint8_t> stream;
  const size_t total = PacketParser::kViewRun + 10;
  for (size_t i = 0; i < total; ++i) Packet::Make(2, 0, static_cast<int32_t>(i + 1), Bytes({5})).AppendTo(stream);
  const auto split = Packet::Make(4, 0, 1000, Pattern(40, 1)).ToBytes();
  stream.insert(stream.end(), split.begin(), split.begin() + 20);  // a packet under way

  PacketParser parser;
  std::vector<int32_t> numbers;
  int calls = 0;
  parser.onReadyViews.Subscribe([&](std::span<const PacketView> run) {
    ++calls;
    for (const PacketView& v : run) numbers.push_back(v.packetNumber);
    if (calls == 1) throw std::runtime_error("handler failed");
  });
  EXPECT_THROW(parser.NextParse(stream), std::runtime_error);
  ASSERT_EQ(numbers.size(), PacketParser::kViewRun);
  EXPECT_EQ(parser.ReadState(), 0);
  EXPECT_EQ(parser.MakePacket().packetNumber, static_cast<int32_t>(PacketParser::kViewRun));
  EXPECT_EQ(parser.BufferedBytes(), 0u);

  // The bytes after the failed run are the caller's to feed again; what follows comes out once.
  const size_t taken = PacketParser::kViewRun * (Packet::kHeaderSize + 1);
  EXPECT_TRUE(parser.NextParse(stream.data() + taken, stream.size() - taken));
  EXPECT_TRUE(parser.NextParse(std::span(split).subspan(20)));
  ASSERT_EQ(numbers.size(), total + 1);
  for (size_t i = 0; i < total; ++i) EXPECT_EQ(numbers[i], static_cast<int32_t>(i + 1));
  EXPECT_EQ(numbers.back(), 1000);
}
