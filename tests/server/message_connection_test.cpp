#include <chrono>

#include "core/message_codec.h"
#include "core/packet.h"
#include "core/packet_parser.h"
#include "core/byte_codec.h"
#include "transport_fixture.h"

using namespace transport_test;
using Velmo::Core::MessageCodec;

// Messages added to the batch leave as one group at the next flush, numbered after them.
TEST_F(TransportTest, BatchedMessagesLeaveAsOneGroupAtTheFlush) {
  handler->echo = false;
  Received got;
  GameConnection& c = NewConnection(got);
  ASSERT_TRUE(ConnectAndWait(c, got, TcpAddress()));
  auto& session = c.stickyConnection();
  const int32_t framesBefore = session.PacketNumber();

  c.Flush();  // an empty batch sends nothing and numbers nothing
  EXPECT_EQ(c.PacketNumber(), 0);
  EXPECT_EQ(session.PacketNumber(), framesBefore);

  c.Send("first", true, true);
  ASSERT_TRUE(Pump([&] { return c.FlushBufferCount() == 1; }));
  EXPECT_EQ(c.PacketNumber(), 1);
  for (int i = 0; i < 29; ++i) c.Send("m" + std::to_string(i), i % 2 == 0, true);
  ASSERT_TRUE(Pump([&] { return c.FlushBufferCount() == 30; }));
  EXPECT_EQ(session.PacketNumber(), framesBefore);  // nothing left before the flush
  c.Flush();
  EXPECT_EQ(c.PacketNumber(), 31);  // the group's own number
  EXPECT_EQ(session.PacketNumber(), framesBefore + 1);
  EXPECT_EQ(c.FlushBufferCount(), 0);
  ASSERT_TRUE(Pump([&] { return handler->StringCount() == 30; }));
  std::vector<std::string> expected = {"first"};
  for (int i = 0; i < 29; ++i) expected.push_back("m" + std::to_string(i));
  EXPECT_EQ(handler->Strings(), expected);
}

// Sending every frame, the after-frame clock flushes no more often than its period.
TEST_F(TransportTest, FlushClockFlushesAtMostOncePerPeriod) {
  handler->echo = false;
  Received got;
  GameConnection& c = NewConnection(got);
  ASSERT_TRUE(ConnectAndWait(c, got, TcpAddress()));
  const int32_t framesBefore = c.stickyConnection().PacketNumber();
  constexpr float dt = 1.0f / 240.0f;
  constexpr int frames = 240;  // one second of frame time
  int flushes = 0;
  for (int i = 0; i < frames; ++i) {
    c.Send("f" + std::to_string(i), false, true);
    engine::Loop::Frame(dt);
    if (c.FlushIfDue(dt)) ++flushes;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // The clock is compared before the frame's time is added: a flush every 9th frame.
  EXPECT_EQ(flushes, frames / 9);
  const int32_t groups = c.stickyConnection().PacketNumber() - framesBefore;
  EXPECT_LE(groups, flushes);  // a flush finding the batch empty sends nothing
  // The sender thread may still be appending on a busy machine: flush until everything is out.
  ASSERT_TRUE(Pump([&] {
    c.Flush();
    return handler->StringCount() == frames;
  }));
  EXPECT_EQ(handler->Strings().back(), "f" + std::to_string(frames - 1));
}

TEST_F(TransportTest, SenderThreadEndsWhenIdleAndStartsAgain) {
  Received got;
  GameConnection& c = NewConnection(got);  // idle time 0.3 s
  ASSERT_TRUE(ConnectAndWait(c, got, TcpAddress()));
  c.Send("one", false, false);
  ASSERT_TRUE(Pump([&] { return got.strings.size() == 1; }));
  EXPECT_EQ(c.SenderThreadsStarted(), 1);
  ASSERT_TRUE(Pump([&] { return !c.SenderThreadAlive(); }));
  c.Send("two", false, false);
  ASSERT_TRUE(Pump([&] { return got.strings.size() == 2; }));
  EXPECT_EQ(c.SenderThreadsStarted(), 2);
  EXPECT_EQ(got.strings, (std::vector<std::string>{"echo:one", "echo:two"}));
}

// In the background without hold a dropped link ends the session; with hold it resumes.
TEST_F(TransportTest, BackgroundAndHoldDecideWhetherADroppedLinkResumes) {
  for (const bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "hold" : "no hold");
    Received got;
    GameConnection& c = NewConnection(got);
    ASSERT_TRUE(ConnectAndWait(c, got, TcpAddress()));
    auto session = handler->Session(handler->SessionCount() - 1);
    c.SetBackgroundMode(true);
    if (hold) c.SetHold(true);
    ASSERT_TRUE(Pump([&] { return session->BackgroundMode() && session->HoldMode() == hold; }));
    const int resumes = server->ResumeCount();
    server->DropAllLinks();
    if (hold) {
      ASSERT_TRUE(Pump([&] { return server->ResumeCount() == resumes + 1; }));
      c.Send("back", false, false);
      ASSERT_TRUE(Pump([&] { return got.strings.size() == 1; }));
      EXPECT_TRUE(got.disconnects.empty());
    } else {
      ASSERT_TRUE(Pump([&] { return !got.disconnects.empty(); }));
      PumpFor(0.3);
      EXPECT_EQ(got.disconnects, std::vector<DisconnectReason>{DisconnectReason::None});
      EXPECT_EQ(server->ResumeCount(), resumes);
    }
  }
  const auto controls = handler->Controls();
  EXPECT_EQ(controls, (std::vector<std::string>{"BackgroundMode=1", "BackgroundMode=1", "HoldMode=1"}));
}

