#include "transport_fixture.h"

using namespace transport_test;

namespace {

std::vector<std::string> Numbered(const std::string& prefix, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

}  // namespace

class Resume : public TransportTest, public ::testing::WithParamInterface<bool> {
 protected:
  std::string Address() const { return GetParam() ? WsAddress() : TcpAddress(); }

  // Both sides send `n` numbered messages, a few per frame; `midway` runs once half are out.
  void Converse(GameConnection& c, int n, const std::function<void()>& midway) {
    auto session = handler->Session();
    ASSERT_NE(session, nullptr);
    for (int i = 0; i < n; ++i) {
      c.Send("c" + std::to_string(i), i % 2 == 0, false);
      session->SendString("s" + std::to_string(i), i % 3 == 0);
      if (i == n / 2) midway();
      if (i % 5 == 0) engine::Loop::Frame(1.0f / 60.0f);
    }
  }

  void ExpectExactlyOnceInOrder(GameConnection& c, Received& got, int n) {
    EXPECT_TRUE(Pump(
        [&] {
          return handler->StringCount() >= static_cast<size_t>(n) && got.strings.size() >= static_cast<size_t>(n);
        },
        30.0));
    // One last message each way: both streams are ordered, so once it has arrived anything
    // doubled before it has arrived too.
    handler->Session()->SendString("last", false);
    c.Send("last", false, false);
    EXPECT_TRUE(Pump([&] {
      const auto strings = handler->Strings();
      return !strings.empty() && strings.back() == "last" && !got.strings.empty() && got.strings.back() == "last";
    }));
    auto toServer = Numbered("c", n), toClient = Numbered("s", n);
    toServer.push_back("last");
    toClient.push_back("last");
    EXPECT_EQ(handler->Strings(), toServer);
    EXPECT_EQ(got.strings, toClient);
    EXPECT_TRUE(got.disconnects.empty());
    EXPECT_FALSE(got.offMainThread);
  }
};

TEST_P(Resume, DroppedLinkResumesTheSameSessionAndLosesNothing) {
  handler->echo = false;
  Received got;
  GameConnection& c = NewConnection(got);
  ASSERT_TRUE(ConnectAndWait(c, got, Address()));
  const auto id = c.stickyConnection().Id();
  Converse(c, 60, [&] { server->DropAllLinks(); });
  ExpectExactlyOnceInOrder(c, got, 60);
  EXPECT_GE(server->ResumeCount(), 1);
  EXPECT_EQ(c.stickyConnection().Id(), id);
  EXPECT_EQ(server->Sessions().size(), 1u);
  EXPECT_EQ(c.Status(), GameConnection::ConnectionStatus::Connected);
}

// The server's link is cut in the middle of a packet; later a resume answer is slow.
TEST_P(Resume, LinkCutMidPacketAndSlowResumeAnswer) {
  handler->echo = false;
  Received got;
  GameConnection& c = NewConnection(got);
  ASSERT_TRUE(ConnectAndWait(c, got, Address()));
  server->Faults().resumeDelayMs = 300;
  Converse(c, 40, [&] { server->DropLinksAfter(5); });
  ExpectExactlyOnceInOrder(c, got, 40);
  EXPECT_GE(server->ResumeCount(), 1);
}

// Frames the server sends twice or out of order are delivered once and in order; those held
// back by the order check arrive with the resend after the next resume.
TEST_P(Resume, DuplicatedAndReorderedFramesStillArriveExactlyOnce) {
  handler->echo = false;
  Received got;
  GameConnection& c = NewConnection(got);
  ASSERT_TRUE(ConnectAndWait(c, got, Address()));
  server->Faults().duplicateFrames = true;
  server->Faults().reorderFrames = true;
  server->Faults().splitWrites = true;
  Converse(c, 40, [&] { server->DropAllLinks(); });
  ASSERT_TRUE(Pump([&] { return handler->StringCount() == 40; }, 20.0));
  PumpFor(0.3);
  EXPECT_LT(got.strings.size(), 40u);  // reordered frames wait for a resend
  EXPECT_GT(server->Faults().framesDuplicated, 0);
  EXPECT_GT(server->Faults().framesReordered, 0);
  server->Faults().Reset();
  const int resumes = server->ResumeCount();
  server->DropAllLinks();
  ASSERT_TRUE(Pump([&] { return server->ResumeCount() > resumes; }));
  ExpectExactlyOnceInOrder(c, got, 40);
}

INSTANTIATE_TEST_SUITE_P(Links, Resume, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WebSocket" : "Tcp"; });
