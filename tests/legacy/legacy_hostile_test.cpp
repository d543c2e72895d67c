// Hostile records sent to the in-process older server and to its client.
#include <array>
#include <functional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "core/byte_codec.h"
#include "core/util.h"
#include "legacy/group_frame.h"
#include "legacy_fixture.h"

using namespace Zandrel;
using namespace Zandrel::classes;
using legacy_test::LegacyLinkTest;
using legacy_test::PumpRealtime;

namespace {

constexpr size_t kMemoryBound = size_t{96} << 20;

// A group whose first frame's payload nests a million levels deep, gzipped in one record.
std::vector<uint8_t> DeepRecord() {
  std::string text = R"({"id":1,"frames":[{"type":"LOGIN","payload":{"d":)";
  text.append(1'000'000, '[');
  text.append(1'000'000, ']');
  text += "}}]}";
  const auto payload =
      Velmo::Core::Util::Compress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  Velmo::Core::ByteWriter out(4 + payload.size());
  out.WriteUInt32(static_cast<uint32_t>(payload.size()));
  out.WriteBytes(payload);
  return out.Take();
}

}  // namespace

TEST(LegacyHostileRecordTest, AMillionLevelRecordIsARecordError) {
  const auto record = DeepRecord();
  EXPECT_THROW(DecodeRecordPayload(std::span<const uint8_t>(record).subspan(4)), LegacyRecordError);
}

TEST_F(LegacyLinkTest, AMillionLevelRecordToTheOlderServerEndsOnlyItsOwnLink) {
  const size_t before = testing_support::ResidentBytes();
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket attacker(io);
  attacker.connect({boost::asio::ip::make_address("127.0.0.1"), server().port()});
  boost::asio::write(attacker, boost::asio::buffer(DeepRecord()));
  ASSERT_TRUE(PumpRealtime([&] { return log->Contains("nested deeper than the limit"); }));
  // The server dropped the sender: its reads end (after any keep-alives) within the deadline.
  std::array<uint8_t, 64> sink{};
  bool ended = false;
  std::function<void()> read = [&] {
    attacker.async_read_some(boost::asio::buffer(sink), [&](const boost::system::error_code& ec, size_t) {
      if (ec) {
        ended = true;
        return;
      }
      read();
    });
  };
  read();
  io.run_for(std::chrono::seconds(10));
  EXPECT_TRUE(ended);

  // An honest client is still served.
  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("content") == 1; }));
  EXPECT_TRUE(Connected());
  EXPECT_LT(testing_support::ResidentBytes(), before + kMemoryBound);
}
