/*
 * Drives StickySession from both ends of a connection, with frames built byte by byte. Outgoing,
 * Guaranteed numbers a frame and keeps it until Receive sees an acknowledgement that covers it.
 * Incoming, Receive sorts a frame by its first byte, delivers numbered messages only in sequence
 * and reports the number to acknowledge. The remaining tests cover opening and resuming, the
 * control message layout, and frames cut short, which must throw ByteCodecError and leave the
 * session as it was.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/byte_codec.h"
#include "core/sticky_session.h"

using Velmo::Core::ByteCodecError;
using Velmo::Core::ByteReader;
using Velmo::Core::ByteWriter;
using Velmo::Core::StickySession;
using Kind = StickySession::Received::Kind;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

// A server frame 7: number, length, bytes.
std::vector<uint8_t> ServerMessage(int32_t number, std::vector<uint8_t> bytes) {
  ByteWriter w;
  w.WriteByte(7);
  w.WriteInt32(number);
  w.WriteInt32(static_cast<int32_t>(bytes.size()));
  w.WriteBytes(bytes);
  return w.Take();
}

// The layout is kind 17, number, one flag byte, message count, then each message behind its own
// length; the number belongs to the whole frame, not to its messages.
std::vector<uint8_t> ServerBulk(int32_t number, const std::vector<std::vector<uint8_t>>& messages) {
  ByteWriter w;
  w.WriteByte(17);
  w.WriteInt32(number);
  w.WriteBool(false);
  w.WriteInt32(static_cast<int32_t>(messages.size()));
  for (const auto& m : messages) {
    w.WriteInt32(static_cast<int32_t>(m.size()));
    w.WriteBytes(m);
  }
  return w.Take();
}

std::vector<std::vector<uint8_t>> Copy(const StickySession::Received& r) {
  std::vector<std::vector<uint8_t>> out;
  for (auto m : r.messages) out.emplace_back(m.begin(), m.end());
  return out;
}

}  // namespace

TEST(StickySession, GuaranteedFramesAreNumberedFromOneAndKeptUntilAcknowledged) {
  StickySession s;
  const auto first = s.Guaranteed(Bytes({0xAB}), false);
  // Byte by byte: kind 7, number 1 and length 1 as little-endian 32-bit values, the payload 0xAB,
  // and the control flag 0. Frames from ServerMessage have no such flag.
  EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), Bytes({7, 1, 0, 0, 0, 1, 0, 0, 0, 0xAB, 0}));
  for (int i = 2; i <= 10; ++i) s.Guaranteed(Bytes({i}), i == 10);
  EXPECT_EQ(s.PacketNumber(), 10);
  EXPECT_EQ(s.Unacknowledged().back().frame.back(), 1);  // control flag last in frame 7

  // An acknowledgement covers the lower numbers too: 7 removes frames 1 to 7 and leaves 8, 9 and
  // 10.
  EXPECT_EQ(s.Receive(StickySession::AckFrame(7)).kind, Kind::Acknowledged);
  ASSERT_EQ(s.Unacknowledged().size(), 3u);
  EXPECT_EQ(s.Unacknowledged().front().number, 8);
  s.Receive(StickySession::AckFrame(3));  // an older acknowledgement changes nothing
  EXPECT_EQ(s.Unacknowledged().size(), 3u);
  s.Receive(StickySession::AckFrame(10));
  EXPECT_TRUE(s.Unacknowledged().empty());
  s.Guaranteed(Bytes({}), false);
  EXPECT_EQ(s.Unacknowledged().front().number, 11);  // numbering never restarts
}

TEST(StickySession, OnlyTheNextServerFrameInSequenceIsDelivered) {
  struct Step {
    int32_t number;
    Kind kind;
    int32_t ack;
  };
  // Frame 1 accepted; repeated 1 acknowledged again; 3 skips ahead and is acknowledged with
  // the last accepted number; then 2 and 3 arrive in order.
  const Step steps[] = {{1, Kind::Messages, 1}, {1, Kind::Duplicate, 1}, {3, Kind::Duplicate, 1},
                        {2, Kind::Messages, 2}, {3, Kind::Messages, 3},  {2, Kind::Duplicate, 2}};
  StickySession s;
  for (const auto& step : steps) {
    const auto frame = ServerMessage(step.number, Bytes({step.number}));
    const auto r = s.Receive(frame);
    EXPECT_EQ(r.kind, step.kind) << step.number;
    ASSERT_TRUE(r.ack.has_value());
    // The number to acknowledge is the lower of the frame's number and the last accepted one: 3
    // arriving after 1 gives 1, and 2 arriving after 3 gives 2.
    EXPECT_EQ(*r.ack, step.ack) << step.number;
    if (step.kind == Kind::Messages) {
      EXPECT_EQ(Copy(r), (std::vector<std::vector<uint8_t>>{Bytes({step.number})}));
    } else {
      EXPECT_TRUE(r.messages.empty());
    }
  }
  EXPECT_EQ(s.LastAccepted(), 3);
}

TEST(StickySession, AfterTheLargestNumberNothingIsNext) {
  // A hostile server may number its first frame with the largest value: nothing follows it
  // (no wrap to the smallest, no overflow).
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  StickySession s;
  // A new session takes its first number as the starting point, so even the largest is accepted.
  EXPECT_EQ(s.Receive(ServerMessage(kMax, Bytes({1}))).kind, Kind::Messages);
  // kMax is a repeat, and the smallest value is what kMax + 1 would become if it wrapped.
  for (const int32_t next : {kMax, std::numeric_limits<int32_t>::min(), 0}) {
    EXPECT_EQ(s.Receive(ServerMessage(next, Bytes({2}))).kind, Kind::Duplicate) << next;
  }
  EXPECT_EQ(s.LastAccepted(), kMax);
}

TEST(StickySession, BulkFrameDeliversEveryMessageOnceUnderOneNumber) {
  StickySession s;
  for (int i = 1; i <= 3; ++i) s.Receive(ServerMessage(i, {}));
  // The empty message in the middle must come out as an empty message, not vanish.
  const auto bulk = ServerBulk(4, {Bytes({1}), Bytes({}), Bytes({3, 3})});
  const auto r = s.Receive(bulk);
  EXPECT_EQ(r.kind, Kind::Messages);
  EXPECT_EQ(*r.ack, 4);
  EXPECT_EQ(Copy(r), (std::vector<std::vector<uint8_t>>{Bytes({1}), Bytes({}), Bytes({3, 3})}));
  const auto again = s.Receive(bulk);
  EXPECT_EQ(again.kind, Kind::Duplicate);
  EXPECT_TRUE(again.bulk);
  EXPECT_EQ(*again.ack, 4);
}

TEST(StickySession, OpenResumeAndUnnumberedFrames) {
  StickySession s;
  ByteWriter open;
  open.WriteByte(20);
  open.WriteText("S-42");
  const auto opened = s.Receive(open.bytes());
  EXPECT_EQ(opened.kind, Kind::Opened);
  EXPECT_EQ(opened.id, "S-42");
  EXPECT_EQ(s.Id(), "S-42");
  EXPECT_EQ(StickySession::ResumeFrame("S-42"), Bytes({21, 4, 'S', '-', '4', '2'}));

  const auto noGuaranty = s.Receive(StickySession::NoGuaranty(Bytes({5, 6})));
  EXPECT_EQ(noGuaranty.kind, Kind::Messages);
  EXPECT_FALSE(noGuaranty.ack.has_value());
  EXPECT_EQ(s.LastAccepted(), -1);  // no numbering for frame 9

  for (int unknown : {0, 1, 8, 23, 255}) EXPECT_EQ(s.Receive(Bytes({unknown, 1, 2})).kind, Kind::Ignored) << unknown;
  EXPECT_EQ(s.Receive({}).kind, Kind::Ignored);

  // Times are passed in, so the 30-second window is tested without waiting. Exactly 30 s is still
  // inside it and 30.001 s is past it; had the second BeginResume restarted the clock, only 25.001
  // s would have gone by.
  const auto t0 = StickySession::Clock::now();
  s.BeginResume(t0);
  s.BeginResume(t0 + std::chrono::seconds(5));  // a resume under way keeps its clock
  EXPECT_TRUE(s.Resuming());
  EXPECT_FALSE(s.ResumeWindowPassed(t0 + std::chrono::seconds(30), 30));
  EXPECT_TRUE(s.ResumeWindowPassed(t0 + std::chrono::milliseconds(30001), 30));
  EXPECT_EQ(s.Receive(Bytes({22})).kind, Kind::ResumeAccepted);
  EXPECT_FALSE(s.Resuming());
}

TEST(StickySession, ControlMessageLayout) {
  EXPECT_EQ(StickySession::ControlMessage("HoldMode", false), Bytes({8, 'H', 'o', 'l', 'd', 'M', 'o', 'd', 'e', 0}));
  StickySession s;
  const auto frame = s.Guaranteed(StickySession::ControlMessage("BackgroundMode", true), true);
  ByteReader r(frame);
  EXPECT_EQ(r.ReadByte(), 7);
  EXPECT_EQ(r.ReadInt32(), 1);
  // The payload is 16 bytes here: a length byte, 14 letters and the message's own flag. The
  // control flag of the frame is a separate byte after it.
  const auto payload = r.ReadBytes(r.ReadInt32());
  ByteReader pr(payload);
  EXPECT_EQ(pr.ReadText(), "BackgroundMode");
  EXPECT_EQ(pr.ReadByte(), 1);
  EXPECT_TRUE(r.ReadBool());
  EXPECT_EQ(r.Remaining(), 0u);
}

// A frame too short for its fields fails before anything changes, so a bad frame never
// moves the numbering: the next good frame in sequence is still accepted.
TEST(StickySession, TruncatedFramesFailWithoutTouchingTheNumbering) {
  StickySession s;
  s.Receive(ServerMessage(1, Bytes({1})));
  s.Guaranteed(Bytes({9}), false);
  auto msg2 = ServerMessage(2, Bytes({1, 2, 3}));
  auto bulk2 = ServerBulk(2, {Bytes({1}), Bytes({2, 2})});
  ByteWriter negative;
  // Lengths and counts travel as signed 32-bit values, so negative ones can arrive and must be
  // refused before they are used as sizes.
  negative.WriteByte(7);
  negative.WriteInt32(2);
  negative.WriteInt32(-5);
  ByteWriter negativeCount;
  negativeCount.WriteByte(17);
  negativeCount.WriteInt32(2);
  negativeCount.WriteBool(false);
  negativeCount.WriteInt32(-1);
  // Besides the two negative ones, these frames end inside a field or promise more than follows:
  // kind 20 announces nine characters and brings one, kind 9 announces four bytes and brings one.
  std::vector<std::vector<uint8_t>> bad = {Bytes({7}),
                                           Bytes({7, 2, 0}),
                                           std::vector<uint8_t>(msg2.begin(), msg2.end() - 1),
                                           Bytes({5, 1, 0}),
                                           Bytes({20, 9, 'a'}),
                                           std::vector<uint8_t>(bulk2.begin(), bulk2.end() - 1),
                                           Bytes({17, 2, 0, 0, 0}),
                                           Bytes({9, 4, 0, 0, 0, 1}),
                                           negative.Take(),
                                           negativeCount.Take()};
  for (const auto& frame : bad) EXPECT_THROW(s.Receive(frame), ByteCodecError) << int(frame.size());
  EXPECT_EQ(s.LastAccepted(), 1);
  EXPECT_EQ(s.Unacknowledged().size(), 1u);
  EXPECT_FALSE(s.Id().has_value());
  // The whole frame 2 is accepted, so its cut version above did not use up the number.
  const auto r = s.Receive(msg2);
  EXPECT_EQ(r.kind, Kind::Messages);
  EXPECT_EQ(Copy(r), (std::vector<std::vector<uint8_t>>{Bytes({1, 2, 3})}));
}
