// The local backend's acknowledgements seen from a raw socket: acknowledgements are
// cumulative, so the frames of one read earn one acknowledgement, the highest, sent ahead of
// anything else the read brings.
#include <poll.h>

#include <cstdint>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "core/byte_codec.h"
#include "core/link_state.h"
#include "core/message_codec.h"
#include "core/packet.h"
#include "transport_fixture.h"

namespace transport_test {
namespace {

namespace asio = boost::asio;
using Bytes = std::vector<uint8_t>;
using Velmo::Core::LinkState;

// A client speaking the link protocol by hand, one write per call to Write.
class RawClient {
 public:
  explicit RawClient(uint16_t port) {
    socket_.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    socket_.set_option(asio::ip::tcp::no_delay(true));
  }

  static Bytes Packet(uint8_t type, const Bytes& payload) {
    return Velmo::Connection::Packet::Make(type, 0, 0, payload).ToBytes();
  }
  // Guaranteed frame 7 numbered `n`, carrying one binary message with `n` as its byte.
  static Bytes Frame(int32_t n) {
    const Bytes body{static_cast<uint8_t>(n)};
    const Bytes message = Velmo::Core::MessageCodec::Encode(Velmo::Core::MessageCodec::kBytes, false, n, body);
    Velmo::Core::ByteWriter w;
    w.WriteByte(7);
    w.WriteInt32(n);
    w.WriteInt32(static_cast<int32_t>(message.size()));
    w.WriteBytes(message);
    w.WriteBool(false);
    return Packet(LinkState::kData, w.Take());
  }

  void Write(const std::vector<Bytes>& packets) {
    Bytes all;
    for (const auto& p : packets) all.insert(all.end(), p.begin(), p.end());
    asio::write(socket_, asio::buffer(all));
  }

  // The next link packet other than a keep-alive, within `seconds`; none when nothing came.
  std::optional<Velmo::Connection::Packet> Next(double seconds) {
    const auto end = Deadline(seconds);
    for (;;) {
      Bytes header(Velmo::Connection::Packet::kHeaderSize);
      if (!ReadFully(header, end)) return std::nullopt;
      int32_t length = 0;
      std::memcpy(&length, header.data() + 7, 4);
      Bytes payload(static_cast<size_t>(length));
      if (!ReadFully(payload, end)) return std::nullopt;
      if (header[0] == LinkState::kKeepAlive) continue;
      return Velmo::Connection::Packet(header[0], header[1], header[2], 0, length, std::move(payload));
    }
  }

  // The acknowledgements (frames 5) among the packets of the next `seconds`, or until `count`
  // of them have come.
  std::vector<int32_t> Acks(double seconds, size_t count = SIZE_MAX) {
    std::vector<int32_t> acks;
    const auto end = Deadline(seconds);
    for (;;) {
      const double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0 || acks.size() >= count) return acks;
      const auto p = Next(left);
      if (!p) return acks;
      if (p->type == LinkState::kData && p->payload.size() == 5 && p->payload[0] == 5) {
        Velmo::Core::ByteReader r(std::span<const uint8_t>(p->payload).subspan(1));
        acks.push_back(r.ReadInt32());
      }
    }
  }

 private:
  static std::chrono::steady_clock::time_point Deadline(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  }
  bool ReadFully(Bytes& into, std::chrono::steady_clock::time_point end) {
    size_t have = 0;
    while (have < into.size()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{socket_.native_handle(), POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      boost::system::error_code ec;
      have += socket_.read_some(asio::buffer(into.data() + have, into.size() - have), ec);
      if (ec) return false;
    }
    return true;
  }

  asio::io_context io_;
  asio::ip::tcp::socket socket_{io_};
};

class AcknowledgementTest : public TransportTest {
 protected:
  // A raw client with an open session: handshake, open frame, and the server's answers read.
  std::unique_ptr<RawClient> Open() {
    auto c = std::make_unique<RawClient>(server->Port());
    c->Write({RawClient::Packet(LinkState::kHandshake, {4, 'G', 'a', 'm', 'e', 4, 'N', 'O', 'N', 'E'}),
              RawClient::Packet(LinkState::kData, {20})});
    for (int i = 0; i < 3; ++i) {  // listener id, side-channel id, the session's id (frame 20)
      const auto p = c->Next(10.0);
      if (!p) return nullptr;
      if (i == 2 && (p->type != LinkState::kData || p->payload.empty() || p->payload[0] != 20)) return nullptr;
    }
    return c;
  }

  size_t Delivered() {
    std::lock_guard lock(handler->mutex);
    return handler->binaries.size();
  }
};

TEST_F(AcknowledgementTest, FramesOfOneReadEarnOneAcknowledgementAheadOfWhatFollows) {
  handler->echo = false;  // nothing but acknowledgements comes back
  const auto client = Open();
  ASSERT_TRUE(client);
  const Bytes keepAlive = RawClient::Packet(LinkState::kKeepAlive, {});
  struct Case {
    const char* name;
    std::vector<Bytes> write;     // written at once
    std::vector<int32_t> acks;    // then expected, in order
    size_t delivered;             // messages delivered so far
  };
  const Case cases[] = {
      {"three frames", {RawClient::Frame(1), RawClient::Frame(2), RawClient::Frame(3)}, {3}, 3},
      {"one frame", {RawClient::Frame(4)}, {4}, 4},
      // A link packet between frames: what came before it is acknowledged first.
      {"frames around a keep-alive", {RawClient::Frame(5), keepAlive, RawClient::Frame(6)}, {5, 6}, 6},
      // Duplicates are acknowledged with their own numbers: the highest stands for both.
      {"duplicates", {RawClient::Frame(6), RawClient::Frame(2)}, {6}, 6},
      {"a duplicate and the next", {RawClient::Frame(6), RawClient::Frame(7)}, {7}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client->Write(c.write);
    EXPECT_EQ(client->Acks(10.0, c.acks.size()), c.acks);
    EXPECT_EQ(Delivered(), c.delivered);
    EXPECT_TRUE(client->Acks(0.3).empty());  // and no more
  }
  std::lock_guard lock(handler->mutex);
  ASSERT_EQ(handler->binaries.size(), 7u);
  for (size_t i = 0; i < handler->binaries.size(); ++i)
    EXPECT_EQ(handler->binaries[i], Bytes{static_cast<uint8_t>(i + 1)});  // each once, in order
}

}  // namespace
}  // namespace transport_test
