// The synced "Client" and "Profile" documents: writes leave as one "FlexData.Update" per domain
// at the next flush, pushes are merged without an echo, offline changes gather in the change set.
#include <nlohmann/json.hpp>

#include "backend/backend_fixture.h"
#include "backend/velmo_prefs.h"
#include "backend/velmo_server_domain.h"

using backend::VelmoPrefs;
using backend::VelmoServer;
using backend_testing::BackendTest;
using nlohmann::json;
using testing_support::EngineTest;
using testing_support::PumpUntil;

namespace {

// Counts what reached the server since its recorder was made. StartServer makes a new recorder, so
// the count begins again at 0 after a server restart.
size_t Updates(const korvask::server::RequestRecorder& r) { return r.Inputs("FlexData.Update").size(); }

// The tests start logged in. A failed login is a fatal failure in SetUp, and GoogleTest then skips
// the test body.
class OnlineDomainTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ASSERT_TRUE(ConnectAndLogin());
  }
};

}  // namespace

TEST_F(OnlineDomainTest, WritesOfOneFrameLeaveAsOneUpdateHoldingOnlyThem) {
  auto tree = VelmoServer::ClientFlexData();
  (*tree)["Prefs"]["music"].asString("1");
  (*tree)["Prefs"]["sound"].asInt(3);
  ASSERT_TRUE(PumpUntil([&] { return Updates(requests()) == 1; }));
  // The first update has already arrived; these frames give a wrong second one the time to follow
  // before the count is checked again.
  engine::Loop::RunFrames(10, 0.02f);
  const auto inputs = requests().Inputs("FlexData.Update");
  ASSERT_EQ(inputs.size(), 1u);
  // The whole input is compared, so an extra key from the rest of the document would fail. The
  // types survive as well: "1" stays text and 3 stays a number.
  EXPECT_EQ(inputs[0], (json{{"DomainName", "Client"}, {"Diff", {{"Prefs", {{"music", "1"}, {"sound", 3}}}}}}));
  (*VelmoServer::ProfileFlexData())["PublicObject"]["car"].asString("p1");
  ASSERT_TRUE(PumpUntil([&] { return Updates(requests()) == 2; }));
  EXPECT_EQ(requests().Inputs("FlexData.Update")[1]["Diff"], (json{{"PublicObject", {{"car", "p1"}}}}));
  const auto stored = service().AccountById(VelmoServer::AccountId());
  EXPECT_EQ((*stored)["Client"]["Prefs"]["sound"], 3);
  EXPECT_EQ((*stored)["Profile"]["PublicObject"]["car"], "p1");
}

TEST_F(OnlineDomainTest, AServerPushIsMergedHeardAndNotSentBack) {
  auto tree = VelmoServer::ClientFlexData();
  std::vector<std::string> heard;
  tree->OnChange.Subscribe([&](const std::string& name, const std::optional<std::string>&, Velmo::Data::FlexData&) {
    heard.push_back(name);
  });
  service().ChangeDocument(VelmoServer::AccountId(), "Client", {{"Timers", {{"fuel", "12"}}}});
  ASSERT_TRUE(PumpUntil([&] { return (*tree)["Timers"]["fuel"].asString() == "12"; }));
  EXPECT_FALSE(heard.empty());
  engine::Loop::RunFrames(20, 0.02f);
  // The condition is never true, so this just keeps pumping for 0.3 s and its result is ignored.
  // An echo would need that time to reach the server and be counted.
  PumpUntil([] { return false; }, 0.3);
  EXPECT_EQ(Updates(requests()), 0u);
  EXPECT_EQ(VelmoServer::Domain("Client")->LocalSyncDiffData, json::object());
}

TEST_F(OnlineDomainTest, CheckSyncSendsAtOnceAndRunsTheActionOnTheReply) {
  (*VelmoServer::ProfileFlexData())["PublicObject"]["level"].asInt(4);
  bool done = false;
  // The action is run by the reply, so once done is true the server has already handled the
  // update.
  VelmoServer::CheckSyncProfileFlexData([&] { done = true; });
  VelmoServer::Flush();
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  engine::Loop::RunFrames(10, 0.02f);
  EXPECT_EQ(Updates(requests()), 1u);  // the after-frame sync had nothing left to send
}

