// The local backend's session against the client's, frame for frame: each end's numbered frames
// are read by the other, duplicates and gaps are acknowledged with the last number accepted, and
// an acknowledgement empties the sender's store.
#include <gtest/gtest.h>

#include <string>

#include "core/sticky_session.h"
#include "server/session_state.h"

using korvask::server::SessionState;
using Velmo::Core::StickySession;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string Text(std::span<const uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<uint8_t> Copy(std::span<const uint8_t> frame) { return std::vector<uint8_t>(frame.begin(), frame.end()); }

}  // namespace

TEST(SessionState, ReadsTheClientsNumberedFramesInSequenceOnly) {
  using Kind = SessionState::Incoming::Kind;
  StickySession client;
  SessionState server;

  const auto first = Copy(client.Guaranteed(Bytes("a"), false));
  auto in = server.Receive(first);
  EXPECT_EQ(in.kind, Kind::Messages);
  EXPECT_EQ(in.ack, 1);
  ASSERT_EQ(in.messages.size(), 1u);
  EXPECT_EQ(Text(in.messages[0].bytes), "a");
  EXPECT_FALSE(in.messages[0].control);

  in = server.Receive(first);  // resent after a resume
  EXPECT_EQ(in.kind, Kind::Duplicate);
  EXPECT_EQ(in.ack, 1);
  EXPECT_TRUE(in.messages.empty());

  const auto bulk = Copy(client.Bulk({Bytes("b"), Bytes("c")}, true));  // the messages are views into it
  in = server.Receive(bulk);
  EXPECT_EQ(in.kind, Kind::Messages);
  EXPECT_EQ(in.ack, 2);
  ASSERT_EQ(in.messages.size(), 2u);
  EXPECT_EQ(Text(in.messages[1].bytes), "c");
  EXPECT_TRUE(in.messages[1].control);

  client.Guaranteed(Bytes("lost"), false);
  in = server.Receive(Copy(client.Guaranteed(Bytes("after a gap"), false)));
  EXPECT_EQ(in.kind, Kind::Duplicate);
  EXPECT_EQ(in.ack, 2);  // never 4, which would acknowledge the lost frame
  EXPECT_EQ(server.LastAccepted(), 2);

  EXPECT_EQ(client.Receive(SessionState::AckFrame(2)).kind, StickySession::Received::Kind::Acknowledged);
  ASSERT_EQ(client.Unacknowledged().size(), 2u);
  EXPECT_EQ(client.Unacknowledged().front().number, 3);
}

TEST(SessionState, ItsNumberedFramesAreReadByTheClientAndKeptUntilAcknowledged) {
  StickySession client;
  SessionState server;
  const auto first = server.Guaranteed(Bytes("x"));
  server.Guaranteed(Bytes("y"));
  EXPECT_EQ(server.PacketNumber(), 2);

  const auto out = client.Receive(first);
  EXPECT_EQ(out.kind, StickySession::Received::Kind::Messages);
  EXPECT_EQ(out.ack, 1);
  ASSERT_EQ(out.messages.size(), 1u);
  EXPECT_EQ(Text(out.messages[0]), "x");

  EXPECT_EQ(server.Receive(StickySession::AckFrame(*out.ack)).kind, SessionState::Incoming::Kind::Acknowledged);
  ASSERT_EQ(server.Unacknowledged().size(), 1u);
  EXPECT_EQ(server.Unacknowledged().front().number, 2);
  server.Receive(StickySession::AckFrame(2));
  EXPECT_TRUE(server.Unacknowledged().empty());
}
