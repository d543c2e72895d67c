// The link packet parser, fed in arbitrary pieces; the run and packet handlers must see what the
// taker takes, in the same order, whether the bytes come in pieces or whole.
#include <cstdlib>

#include "core/packet_parser.h"
#include "fuzz_support.h"

namespace {

using Velmo::Connection::PacketParser;
using Velmo::Connection::PacketView;

// The outcome of one parser run: each packet as bytes, so that runs compare with ==, and whether
// the feed was refused.
struct Parsed {
  std::vector<std::vector<uint8_t>> packets;
  bool broken = false;
};

// Copies the view's payload into an owning packet, giving the same byte form as the other
// handlers.
std::vector<uint8_t> Serialised(const PacketView& v) {
  return Velmo::Connection::Packet(v.type, v.meta1, v.meta2, v.packetNumber, v.payloadLength,
                                   std::vector<uint8_t>(v.payload.begin(), v.payload.end()))
      .ToBytes();
}

// Handlers are attached before `feed` runs, since packets are delivered while bytes are parsed.
template <class Feed>
Parsed Parse(bool taker, Feed&& feed) {
  PacketParser parser;
  parser.SetMaxPayloadLength(1 << 16);
  Parsed out;
  std::vector<std::vector<uint8_t>> raised;
  if (taker) {
    parser.TakePackets([&](Velmo::Connection::Packet&& p) { out.packets.push_back(p.ToBytes()); });
  } else {
    parser.onReadyViews.Subscribe([&](std::span<const PacketView> run) {
      for (const PacketView& v : run) out.packets.push_back(Serialised(v));
    });
    parser.onReadyPacket.Subscribe([&](const Velmo::Connection::Packet& p) { raised.push_back(p.ToBytes()); });
  }
  out.broken = !feed(parser);
  // Both subscriptions must report the same packets in the same order.
  if (!taker && raised != out.packets) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  const auto chunks = fuzzing::Chunks(data, size);
  const auto inChunks = [&](PacketParser& parser) {
    for (const auto chunk : chunks)
      if (!parser.NextParse(chunk)) return false;
    return true;
  };
  // Skips the first byte, which only sets the chunk size (18 gives 18 % 16 + 1 = 3); the size test
  // keeps size - 1 from wrapping.
  const auto whole = [&](PacketParser& parser) { return size == 0 || parser.NextParse(data + 1, size - 1); };
  const Parsed taken = Parse(true, inChunks);
  const Parsed runs = Parse(false, inChunks);
  const Parsed runsWhole = Parse(false, whole);
  // Packets delivered before a refused chunk must match too, not just the refusal.
  if (runs.packets != taken.packets || runs.broken != taken.broken) std::abort();
  if (runsWhole.packets != taken.packets || runsWhole.broken != taken.broken) std::abort();
  return 0;
}
