#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "core/packet.h"
#include "transport_fixture.h"

using namespace transport_test;

namespace {

// A loopback port with nothing listening on it: bound (so no other test can take it) but not
// listening, so connections to it are refused.
struct ClosedPort {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket{io};
  uint16_t port = 0;
  ClosedPort() {
    socket.open(boost::asio::ip::tcp::v4());
    socket.bind(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    port = socket.local_endpoint().port();
  }
};

}  // namespace

// Every way a connection ends gives its reason, and the disconnect event comes exactly once.
TEST_F(TransportTest, EachEndGivesItsReasonOnce) {
  struct Case {
    const char* name;
    bool ws;
    bool connectFirst;            // the session opens before the fault
    std::function<void()> fault;  // before connecting, or once connected
    DisconnectReason expected;
    double resumeWindow;
    std::string host;  // overrides the address when not empty
    int port;          // overrides the port when not 0
    double silence;    // the link's silence limit, which also bounds a connection attempt
    Case(const char* n, bool w, bool first, std::function<void()> f, DisconnectReason e, double window = 3.0,
         std::string h = "", int p = 0, double s = ShortOptions().link.linkDisconnectTime)
        : name(n),
          ws(w),
          connectFirst(first),
          fault(std::move(f)),
          expected(e),
          resumeWindow(window),
          host(std::move(h)),
          port(p),
          silence(s) {}
  };
  const ClosedPort closedPort;
  const uint16_t closed = closedPort.port;
  auto& faults = server->Faults();
  std::vector<Case> cases = {
      {"closed port", false, false, [] {}, DisconnectReason::ServerDown, 3.0, "", closed},
      {"closed port (ws)", true, false, [] {}, DisconnectReason::None, 3.0, "", closed},
      {"secure socket against a plain server", true, false, [] {}, DisconnectReason::None, 3.0, "wss://127.0.0.1"},
      // The name lookup may take longer than the short silence limit on a loaded machine, which
      // would end the attempt as silent before the resolver answers.
      {"unknown host", false, false, [] {}, DisconnectReason::NotFoundHost, 3.0, "no-such-host.invalid", 0, 10.0},
      {"refused listener", false, false, [&] { faults.refuseListener = true; },
       DisconnectReason::NotFoundInstanceListener},
      {"refused listener (ws)", true, false, [&] { faults.refuseListener = true; },
       DisconnectReason::NotFoundInstanceListener},
      {"silent from the start", false, false, [&] { faults.silent = true; }, DisconnectReason::LowNetwork},
      {"server sends close", false, true, [&] { server->SendCloseToAll(); }, DisconnectReason::RemoteDisconnect},
      {"server sends close (ws)", true, true, [&] { server->SendCloseToAll(); }, DisconnectReason::RemoteDisconnect},
      {"server goes silent", false, true, [&] { faults.silent = true; }, DisconnectReason::LowNetwork, 1.0},
      {"listener refused on resume", false, true,
       [&] {
         faults.refuseListener = true;
         server->DropAllLinks();
       },
       DisconnectReason::NotFoundInstanceListener},
      {"listener refused on resume (ws)", true, true,
       [&] {
         faults.refuseListener = true;
         server->DropAllLinks();
       },
       DisconnectReason::NotFoundInstanceListener},
      {"server gone, resume window passes", false, true, [&] { server->Stop(); }, DisconnectReason::LowNetwork, 1.0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    if (!server->Running()) {
      ASSERT_TRUE(server->Start());
    }
    faults.Reset();
    Received got;
    auto options = ShortOptions();
    options.resumeWindow = tc.resumeWindow;
    options.link.linkDisconnectTime = tc.silence;
    GameConnection& c = NewConnection(got, options);
    const std::string host = !tc.host.empty() ? tc.host : tc.ws ? WsAddress() : TcpAddress();
    const int port = tc.port ? tc.port : server->Port();
    const auto started = std::chrono::steady_clock::now();
    if (tc.connectFirst) {
      c.Connect(host, port, kService);
      ASSERT_TRUE(Pump([&] { return got.connected == 1; }));
      tc.fault();
    } else {
      tc.fault();
      c.Connect(host, port, kService);
    }
    ASSERT_TRUE(Pump([&] { return !got.disconnects.empty(); }, 15.0));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PumpFor(0.5);
    EXPECT_EQ(got.disconnects, std::vector<DisconnectReason>{tc.expected});
    EXPECT_EQ(c.Status(), GameConnection::ConnectionStatus::Disconnected);
    EXPECT_FALSE(got.offMainThread);
    if (tc.expected == DisconnectReason::LowNetwork) {
      // Silence is noticed only after the link's limit (0.6 s) or once the window has passed.
      EXPECT_GE(took, tc.connectFirst ? tc.resumeWindow : 0.6);
    }
  }
}

// A link counts as low after 1.5 keep-alive periods without a packet, and not once packets come.
TEST_F(TransportTest, LowConnectionWhileTheServerIsSilent) {
  Received got;
  GameConnection& c = NewConnection(got);
  ASSERT_TRUE(ConnectAndWait(c, got, TcpAddress()));
  EXPECT_FALSE(c.IsLowConnection());
  server->Faults().silent = true;
  ASSERT_TRUE(Pump([&] { return c.IsLowConnection(); }));
  server->Faults().silent = false;
  ASSERT_TRUE(Pump([&] { return !c.IsLowConnection(); }));
  EXPECT_TRUE(got.disconnects.empty());
}

// A quiet session stays up: each side's keep-alives keep the other's silence check happy.
TEST_F(TransportTest, QuietSessionStaysUpOnKeepAlives) {
  server->Stop();
  korvask::server::ServerOptions o;
  o.keepAliveTime = 0.1;
  o.linkSilenceLimit = 0.5;  // the server drops links quiet for longer than this
  server = std::make_unique<korvask::server::Server>(o);
  server->AddService(kService, handler);
  ASSERT_TRUE(server->Start());
  Received got;
  GameConnection& c = NewConnection(got);
  ASSERT_TRUE(ConnectAndWait(c, got, TcpAddress()));
  PumpFor(2.0);
  EXPECT_TRUE(got.disconnects.empty());
  EXPECT_EQ(server->ResumeCount(), 0);
  EXPECT_FALSE(c.IsLowConnection());
  c.Send("still here", false, false);
  ASSERT_TRUE(Pump([&] { return got.strings.size() == 1; }));
}

// Whatever a client sends, the server goes on serving the others.
TEST_F(TransportTest, GarbageFromClientsNeverStopsTheServer) {
  namespace asio = boost::asio;
  asio::io_context io;
  const auto endpoint = asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), server->Port());
  auto packet = [](uint8_t type, std::vector<uint8_t> payload) {
    return Velmo::Connection::Packet::Make(type, 0, 0, std::move(payload)).ToBytes();
  };
  auto concat = [](std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  auto text = [](std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::vector<uint8_t> noise(4096);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 7919) ^ (i >> 3));
  const std::vector<std::vector<uint8_t>> inputs = {
      text("GET /elsewhere HTTP/1.1\r\nHost: x\r\n\r\n"),
      text("GET /velmo-websocket HTTP/1.1\r\nHost: x\r\n\r\n"),  // no upgrade headers
      text("GARBAGE\r\n\r\n\r\n"),
      Velmo::Connection::Packet(2, 0, 0, 0, 0x7FFFFFFF, {}).ToBytes(),
      packet(50, {200, 1}),  // handshake with a cut text
      concat({packet(50, {4, 'G', 'a', 'm', 'e', 4, 'N', 'O', 'N', 'E'}), packet(2, {21, 50, 'x'})}),
      concat({packet(50, {4, 'G', 'a', 'm', 'e', 0}), packet(2, {20}), packet(2, {7, 1, 0, 0, 0, 9, 9, 9, 9}),
              packet(2, {7, 1, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5, 1}),
              packet(2, {17, 2, 0, 0, 0, 0, 255, 255, 255, 255})}),
      concat({packet(50, {4, 'N', 'o', 'p', 'e', 0}), packet(2, {20})}),  // no such service
      noise,
  };
  for (const auto& bytes : inputs) {
    asio::ip::tcp::socket s(io);
    s.connect(endpoint);
    boost::system::error_code ec;
    asio::write(s, asio::buffer(bytes), ec);
    s.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
  }
  Received got;
  GameConnection& c = NewConnection(got);
  ASSERT_TRUE(ConnectAndWait(c, got, TcpAddress()));
  c.Send("fine", true, false);
  ASSERT_TRUE(Pump([&] { return got.strings.size() == 1; }));
  EXPECT_EQ(got.strings[0], "echo:fine");
  EXPECT_TRUE(server->Running());
}