// Bad input from the peer is logged and skipped or ends the link as the protocol says; the
// session goes on (resuming where the link ended) with every later message delivered once.
TEST_F(TransportTest, BadInputFromTheServerNeverBreaksTheSession) {
  handler->echo = false;
  Received got;
  // Only the bad input may end a link here: a silence limit well above a loaded machine's
  // pauses keeps the resume count exact.
  auto options = ShortOptions();
  options.link.linkDisconnectTime = 5.0;
  GameConnection& c = NewConnection(got, options);
  ASSERT_TRUE(ConnectAndWait(c, got, TcpAddress()));
  auto session = handler->Session();

  auto header = [](uint8_t type, int32_t length) {
    return Velmo::Connection::Packet(type, 0, 0, 0, length, {}).ToBytes();
  };
  auto badGzip = Velmo::Connection::Packet::Make(MessageCodec::kString, MessageCodec::kCompress, 99,
                                                 {0x1F, 0x8B, 8, 0, 1, 2, 3, 4, 5, 6, 7})
                     .ToBytes();
  struct Case {
    const char* name;
    std::function<void()> inject;
    bool linkEnds;
  };
  const std::vector<Case> cases = {
      {"unknown link packet type",
       [&] {
         server->SendRawToAllLinks(Velmo::Connection::Packet::Make(77, 0, 0, {1, 2}).ToBytes());
       },
       false},
      {"unknown session frame",
       [&] {
         server->SendRawFrameToAllLinks({0xEE, 1, 2, 3});
       },
       false},
      {"empty session frame", [&] { server->SendRawFrameToAllLinks({}); }, false},
      {"length beyond the limit",
       [&] { server->SendRawToAllLinks(header(2, Velmo::Connection::PacketParser::kDefaultMaxPayloadLength + 1)); },
       true},
      {"negative length", [&] { server->SendRawToAllLinks(header(2, -4)); }, true},
      {"truncated session frame",
       [&] {
         server->SendRawFrameToAllLinks({7, 1, 0});
       },
       true},
      {"short udp id packet",
       [&] { server->SendRawToAllLinks(Velmo::Connection::Packet::Make(30, 0, 0, {1}).ToBytes()); }, true},
      {"bad gzip message", [&] { session->SendPacket(badGzip); }, true},
      {"group of garbage",
       [&] {
         session->SendPacket(Velmo::Connection::Packet::Make(MessageCodec::kGroup, 0, 98, {5, 0, 0, 0, 1}).ToBytes());
       },
       true},
  };
  int sent = 0;
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const int resumes = server->ResumeCount();
    tc.inject();
    session->SendString("after " + std::string(tc.name), false);
    c.Send("to server " + std::to_string(sent), false, false);
    ++sent;
    ASSERT_TRUE(Pump([&] {
      return got.strings.size() == static_cast<size_t>(sent) && handler->StringCount() == static_cast<size_t>(sent);
    }));
    EXPECT_EQ(got.strings.back(), "after " + std::string(tc.name));
    EXPECT_EQ(server->ResumeCount(), tc.linkEnds ? resumes + 1 : resumes);
    EXPECT_TRUE(got.disconnects.empty());
  }
  // One last message each way: the streams are ordered, so anything doubled or wrongly
  // delivered before it has arrived once it has.
  session->SendString("last", false);
  c.Send("last", false, false);
  ASSERT_TRUE(Pump([&] {
    const auto strings = handler->Strings();
    return !strings.empty() && strings.back() == "last" && !got.strings.empty() && got.strings.back() == "last";
  }));
  EXPECT_EQ(got.strings.size(), cases.size() + 1);  // nothing doubled, nothing bad delivered
  EXPECT_EQ(handler->StringCount(), cases.size() + 1);
}

