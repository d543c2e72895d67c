/*
 * Feeds the server's link state with hand-made bytes and with times given as plain numbers, so no
 * socket, thread or real clock takes part. The tests cover the answer to a handshake, the exact
 * packets sent on acceptance, and how received bytes affect the silence clock and the life of the
 * stream.
 */
#include <gtest/gtest.h>

#include "core/byte_codec.h"
#include "server/detail/server_link_state.h"

using korvask::server::ServerLinkState;
using Velmo::Core::ByteCodecError;
using Velmo::Core::ByteWriter;

namespace {

using Bytes = std::vector<uint8_t>;
using Answer = ServerLinkState::Handshake::Answer;

Bytes Handshake(std::string_view service, std::string_view listener) {
  ByteWriter w;
  w.WriteText(service);
  w.WriteText(listener);
  return w.Take();
}

TEST(ServerLinkState, HandshakeAnswers) {
  struct Case {
    const char* name;
    Bytes payload;
    bool refuseListener;
    Answer answer;
  };
  // An empty listener name and "NONE" are accepted whatever the server's own name is, while
  // another name has to equal it, here L1. The refuse flag turns even a matching name into
  // NoListener.
  const std::vector<Case> cases = {
      {"this listener", Handshake("Game", "L1"), false, Answer::Accept},
      {"no listener", Handshake("Game", ""), false, Answer::Accept},
      {"NONE", Handshake("Game", "NONE"), false, Answer::Accept},
      {"another listener", Handshake("Game", "L2"), false, Answer::NoListener},
      {"refused by the fault", Handshake("Game", "L1"), true, Answer::NoListener},
      {"unknown service", Handshake("Other", "L1"), false, Answer::NoService},
  };
  const auto hasService = [](const std::string& s) { return s == "Game"; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh state, because an accepted handshake leaves Handshaken() and
    // ServiceName() set.
    ServerLinkState s(7, 0);
    const auto h = s.AnswerHandshake(c.payload, "L1", c.refuseListener, hasService);
    EXPECT_EQ(h.answer, c.answer);
    EXPECT_EQ(s.Handshaken(), c.answer == Answer::Accept);
    EXPECT_EQ(s.ServiceName(), c.answer == Answer::Accept ? "Game" : "");
  }
  ServerLinkState s(7, 0);
  // A payload that ends inside its first text throws and gives no answer at all.
  EXPECT_THROW(s.AnswerHandshake(Bytes{4, 'G'}, "L1", false, hasService), ByteCodecError);
}

TEST(ServerLinkState, AcceptedHandshakeIsAnsweredWithTheListenerAndTheSideChannelId) {
  ServerLinkState s(0x0102030405060708, 0);
  const auto replies = s.AcceptedPackets("L1");
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0], (Bytes{9, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 'L', '1'}));
  // The id goes out low byte first, so 0x0102030405060708 ends the packet as 8 down to 1.
  EXPECT_EQ(replies[1], (Bytes{30, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(ServerLinkState, PacketsRestartTheSilenceClockAndABadLengthEndsTheStream) {
  ServerLinkState s(1, 0);
  // The limit itself does not count as silence: with the clock started at 0, 30 is still in time
  // and 30.5 is too late.
  EXPECT_FALSE(s.SilentFor(30, 30));
  EXPECT_TRUE(s.SilentFor(30.5, 30));
  const Bytes keepAlive = ServerLinkState::PacketBytes(Velmo::Core::LinkState::kKeepAlive, {});
  // Half a packet is no sign of life yet; the rest of it is.
  EXPECT_TRUE(s.Receive(Bytes(keepAlive.begin(), keepAlive.begin() + 5), 20).packets.empty());
  EXPECT_TRUE(s.SilentFor(30.5, 30));
  const auto in = s.Receive(Bytes(keepAlive.begin() + 5, keepAlive.end()), 25);
  ASSERT_EQ(in.packets.size(), 1u);
  EXPECT_EQ(in.packets[0].type, Velmo::Core::LinkState::kKeepAlive);
  // The clock now runs from 25, when the packet became complete, so 55 is exactly 30 later and
  // still in time. Counted from the first half at 20, it would be 35 and too late.
  EXPECT_FALSE(s.SilentFor(55, 30));

  const auto broken = s.Receive(Bytes{2, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 26);
  EXPECT_TRUE(broken.broken);
  EXPECT_TRUE(s.Receive(keepAlive, 27).broken);  // nothing more is read
}

}  // namespace
