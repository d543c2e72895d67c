/*
 * Takes one connection through its whole life, once over TCP and once over WebSocket: connect, a
 * text and a binary message echoed by the fixture's handler, then a disconnect started by the
 * client. The client's record fills while the test pumps frames, and it is compared with what the
 * handler recorded on the server side.
 */
#include "transport_fixture.h"

using namespace transport_test;

class RoundTrip : public TransportTest, public ::testing::WithParamInterface<bool> {
 protected:
  std::string Address() const { return GetParam() ? WsAddress() : TcpAddress(); }
};

// Connect, handshake, session open; a gzipped text each way and binary messages, every event
// on the main thread.
TEST_P(RoundTrip, GzippedTextAndBinaryBothWaysDeliveredOnTheMainThread) {
  Received got;
  GameConnection& c = NewConnection(got);
  ASSERT_TRUE(ConnectAndWait(c, got, Address()));
  EXPECT_EQ(c.Status(), GameConnection::ConnectionStatus::Connected);
  EXPECT_EQ(server->HandshakeCount(), 1);
  // The client's connected event and the handler's OnOpen are recorded separately, so one does not
  // prove the other. Session() returns null until OnOpen has run.
  ASSERT_TRUE(Pump([&] { return handler->Session() != nullptr; }));
  EXPECT_EQ(handler->Session()->Id(), c.stickyConnection().Id());

  const std::string persian = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 hello";
  c.Send(persian, true, false);
  c.Send(std::vector<uint8_t>{0, 1, 2, 255}, false, false);
  ASSERT_TRUE(Pump([&] { return got.strings.size() == 1 && got.binaries.size() == 1; }));
  EXPECT_EQ(handler->Strings(), std::vector<std::string>{persian});
  EXPECT_EQ(got.strings[0], "echo:" + persian);
  EXPECT_EQ(got.binaries[0], (std::vector<uint8_t>{0, 1, 2, 255}));
  EXPECT_FALSE(got.offMainThread);

  c.Disconnect(false);
  ASSERT_TRUE(Pump([&] { return !got.disconnects.empty(); }));
  ASSERT_TRUE(Pump([&] { return !handler->Closes().empty(); }));
  // Both ends have reported the close by now. These further frames give a second event time to
  // arrive, which would break the one-element comparisons below.
  PumpFor(0.3);
  EXPECT_EQ(got.disconnects, std::vector<DisconnectReason>{DisconnectReason::FromClient});
  EXPECT_EQ(handler->Closes(), std::vector<korvask::server::CloseReason>{korvask::server::CloseReason::ClientClosed});
  EXPECT_FALSE(got.offMainThread);
}

INSTANTIATE_TEST_SUITE_P(Links, RoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WebSocket" : "Tcp"; });
