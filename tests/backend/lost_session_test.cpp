// What the client promised the server when its session ends for good (the server restarted and
// knows no session, or the game quit first): resource changes and document writes sent online
// but never confirmed reach the server with the next login, each exactly once.
#include <nlohmann/json.hpp>

#include "backend/backend_fixture.h"
#include "backend/velmo_server_domain.h"
#include "backend/velmo_server_resource.h"

using backend::VelmoServer;
using backend_testing::BackendTest;
using nlohmann::json;
using testing_support::PumpUntil;
using Resource = VelmoServer::Resource;

namespace {

class LostSessionTest : public BackendTest {
 protected:
  size_t Pending() { return VelmoServer::Instance()->PendingResourceChanges().size(); }
  // The server stops before the client sent anything more; the client notices a while later.
  void ServerGoesAndComesBack() {
    bool down = false;
    const auto sub = VelmoServer::OnDisconnect().Subscribe([&](Velmo::Core::DisconnectReason) { down = true; });
    StopServer();
    const bool noticed = PumpUntil([&] { return down; }, 40);
    VelmoServer::OnDisconnect().Unsubscribe(sub);
    ASSERT_TRUE(noticed);
    StartServer();
  }
  void LoginAs() {
    ASSERT_TRUE(ConnectAndLogin());
    account = VelmoServer::AccountId();
  }
  std::string account;
};

}  // namespace

TEST_F(LostSessionTest, ResourceChangesOfASessionThatCannotResumeCountOnceAtTheNextLogin) {
  LoginAs();
  const double coins = ServerValue(account, "Coin");
  // Made online in the frame the server went: they never reach it over this session.
  Resource::Earn("Coin", 50, "race");
  Resource::Set("Level", 4, "level up");
  Resource::Earn("Coin", -5, "fuel");
  EXPECT_EQ(Pending(), 3u);
  ServerGoesAndComesBack();
  LoginAs();
  EXPECT_EQ(ServerValue(account, "Coin"), coins + 45);
  EXPECT_EQ(ServerValue(account, "Level"), 4);
  EXPECT_EQ(Resource::Get("Coin"), coins + 45);
  EXPECT_EQ(Pending(), 0u);

  // Another login carries none of them again.
  Restart();
  LoginAs();
  EXPECT_EQ(ServerValue(account, "Coin"), coins + 45);

  // Online, a reply to a later request confirms what was sent before it.
  Resource::Earn("Coin", 1, "race");
  (*VelmoServer::ClientFlexData())["Prefs"]["music"].asString("1");
  ASSERT_TRUE(PumpUntil([&] { return Pending() == 0 && VelmoServer::Instance()->PendingRequestCount() == 0; }));
  EXPECT_EQ(ServerValue(account, "Coin"), coins + 46);
}

TEST_F(LostSessionTest, AResourceChangeQuitBeforeItsConfirmationCountsOnce) {
  LoginAs();
  const double coins = ServerValue(account, "Coin");
  // Stored by the server, but no reply came after it before the game quit.
  Resource::Earn("Coin", 7, "race");
  ASSERT_TRUE(PumpUntil([&] { return ServerValue(account, "Coin") == coins + 7; }));
  ASSERT_EQ(Pending(), 1u);
  // Quit in the frame it was made: it never left.
  Resource::Earn("Coin", 3, "race");
  engine::Application::NotifyQuit();
  Restart();
  EXPECT_EQ(Pending(), 2u);
  EXPECT_EQ(Resource::Get("Coin"), coins + 10);
  LoginAs();
  EXPECT_EQ(ServerValue(account, "Coin"), coins + 10);
  EXPECT_EQ(Resource::Get("Coin"), coins + 10);
  EXPECT_EQ(Pending(), 0u);
}

TEST_F(LostSessionTest, ADocumentWriteSentButUnansweredAtQuitReachesTheNextLogin) {
  LoginAs();
  (*VelmoServer::ClientFlexData())["Prefs"]["kept"].asString("1");
  ASSERT_TRUE(PumpUntil([&] { return ServerClient(account).contains("Prefs") && VelmoServer::Instance()->PendingRequestCount() == 0; }));
  // The write leaves on a session whose server is gone; the game quits before the session ends.
  StopServer();
  (*VelmoServer::ClientFlexData())["Timers"]["fuel"].asInt(7);
  bool answered = false;
  VelmoServer::CheckSyncClientFlexData([&] { answered = true; });
  engine::Application::NotifyQuit();
  EXPECT_FALSE(answered);
  Restart();
  EXPECT_EQ(VelmoServer::Domain("Client")->LocalSyncDiffData, (json{{"Timers", {{"fuel", 7}}}}));
  StartServer();
  LoginAs();
  EXPECT_EQ(ServerClient(account)["Timers"]["fuel"], 7);
  EXPECT_EQ(ServerClient(account)["Prefs"]["kept"], "1");
  EXPECT_EQ(VelmoServer::ClientFlexData()->Children().size(), 2u);
}

TEST_F(LostSessionTest, DocumentWritesMadeWhileALoginIsUnderWayOutliveItsContent) {
  LoginAs();
  (*VelmoServer::ClientFlexData())["Prefs"]["before"].asString("1");
  ServerGoesAndComesBack();
  // Offline, then written again once the login has left and before its content came.
  (*VelmoServer::ClientFlexData())["Prefs"]["offline"].asString("2");
  VelmoServer::Connect();
  ASSERT_TRUE(PumpUntil([&] { return !requests().Inputs("Login").empty(); }));
  ASSERT_FALSE(VelmoServer::IsOnline());
  (*VelmoServer::ClientFlexData())["Timers"]["during"].asInt(3);
  (*VelmoServer::ProfileFlexData())["Cars"]["during"].asInt(4);
  ASSERT_TRUE(PumpUntil([] { return VelmoServer::IsOnline(); }));
  EXPECT_EQ((*VelmoServer::ClientFlexData())["Timers"]["during"].asInt(), 3);
  ASSERT_TRUE(PumpUntil([&] { return VelmoServer::Instance()->PendingRequestCount() == 0; }));
  EXPECT_EQ(ServerClient(account)["Prefs"], (json{{"before", "1"}, {"offline", "2"}}));
  EXPECT_EQ(ServerClient(account)["Timers"]["during"], 3);
  EXPECT_EQ((*service().AccountById(account))["Profile"]["Cars"]["during"], 4);
  EXPECT_EQ(VelmoServer::Domain("Client")->LocalSyncDiffData, json::object());
}
