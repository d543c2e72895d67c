// Offline play: with the server gone, document and resource changes are kept in the save data;
// the next login carries them and the server's account shows them, nothing lost or doubled.
#include <nlohmann/json.hpp>

#include "backend/backend_fixture.h"
#include "backend/velmo_prefs.h"
#include "backend/velmo_server_domain.h"
#include "backend/velmo_server_resource.h"

using backend::VelmoPrefs;
using backend::VelmoServer;
using backend_testing::BackendTest;
using nlohmann::json;
using testing_support::PumpUntil;
using Resource = VelmoServer::Resource;

namespace {

class OfflineTest : public BackendTest {
 protected:
  void GoOffline() {
    bool down = false;
    VelmoServer::OnDisconnect().Subscribe([&](Velmo::Core::DisconnectReason) { down = true; });
    StopServer();
    ASSERT_TRUE(PumpUntil([&] { return down; }, 40));
    EXPECT_FALSE(VelmoServer::IsOnline());
  }
  // Plays a few seconds of frames, so the after-frame save has run.
  void LetItSave() {
    engine::Loop::RunFrames(80, 0.02f);
    VelmoServer::Instance()->WaitForWriters();
  }
  std::string account;
};

}  // namespace

TEST_F(OfflineTest, OfflineChangesReachTheServerAtTheNextLoginOnce) {
  ASSERT_TRUE(ConnectAndLogin());
  account = VelmoServer::AccountId();
  Resource::Set("Coin", 100, "start");
  (*VelmoServer::ClientFlexData())["Prefs"]["music"].asString("1");
  ASSERT_TRUE(PumpUntil([&] { return ServerValue(account, "Coin") == 100 && ServerClient(account).contains("Prefs"); }));

  GoOffline();
  Resource::Earn("Coin", 10, "race");
  Resource::Set("Gem", 5, "gift");
  Resource::Earn("Coin", -3, "fuel");
  (*VelmoServer::ClientFlexData())["Prefs"]["music"].asString("0");
  (*VelmoServer::ClientFlexData())["Timers"]["fuel"].asInt(7);
  LetItSave();

  // Both ends start again.
  Restart();
  EXPECT_EQ(Resource::Get("Coin"), 107);
  EXPECT_EQ(Resource::GetResource("Coin")->OfflineDelta(), 7);
  EXPECT_EQ((*VelmoServer::ClientFlexData())["Timers"]["fuel"].asInt(), 7);
  EXPECT_EQ(VelmoServer::Domain("Client")->LocalSyncDiffData,
            (json{{"Prefs", {{"music", "0"}}}, {"Timers", {{"fuel", 7}}}}));
  const auto savedBeforeLogin = VelmoPrefs::GetBytes(VelmoServer::kSaveDataKey);
  StartServer();
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(ServerValue(account, "Coin"), 107);
  EXPECT_EQ(ServerValue(account, "Gem"), 5);
  EXPECT_EQ(ServerClient(account)["Prefs"]["music"], "0");
  EXPECT_EQ(ServerClient(account)["Timers"]["fuel"], 7);
  EXPECT_EQ(Resource::Get("Coin"), 107);
  EXPECT_EQ(Resource::GetResource("Coin")->OfflineDelta(), 0);
  EXPECT_EQ(VelmoServer::Domain("Client")->LocalSyncDiffData, json::object());

  // Logging in again carries nothing new.
  Restart();
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(ServerValue(account, "Coin"), 107);

  // The save from before that login comes back (as after a crash that lost its answer), with one
  // more offline change on top: only that change counts.
  StopServer();
  Restart();
  VelmoPrefs::SetBytes(VelmoServer::kSaveDataKey, *savedBeforeLogin);
  Restart();
  Resource::Earn("Coin", 2, "race");
  LetItSave();
  Restart();
  StartServer();
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(ServerValue(account, "Coin"), 109);
  EXPECT_EQ(ServerValue(account, "Gem"), 5);
  EXPECT_EQ(Resource::Get("Coin"), 109);
}

TEST_F(OfflineTest, ALoginWhoseContentNeverArrivedIsNotCountedTwice) {
  ASSERT_TRUE(ConnectAndLogin());
  account = VelmoServer::AccountId();
  const double start = ServerValue(account, "Coin");
  GoOffline();
  Resource::Earn("Coin", 25, "race");
  LetItSave();
  Restart();
  StartServer();
  // The login is taken (the server counts the 25), but the content never comes through.
  service().OverrideContent("ServerVersion", std::nullopt);
  bool failed = false;
  VelmoServer::OnDisconnect().Subscribe([&](Velmo::Core::DisconnectReason r) {
    if (r == Velmo::Core::DisconnectReason::Error) failed = true;
  });
  VelmoServer::Connect();
  ASSERT_TRUE(PumpUntil([&] { return failed; }));
  EXPECT_EQ(ServerValue(account, "Coin"), start + 25);
  Resource::Earn("Coin", 0, "a change that makes the client save meanwhile");
  LetItSave();
  service().ClearContentFaults();
  Restart();
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(ServerValue(account, "Coin"), start + 25);
  EXPECT_EQ(Resource::Get("Coin"), start + 25);
}

TEST_F(OfflineTest, DocumentWritesOfTheLastFrameBeforeQuittingReachTheNextLogin) {
  ASSERT_TRUE(ConnectAndLogin());
  account = VelmoServer::AccountId();
  // Online, and offline, a write made just before the app quits has not yet been synced.
  (*VelmoServer::ClientFlexData())["Prefs"]["online"].asString("1");
  engine::Application::NotifyQuit();
  Restart();
  EXPECT_EQ(VelmoServer::Domain("Client")->LocalSyncDiffData, (json{{"Prefs", {{"online", "1"}}}}));
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(ServerClient(account)["Prefs"]["online"], "1");

  GoOffline();
  (*VelmoServer::ClientFlexData())["Prefs"]["offline"].asString("2");
  engine::Application::NotifyQuit();
  Restart();
  EXPECT_EQ((*VelmoServer::ClientFlexData())["Prefs"]["offline"].asString(), "2");
  EXPECT_EQ(VelmoServer::Domain("Client")->LocalSyncDiffData, (json{{"Prefs", {{"offline", "2"}}}}));
  StartServer();
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(ServerClient(account)["Prefs"]["offline"], "2");
  EXPECT_EQ(ServerClient(account)["Prefs"]["online"], "1");
}
