// The session acknowledgement of a one-way message means the change is stored: the backend
// killed with SIGKILL the moment a client sees it acknowledged still has the change after a
// restart.
#include <chrono>

#include "json_client.h"
#include "server_process.h"
#include "server/detail/account_store.h"
#include "server/detail/backend_db.h"
#include "test_support.h"

using nlohmann::json;

namespace {

class AcknowledgedStoreTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Velmo::Core::Util::Init();
  }
};

}  // namespace

TEST_F(AcknowledgedStoreTest, AResourceChangeSeenAcknowledgedSurvivesSigkill) {
  constexpr int kRounds = 12;
  testing_support::TempDir home;
  const auto dataFolder = home.path() / "data";
  std::string token;
  double expected = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int port = store_test::FreePort();
    ASSERT_GT(port, 0);
    store_test::ServerProcess server(dataFolder, home.path() / "server.log", port);
    ASSERT_TRUE(server.WaitListening(std::chrono::seconds(30))) << server.Output();
    store_test::JsonClient client;
    ASSERT_TRUE(client.Connect(port)) << server.Output();
    token = client.Login(token);
    ASSERT_FALSE(token.empty()) << server.Output();
    if (round == 0) {
      const auto content = client.Call("Content", json::object());
      ASSERT_TRUE(content.has_value());
      for (const auto& r : (*content)["Resources.Detail"])
        if (r.value("Name", "") == "Coin") expected = r["Value"].get<double>();
    }

    // Each round's change is a message of its own; the kill follows its acknowledgement at once.
    const int32_t before = client.FramesSent();
    client.Message("Resource.Earn", {{"ResourceName", "Coin"}, {"Value", round + 1}, {"Desc", ""}});
    expected += round + 1;
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return client.FramesSent() > before && client.FramesUnacknowledged() == 0; }, 10.0));
    server.Kill();

    korvask::server::BackendDatabase db;
    korvask::server::AccountStore accounts(db);
    std::string error;
    ASSERT_TRUE(db.Open(dataFolder, &error)) << error;
    ASSERT_TRUE(accounts.Load(&error)) << error;
    const korvask::server::Account* account = accounts.FindByToken(token);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ((*account)["Resources"]["Coin"]["Value"].get<double>(), expected)
        << "an acknowledged change was lost (or one applied twice)";
  }
}