// The side channel: a datagram tagged with the link's id comes back from the server.
TEST_F(TransportTest, SideChannelDatagramsAreEchoed) {
  auto sticky = Velmo::Core::StickyConnection::Create();
  std::atomic<bool> opened{false};
  std::mutex m;
  std::vector<std::vector<uint8_t>> echoed;
  sticky->OnConnectedToServer.Subscribe([&] { opened = true; });
  sticky->OnReceivedUDPPacket.Subscribe([&](std::span<const uint8_t> data) {
    std::lock_guard lock(m);
    echoed.emplace_back(data.begin(), data.end());
  });
  sticky->Connect(TcpAddress(), server->Port(), kService);
  ASSERT_TRUE(Pump([&] { return opened.load() && sticky->CurrentConnection()->UdpId() != 0; }));
  const std::vector<uint8_t> data = {1, 2, 3};
  ASSERT_TRUE(Pump([&] {
    sticky->UDPSend(data);  // datagrams may be lost; send until one comes back
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard lock(m);
    return !echoed.empty();
  }));
  std::lock_guard lock(m);
  EXPECT_EQ(echoed.front(), data);
  sticky->Disconnect(false);
}

class TransportLinks : public TransportTest, public ::testing::WithParamInterface<bool> {};

// Messages handed to the session before the server has opened it (before Connect, and while
// the first link is still opening) are kept and leave once it is open: each arrives exactly
// once, in order, ahead of what is sent afterwards.
TEST_P(TransportLinks, MessagesSentBeforeTheSessionOpensArriveExactlyOnce) {
  handler->echo = false;
  Received got;
  GameConnection& c = NewConnection(got);
  c.Send("before connect", false, false);
  ASSERT_TRUE(Pump([&] { return c.stickyConnection().PacketNumber() == 1; }));
  EXPECT_EQ(c.stickyConnection().UnacknowledgedCount(), 1u);

  c.Connect(GetParam() ? WsAddress() : TcpAddress(), server->Port(), kService);
  std::vector<std::string> expected = {"before connect"};
  int handedWhileOpening = 0;
  // At most 2000 messages, but the wait for the open is bounded by time: on a loaded machine
  // the open may take longer than 2000 sends.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (got.connected == 0 && got.disconnects.empty() && std::chrono::steady_clock::now() < deadline) {
    if (expected.size() < 2000) {
      const std::string text = "opening " + std::to_string(expected.size());
      c.Send(text, expected.size() % 2 == 0, false);
      expected.push_back(text);
      if (c.stickyConnection().Status() != Velmo::Core::ConnectionStatus::Connected) ++handedWhileOpening;
    }
    engine::Loop::Frame(0.001f);
  }
  ASSERT_EQ(got.connected, 1);
  EXPECT_GT(handedWhileOpening, 0);
  c.Send("after open", false, false);
  expected.push_back("after open");
  ASSERT_TRUE(Pump([&] { return handler->StringCount() >= expected.size(); }));
  // Give a doubled frame the chance to show: one more message, then compare the whole list.
  c.Send("last", false, false);
  expected.push_back("last");
  ASSERT_TRUE(Pump([&] { return handler->StringCount() >= expected.size(); }));
  EXPECT_EQ(handler->Strings(), expected);
  ASSERT_TRUE(Pump([&] { return c.stickyConnection().UnacknowledgedCount() == 0; }));
  EXPECT_TRUE(got.disconnects.empty());
}

INSTANTIATE_TEST_SUITE_P(Links, TransportLinks, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("WebSocket") : std::string("Tcp"); });
