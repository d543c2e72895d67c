#include <gtest/gtest.h>

#include <random>

#include "core/message_codec.h"
#include "core/packet.h"
#include "core/packet_parser.h"
#include "core/byte_codec.h"
#include "core/sticky_session.h"
#include "server/session_state.h"

using Velmo::Connection::Packet;
using Velmo::Connection::PacketParser;
using Velmo::Core::ByteCodecError;
using Velmo::Core::MessageCodec;
using Velmo::Core::StickySession;

namespace {

// Random bytes with a bias towards the numbers that matter to the protocol, so that headers,
// frame kinds and small lengths come up often.
std::vector<uint8_t> Noise(std::mt19937& rng, size_t n) {
  static constexpr uint8_t kInteresting[] = {0,  1,  2,  5,  7,    9,    17,   20,   21,
                                             22, 30, 50, 53, 0x1F, 0x8B, 0x7F, 0x80, 0xFF};
  std::vector<uint8_t> out(n);
  for (auto& b : out) {
    b = (rng() % 3 == 0) ? kInteresting[rng() % std::size(kInteresting)] : static_cast<uint8_t>(rng());
  }
  return out;
}

}  // namespace

// Garbage through the parser, the session and the message layer: nothing crashes, failures are
// the layers' own errors, and the session's numbering only ever moves one step at a time.
TEST(TransportFuzz, RandomInputNeverCorruptsNumbering) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 2000; ++round) {
    PacketParser parser;
    parser.SetMaxPayloadLength(4096);
    StickySession client;
    korvask::server::SessionState server;
    int32_t last = client.LastAccepted();
    int32_t serverLast = server.LastAccepted();
    parser.onReadyPacket.Subscribe([&](const Packet& p) {
      try {
        const auto r = client.Receive(p.payload);
        const int32_t now = client.LastAccepted();
        if (now != last) {
          EXPECT_TRUE(last == -1 || now == last + 1) << last << " -> " << now;
          EXPECT_FALSE(r.messages.empty() && !r.bulk);
        }
        last = now;
        for (auto m : r.messages) {
          try {
            MessageCodec::Decode(m);
          } catch (const std::exception&) {
          }
        }
      } catch (const ByteCodecError&) {
        EXPECT_EQ(client.LastAccepted(), last);  // a bad frame changes nothing
      }
      try {
        server.Receive(p.payload);
        const int32_t now = server.LastAccepted();
        EXPECT_TRUE(now == serverLast || serverLast == -1 || now == serverLast + 1);
        serverLast = now;
      } catch (const ByteCodecError&) {
        EXPECT_EQ(server.LastAccepted(), serverLast);
      }
      try {
        MessageCodec::Decode(p.payload);
        Packet{p.payload};
      } catch (const std::exception&) {
      }
    });
    // Half the rounds: pure noise; the other half: a well-formed conversation with bytes
    // flipped, dropped or cut short.
    std::vector<uint8_t> stream;
    if (round % 2 == 0) {
      stream = Noise(rng, 64 + rng() % 2048);
    } else {
      for (int32_t n = 1; n <= 12; ++n) {
        Velmo::Core::ByteWriter w;
        const auto message = MessageCodec::Encode(MessageCodec::kString, n % 3 == 0, n, Noise(rng, rng() % 40));
        w.WriteByte(n % 4 == 0 ? 17 : 7);
        w.WriteInt32(n);
        if (n % 4 == 0) {
          w.WriteBool(false);
          w.WriteInt32(1);
        }
        w.WriteInt32(static_cast<int32_t>(message.size()));
        w.WriteBytes(message);
        Packet::Make(2, 0, 0, w.Take()).AppendTo(stream);
      }
      for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) {
        const size_t at = rng() % stream.size();
        switch (rng() % 3) {
          case 0: stream[at] ^= static_cast<uint8_t>(1 + rng() % 255); break;
          case 1: stream.erase(stream.begin() + static_cast<long>(at)); break;
          default: stream.resize(at + 1); break;
        }
      }
    }
    for (size_t at = 0; at < stream.size();) {
      const size_t n = std::min<size_t>(1 + rng() % 64, stream.size() - at);
      if (!parser.NextParse(stream.data() + at, n)) break;
      at += n;
    }
  }
}
