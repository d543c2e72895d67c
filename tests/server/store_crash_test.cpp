// The backend process killed with SIGKILL at random moments while four clients write documents
// and resources: after each restart every write a client saw acknowledged is there, and nothing
// is applied twice. Run alone with `ctest -L crash`.
#include <chrono>
#include <random>
#include <regex>
#include <set>

#include "json_client.h"
#include "server_process.h"
#include "server/detail/account_store.h"
#include "server/detail/backend_db.h"
#include "test_support.h"

using nlohmann::json;
using store_test::FreePort;
using store_test::ServerProcess;

namespace {

// What one client wrote and what it saw acknowledged.
struct Writer {
  std::string token, accountId;
  int earnsSent = 0, earnsAcknowledged = 0;
  std::set<std::string> keysSent, keysAcknowledged;
  std::map<std::string, std::pair<std::string, int>> pending;  // request id -> (key, earns sent before it)
};

constexpr double kStartingCoins = 1000;

}  // namespace

class StoreCrashTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Velmo::Core::Util::Init();
  }
};

TEST_F(StoreCrashTest, AcknowledgedWritesSurviveSigkillAndNoneIsAppliedTwice) {
  constexpr int kRounds = 50, kClients = 4, kWindow = 4;
  testing_support::TempDir home;
  const auto dataFolder = home.path() / "data";
  std::mt19937 random(20261229);
  std::vector<Writer> writers(kClients);
  int totalAcknowledged = 0, totalUnacknowledged = 0;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int port = FreePort();
    ASSERT_GT(port, 0);
    ServerProcess server(dataFolder, home.path() / "server.log", port);
    ASSERT_TRUE(server.WaitListening(std::chrono::seconds(30))) << server.Output();

    std::vector<std::unique_ptr<store_test::JsonClient>> clients;
    for (auto& w : writers) {
      clients.push_back(std::make_unique<store_test::JsonClient>());
      ASSERT_TRUE(clients.back()->Connect(port)) << server.Output();
      const std::string token = clients.back()->Login(w.token);
      ASSERT_FALSE(token.empty()) << server.Output();
      w.token = token;
      w.pending.clear();
    }

    // Writes go on, a few in flight per client, until the kill at a random moment: right as the
    // clients have seen a random number of acknowledgements, when an unfinished commit would
    // show, or after a random time.
    const auto killAt =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::uniform_int_distribution(30, 300)(random));
    const int killAfter = std::uniform_int_distribution(1, 40)(random);
    int acknowledged = 0, sequence = 0;
    testing_support::PumpUntil(
        [&] {
          for (int c = 0; c < kClients; ++c) {
            Writer& w = writers[c];
            store_test::JsonClient& client = *clients[c];
            for (auto it = w.pending.begin(); it != w.pending.end();) {
              const auto reply = client.Reply(it->first);
              if (!reply) {
                ++it;
                continue;
              }
              EXPECT_EQ((*reply)["Success"], true) << reply->dump();
              w.keysAcknowledged.insert(it->second.first);
              ++totalAcknowledged;
              if (++acknowledged == killAfter) server.Kill();
              w.earnsAcknowledged = std::max(w.earnsAcknowledged, it->second.second);
              it = w.pending.erase(it);
            }
            while (w.pending.size() < kWindow) {
              // A resource change (a one-way message) and a document write; the write's reply
              // also acknowledges the message sent before it.
              client.Message("Resource.Earn", {{"ResourceName", "Coin"}, {"Value", 1}, {"Desc", ""}});
              ++w.earnsSent;
              const std::string key = "r" + std::to_string(round) + "n" + std::to_string(sequence++);
              w.keysSent.insert(key);
              const std::string id =
                  client.Request("FlexData.Update", {{"DomainName", "Client"}, {"Diff", {{key, sequence}}}});
              w.pending[id] = {key, w.earnsSent};
            }
          }
          return acknowledged >= killAfter || std::chrono::steady_clock::now() >= killAt;
        },
        10.0);
    server.Kill();
    clients.clear();

    // The database as the next start finds it.
    korvask::server::BackendDatabase db;
    korvask::server::AccountStore accounts(db);
    std::string error;
    ASSERT_TRUE(db.Open(dataFolder, &error)) << error;
    ASSERT_TRUE(accounts.Load(&error)) << error;
    for (auto& w : writers) {
      const korvask::server::Account* account = accounts.FindByToken(w.token);
      ASSERT_NE(account, nullptr) << "an account whose register was acknowledged is gone";
      const json& client = (*account)["Client"];
      for (const auto& key : w.keysAcknowledged) ASSERT_TRUE(client.contains(key)) << "lost: " << key;
      for (const auto& [key, value] : client.items()) ASSERT_TRUE(w.keysSent.count(key)) << "never sent: " << key;
      const double coins = (*account)["Resources"]["Coin"]["Value"].get<double>();
      EXPECT_GE(coins, kStartingCoins + w.earnsAcknowledged) << "acknowledged earns lost";
      EXPECT_LE(coins, kStartingCoins + w.earnsSent) << "an earn applied twice";
      // What the next round counts on: the stored count of earns.
      w.earnsSent = w.earnsAcknowledged = static_cast<int>(coins - kStartingCoins);
      totalUnacknowledged += static_cast<int>(client.size() - w.keysAcknowledged.size());
      for (const auto& [key, value] : client.items()) w.keysAcknowledged.insert(key);
      w.keysSent = w.keysAcknowledged;
    }
  }
  // The rounds wrote enough to mean something.
  EXPECT_GT(totalAcknowledged, kRounds * kClients);
  std::cout << "acknowledged document writes checked: " << totalAcknowledged
            << ", stored without an acknowledgement seen: " << totalUnacknowledged << "\n";
}
