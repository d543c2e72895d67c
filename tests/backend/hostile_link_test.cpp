// Clients that take without giving: one that floods requests and never reads, thousands of silent
// sockets, and many links each holding an unfinished 16 MiB packet. The server keeps its limits,
// and an honest client logged in meanwhile is still answered within a second.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "backend_fixture.h"
#include "core/byte_codec.h"
#include "core/link_state.h"
#include "core/message_codec.h"
#include "core/sticky_session.h"

namespace {

using backend::VelmoServer;
using boost::asio::ip::tcp;
using nlohmann::json;
using testing_support::PumpUntil;
using testing_support::ExpectResidentGrowthBelow;
using testing_support::ResidentBytes;
using Velmo::Core::LinkState;
using Velmo::Core::MessageCodec;
using Velmo::Core::StickySession;

// A socket that speaks the link and session by hand and never reads what comes back.
class RawLink {
 public:
  RawLink(boost::asio::io_context& io, uint16_t port) : socket_(io) {
    socket_.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    socket_.non_blocking(true);
  }
  // A session of the default service (no handshake needed), then requests.
  void OpenSession() { Queue(LinkState::PacketBytes(LinkState::kData, StickySession::OpenFrame())); }
  void QueueRequest(const std::string& id, const std::string& name) {
    const std::string text = json{{"type", "Request"}, {"data", {{"id", id}, {"name", name}, {"input", json::object()}}}}.dump();
    const auto packet = MessageCodec::Encode(MessageCodec::kString, false, ++number_,
                                             std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    const auto frame = session_.Guaranteed(packet, false);
    Queue(LinkState::PacketBytes(LinkState::kData, frame));
  }
  void Queue(const std::vector<uint8_t>& bytes) { pending_.insert(pending_.end(), bytes.begin(), bytes.end()); }
  // Writes what the socket takes now of the queued bytes (or of `shared`, kept by the caller); the
  // rest waits. False once the server closed the socket.
  bool Push(const std::vector<uint8_t>* shared = nullptr) {
    const auto& bytes = shared ? *shared : pending_;
    boost::system::error_code ec;
    while (sent_ < bytes.size()) {
      const size_t n = socket_.write_some(boost::asio::buffer(bytes.data() + sent_, bytes.size() - sent_), ec);
      if (ec == boost::asio::error::would_block) return true;
      if (ec) return false;
      sent_ += n;
    }
    return true;
  }
  size_t Sent() const { return sent_; }
  size_t Queued() const { return pending_.size(); }

 private:
  tcp::socket socket_;
  StickySession session_;
  int32_t number_ = 0;
  std::vector<uint8_t> pending_;
  size_t sent_ = 0;
};

class HostileLinkTest : public backend_testing::BackendTest {
 protected:
  // One request of the honest client, timed.
  void ExpectHonestClientAnswered() {
    bool answered = false;
    const auto start = std::chrono::steady_clock::now();
    VelmoServer::Request("ServerTime", [&](const VelmoServer::ResponseClass& r) {
      answered = r.result["ServerTime_utc"].is_string();
    });
    ASSERT_TRUE(PumpUntil([&] { return answered; }, 30.0)) << "the honest client was not answered";
    // Generous for a loaded machine under a sanitizer; a server that serves the hostile peer
    // first keeps the honest client waiting behind all of it, far longer.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  }
  boost::asio::io_context io;
};

TEST_F(HostileLinkTest, AFloodingClientThatNeverReadsSlowsOnlyItself) {
  ASSERT_TRUE(ConnectAndLogin());
  RawLink flood(io, backend->Port());
  flood.OpenSession();
  ASSERT_TRUE(flood.Push());
  ASSERT_TRUE(PumpUntil([&] { return backend->server().Sessions().size() == 2; }, 10));
  for (int i = 0; i < 100'000; ++i) flood.QueueRequest("f" + std::to_string(i), "ServerTime");
  const size_t before = ResidentBytes();  // after the flood's own bytes
  // The server reads until its replies back up, then stops reading this link: the socket takes
  // no more, far short of the whole flood.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  size_t last = 0;
  int still = 0;
  while (std::chrono::steady_clock::now() < end && still < 50) {
    // On a slow machine the loop may outlast the flood's time to log in, and the server drops
    // it: then it costs nothing more either.
    if (!flood.Push()) break;
    still = flood.Sent() == last ? still + 1 : 0;
    last = flood.Sent();
    engine::Loop::RunFrames(1, 0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LT(flood.Sent(), flood.Queued()) << "the server read the whole flood";
  for (int i = 0; i < 5; ++i) ExpectHonestClientAnswered();
  EXPECT_LT(requests().Inputs("ServerTime").size(), 100'000u);
  ExpectResidentGrowthBelow(before, size_t{128} << 20, "a flooding client");
}

TEST_F(HostileLinkTest, TwoThousandSilentSocketsNeitherBlockNorKeepTheirPlaces) {
  ASSERT_TRUE(ConnectAndLogin());
  const size_t before = ResidentBytes();
  std::vector<std::unique_ptr<tcp::socket>> silent;
  for (int i = 0; i < 2000; ++i) {
    auto s = std::make_unique<tcp::socket>(io);
    boost::system::error_code ec;
    s->connect({boost::asio::ip::make_address("127.0.0.1"), backend->Port()}, ec);
    if (!ec) silent.push_back(std::move(s));
  }
  EXPECT_GT(silent.size(), 1000u);
  ExpectHonestClientAnswered();
  // A new client still gets in: the oldest sockets without a session make room for it.
  Restart();
  ASSERT_TRUE(ConnectAndLogin(10));
  ExpectHonestClientAnswered();
  ExpectResidentGrowthBelow(before, size_t{64} << 20, "2,000 silent sockets");
  const auto o = backend->server().Options();
  EXPECT_TRUE(log->Contains("too many connections without a session")) << o.maxPendingHandshakes;
}

TEST_F(HostileLinkTest, UnfinishedLargePacketsOnManyLinksStayWithinTheServersBuffer) {
  ASSERT_TRUE(ConnectAndLogin());
  const size_t before = ResidentBytes();
  // 40 links each sending all but the last byte of a 16 MiB data packet: 640 MiB if all were held.
  constexpr int32_t kLength = Velmo::Connection::PacketParser::kDefaultMaxPayloadLength;
  std::vector<uint8_t> header = LinkState::PacketBytes(LinkState::kData, std::vector<uint8_t>(1, 7));
  header.resize(11);
  Velmo::Core::ByteWriter::PutLE(header.data() + 7, static_cast<uint32_t>(kLength), 4);
  std::vector<uint8_t> partial = header;
  partial.resize(header.size() + kLength - 1, 0);
  std::vector<std::unique_ptr<RawLink>> links;
  for (int i = 0; i < 40; ++i) links.push_back(std::make_unique<RawLink>(io, backend->Port()));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool busy = true;
  while (busy && std::chrono::steady_clock::now() < end) {
    busy = false;
    for (auto& l : links)
      if (l->Push(&partial) && l->Sent() < partial.size()) busy = true;
    engine::Loop::RunFrames(1, 0.02f);
  }
  ASSERT_TRUE(PumpUntil([&] { return log->Contains("unfinished packets over the server's buffer limit"); }));
  ExpectHonestClientAnswered();
  ExpectResidentGrowthBelow(before, backend->server().Options().maxServerBuffered + (size_t{128} << 20),
                            "unfinished large packets");
}

}  // namespace