namespace {

// Offline: no connection at all, frames of exactly 10 ms.
class OfflineDomainTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Application::version = "1.5";
    // The main-thread queue is set up before the client, in the same order as in the online
    // fixture's Prepare.
    Velmo::Core::Util::Init();
    VelmoServer::Instance();
  }
  void TearDown() override {
    // The version is static and would otherwise carry over into later tests.
    engine::Application::version = "1.0.0";
    EngineTest::TearDown();
  }
  json Changes() { return VelmoServer::Domain("Client")->LocalSyncDiffData; }
};

}  // namespace

// The frame count is exact: at 0.01 s a frame, frames 1 to 4 leave the change set empty and frame
// 5 fills it. A different flush interval moves this boundary, and the loop has to move with it.
TEST_F(OfflineDomainTest, AChangeIsTakenByTheFlushOfFrameFiveAndSavedAfterTheSaveClock) {
  (*VelmoServer::ClientFlexData())["a"]["b"].asInt(1);  // in frame 1, before its after-frame step
  for (int frame = 1; frame <= 4; ++frame) {
    engine::Loop::Frame(0.01f);
    EXPECT_EQ(Changes(), json::object()) << frame;
  }
  engine::Loop::Frame(0.01f);  // frame 5: the flush clock reads 0.04 s
  EXPECT_EQ(Changes(), (json{{"a", {{"b", 1}}}}));
  // The change is marked as unsaved but nothing is stored yet, because saving runs on its own,
  // slower clock.
  EXPECT_TRUE(VelmoServer::Instance()->SaveData_needForSave);
  EXPECT_FALSE(VelmoPrefs::HasKey(VelmoServer::kSaveDataKey));
  engine::Loop::RunFrames(100, 0.01f);  // past the save clock's second
  // The save is finished by a writer in the background, so looking for the key without waiting
  // could come too early.
  VelmoServer::Instance()->WaitForWriters();
  EXPECT_FALSE(VelmoServer::Instance()->SaveData_needForSave);
  EXPECT_TRUE(VelmoPrefs::HasKey(VelmoServer::kSaveDataKey));
}

TEST_F(OfflineDomainTest, LaterWritesOfAKeyWinAndOtherKeysJoinTheChangeSet) {
  auto tree = VelmoServer::ClientFlexData();
  (*tree)["a"]["b"].asInt(1);
  // Six frames are one more than a flush needs, so each write is folded into the change set by its
  // own flush. With fewer, the writes could meet in the tree first and the merging of change sets
  // would go untested.
  engine::Loop::RunFrames(6, 0.01f);
  (*tree)["a"]["b"].asInt(2);
  engine::Loop::RunFrames(6, 0.01f);
  (*tree)["a"]["c"].asString("x");
  engine::Loop::RunFrames(6, 0.01f);
  EXPECT_EQ(Changes(), (json{{"a", {{"b", 2}, {"c", "x"}}}}));
  bool ran = false;
  (*VelmoServer::ProfileFlexData())["p"].asInt(9);
  VelmoServer::CheckSyncProfileFlexData([&] { ran = true; });
  // No frame has run since the write, so CheckSync itself moved it into the change set instead of
  // leaving it to the next flush.
  EXPECT_EQ(VelmoServer::Domain("Profile")->LocalSyncDiffData, (json{{"p", 9}}));
  engine::Loop::RunFrames(10, 0.01f);
  EXPECT_FALSE(ran);  // offline: folded into the change set, the action never runs
}

