// The session-frame buffer before a session binds, the replay, hash checks and unbinding.
#include <gtest/gtest.h>

#include "core/util.h"
#include "session_fixture.h"
#include "test_support.h"

using backend::VelmoServer;

namespace {

using namespace session_test;

struct RecordingSession : Velmo::SessionBinding {
  std::string id;
  int32_t hash = 0;
  std::shared_ptr<VelmoServer::MatchConfig> config;
  std::vector<Bytes> frames;
  void OnBindSession(const std::string& i, int32_t h, const std::shared_ptr<VelmoServer::MatchConfig>& c) override {
    id = i, hash = h, config = c;
  }
  int32_t BoundIdHash() const override { return hash; }
  void OnRecievedRowPacket(std::span<const uint8_t> f) override { frames.emplace_back(f.begin(), f.end()); }
};

class BinaryFrameChannelTest : public testing_support::EngineTest {
 protected:
  void Frame(int32_t hash, Bytes payload) { channel.Receive(Velmo::BinaryFrame::WriteSessionFrame(hash, payload)); }
  Velmo::BinaryFrameChannel channel;
  const int32_t hash = Velmo::Core::Util::CalculateHash("S-1");
};

TEST_F(BinaryFrameChannelTest, FramesBeforeBindingAreReplayedInArrivalOrderThenLiveOnes) {
  channel.IsOnline = true;
  channel.NameSession("S-1", {{"Name", "MainMatch"}});
  EXPECT_TRUE(channel.HasGameSession);
  Frame(hash, {1});
  Frame(1234, {9});  // a stale frame of an earlier session
  Frame(hash, {2});
  Frame(hash, {3});
  RecordingSession s;
  ASSERT_TRUE(channel.BindSession(s));
  EXPECT_EQ(s.id, "S-1");
  EXPECT_EQ(s.hash, hash);
  ASSERT_TRUE(s.config);
  EXPECT_EQ(s.config->Name, "MainMatch");
  EXPECT_EQ(s.frames, (std::vector<Bytes>{{1}, {2}, {3}}));
  EXPECT_EQ(
      log->Count("Game session hash error : server :1234 , client :" + std::to_string(hash), engine::LogLevel::Error),
      1u);
  Frame(hash, {4});
  Frame(777, {5});
  EXPECT_EQ(s.frames.back(), Bytes{4});
  EXPECT_EQ(s.frames.size(), 4u);
  EXPECT_EQ(channel.CurrentSession().PacketBuffer.size(), 4u);  // the buffer goes with the record
}

TEST_F(BinaryFrameChannelTest, OfflineBindFailsAndChangesNothing) {
  channel.NameSession("S-1", nlohmann::json::object());
  Frame(hash, {1});
  RecordingSession s;
  EXPECT_FALSE(channel.BindSession(s));
  EXPECT_FALSE(channel.CurrentSession().IsBind);
  EXPECT_TRUE(s.frames.empty());
  EXPECT_TRUE(s.id.empty());
}

TEST_F(BinaryFrameChannelTest, AfterUnbindLateFramesWaitInAFreshRecord) {
  channel.IsOnline = true;
  channel.NameSession("S-1", nlohmann::json::object());
  RecordingSession s;
  ASSERT_TRUE(channel.BindSession(s));
  channel.UnBuindSession();
  EXPECT_EQ(channel.CurrentSession().Id, "NONE");
  EXPECT_EQ(channel.CurrentSession().IdHash, 0);
  Frame(hash, {7});
  EXPECT_TRUE(s.frames.empty());
  ASSERT_EQ(channel.CurrentSession().PacketBuffer.size(), 1u);
  // The next match request's fresh record discards it.
  channel.NewSession();
  EXPECT_TRUE(channel.CurrentSession().PacketBuffer.empty());
}

TEST_F(BinaryFrameChannelTest, FramesForADestroyedBoundObjectAreDroppedQuietly) {
  channel.IsOnline = true;
  channel.NameSession("S-1", nlohmann::json::object());
  {
    RecordingSession s;
    ASSERT_TRUE(channel.BindSession(s));
  }
  Frame(hash, {1});
  EXPECT_EQ(log->Lines().size(), 0u);
}

TEST_F(BinaryFrameChannelTest, BadMessagesAreLoggedAndDroppedAndTheBufferIsBounded) {
  channel.Receive(Bytes{10, 1, 2});
  channel.Receive(Bytes{10, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
  EXPECT_EQ(log->Count("Dropped a bad session frame", engine::LogLevel::Error), 2u);
  EXPECT_TRUE(channel.CurrentSession().PacketBuffer.empty());
  for (size_t i = 0; i < Velmo::BinaryFrameChannel::kMaxBufferedFrames + 3; ++i) Frame(hash, {1});
  EXPECT_EQ(channel.CurrentSession().PacketBuffer.size(), Velmo::BinaryFrameChannel::kMaxBufferedFrames);
  EXPECT_EQ(log->Count("Game session buffer is full", engine::LogLevel::Error), 3u);
}

TEST_F(BinaryFrameChannelTest, SendsInnerFramesWrappedWithTheHashIntoTheBatch) {
  std::vector<std::tuple<Bytes, bool, bool>> sent;
  channel.send = [&](std::vector<uint8_t> b, bool compress, bool flush) { sent.emplace_back(b, compress, flush); };
  channel.SendSessionFrame(hash, Bytes{2, 0}, false);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<0>(sent[0]), Velmo::BinaryFrame::WriteSessionFrame(hash, Bytes{2, 0}));
  EXPECT_FALSE(std::get<1>(sent[0]));
  EXPECT_TRUE(std::get<2>(sent[0]));
}

}  // namespace