// A cleared node and an unset value reach the backend as removals (null in the diff) and stay
// removed after both sides start again; a node cleared and filled again in one frame is
// replaced: its removal leaves first, then the new values.
TEST_F(OnlineDomainTest, ClearedNodesAndUnsetValuesStayRemovedAfterARestartOfBothSides) {
  auto tree = VelmoServer::ClientFlexData();
  (*tree)["garage"]["car1"]["color"].asString("red");
  (*tree)["garage"]["car1"]["level"].asInt(3);
  (*tree)["garage"]["car2"]["color"].asString("blue");
  (*tree)["nickname"].asString("old");
  (*tree)["keep"].asString("yes");
  const std::string account = VelmoServer::AccountId();
  // Fetches the account anew on each call and returns a copy, so it can be polled. It goes through
  // service(), so after the restart below it asks the new server.
  auto stored = [&] { return (*service().AccountById(account))["Client"]; };
  ASSERT_TRUE(PumpUntil([&] { return stored().contains("keep") && stored()["garage"].contains("car2"); }));

  // The writes above may have taken more than one update, so the later checks count from here.
  const size_t before = Updates(requests());
  (*tree)["garage"]["car1"].Clear();
  (*tree)["nickname"].asString(std::nullopt);
  (*tree)["garage"]["car2"].Clear();
  (*tree)["garage"]["car2"]["wheels"].asInt(4);
  const json garage = {{"car2", {{"wheels", 4}}}};
  // car2 needs two updates because a diff is merged into the stored document: {"wheels":4} alone
  // would leave the old color "blue" beside it.
  ASSERT_TRUE(PumpUntil([&] { return Updates(requests()) == before + 2 && stored()["garage"] == garage; }));
  const auto inputs = requests().Inputs("FlexData.Update");
  // The first diff carries just the removal that must come before new values. The plain removals
  // of car1 and nickname can travel with the second.
  EXPECT_EQ(inputs[before]["Diff"], json::parse(R"({"garage":{"car2":null}})"));
  EXPECT_EQ(inputs[before + 1]["Diff"],
            json::parse(R"({"garage":{"car1":null,"car2":{"wheels":4}},"nickname":null})"));
  EXPECT_FALSE(stored().contains("nickname"));
  EXPECT_EQ(stored()["keep"], "yes");

  // Both sides lose their memory and keep their folders. StartServer comes before the login
  // because it takes a new free port and points the client at it.
  StopServer();
  Restart();
  StartServer();
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(stored()["garage"], garage);
  EXPECT_FALSE(stored().contains("nickname"));
  // The restarted client is compared as well, since a removed key could come back from its own
  // saved data.
  const json client = VelmoServer::ClientFlexData()->ToJObject();
  EXPECT_EQ(client["garage"], garage);
  EXPECT_FALSE(client.contains("nickname"));
  EXPECT_EQ(client["keep"], "yes");
}

// Offline, a removal waits in the change set (as null) and the next login applies it.
TEST_F(OnlineDomainTest, ARemovalMadeOfflineReachesTheBackendAtTheNextLogin) {
  auto tree = VelmoServer::ClientFlexData();
  (*tree)["a"]["b"].asString("x");
  (*tree)["c"].asInt(7);
  const std::string account = VelmoServer::AccountId();
  auto stored = [&] { return (*service().AccountById(account))["Client"]; };
  ASSERT_TRUE(PumpUntil([&] { return stored().contains("a") && stored().contains("c"); }));

  VelmoServer::Disconnect(false);
  ASSERT_TRUE(PumpUntil([] { return !VelmoServer::IsOnline(); }));
  tree = VelmoServer::ClientFlexData();
  (*tree)["a"].Clear();
  (*tree)["c"].asString(std::nullopt);
  engine::Loop::RunFrames(5, 0.02f);
  // The null is what keeps a removal alive in the change set; a key that was merely absent would
  // tell the server nothing.
  EXPECT_EQ(VelmoServer::Domain("Client")->LocalSyncDiffData, json::parse(R"({"a":null,"c":null})"));
  // Saved by hand because only 5 * 0.02 = 0.1 s have passed, less than the save clock's second,
  // and Restart throws away what is only in memory.
  VelmoServer::Instance()->SaveVSaveData(false);

  Restart();
  ASSERT_TRUE(ConnectAndLogin());
  // The server kept running and still held both keys, so their absence comes from the change set
  // sent with the login.
  EXPECT_FALSE(stored().contains("a"));
  EXPECT_FALSE(stored().contains("c"));
  EXPECT_FALSE(VelmoServer::ClientFlexData()->ToJObject().contains("c"));
}
