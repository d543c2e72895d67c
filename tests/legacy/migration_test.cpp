#include "legacy/convertor_util.h"
#include "legacy/legacy_token.h"
#include "legacy_fixture.h"
#include "network/facade_fixture.h"

using namespace Zandrel;

namespace {

class MigrationTest : public facade_test::FacadeTest {
 protected:
  void SetUp() override {
    FacadeTest::SetUp();
    savedOld_ = GameNetworkOld::options();
    savedConvert_ = ConvertorUtil::options();
    auto& o = GameNetworkOld::options();
    o.keepAlivePeriod = 0.2;
    o.giveUpAfter = 3.0f;
    o.connectTimeout = 2.0;
    auto& c = ConvertorUtil::options();
    c.connectWait = c.profileWait = c.confirmWait = 3.0;
    c.reconnectWait = 1.0;
    legacyServer_ =
        std::make_unique<korvask::server::LegacyServer>(legacyIo_, korvask::server::LegacyServer::Options{0, 0.2});
    legacyServer_->Start();
    legacyThread_ = std::thread([this] { legacyIo_.run(); });
    PointAtLegacy();
  }
  void TearDown() override {
    FacadeTest::TearDown();
    legacyServer_->Stop();
    legacyWork_.reset();
    legacyIo_.stop();
    legacyThread_.join();
    GameNetworkOld::options() = savedOld_;
    ConvertorUtil::options() = savedConvert_;
  }
  void PointAtLegacy() {
    auto* r = ZandrelResource::instance();
    r->serverAddress = "127.0.0.1";
    r->port = legacyServer_->port();
  }
  // The logo scene: starts the migration and waits for its end.
  ConvertorUtil* Start() {
    auto* c = engine::Object::Create("Logo")->AddComponent<ConvertorUtil>();
    c->OnStartConvert();
    return c;
  }
  bool Finish(ConvertorUtil* c, double seconds = 15) {
    return legacy_test::PumpRealtime([c] { return c->finished; }, seconds);
  }
  void RestartGame() {
    Restart();
    PointAtLegacy();
  }
  nlohmann::json StoredAccount() {
    const auto all = service().Accounts();
    return all.size() == 1 ? all.front() : nlohmann::json();
  }
  std::string SeedOldAccount() {
    korvask::server::LegacyAccount a;
    a.nickname = "old-player";
    a.avatar = "img42";
    a.coins = 16777217;
    a.gems = 30;
    a.level = 12;
    a.experience = 340;
    a.trophy = 88;
    a.leagueFlag = 4;
    a.wins = 7;
    a.lose = 3;
    a.prefs = {{"int", "coins", "5"}, {"str", "a,b", "x"}, {"bool", "sound", "True"}};
    a.publicObjects = {{"CAR", "r8", {{"name", "r8"}, {"engine", 2}}}, {"t", "x.y", {{"k", 1}}}};
    const std::string token = legacyServer_->AddAccount(a);
    legacy::LegacyToken::Store(token);
    return token;
  }

  korvask::server::LegacyServer& legacy() { return *legacyServer_; }

 private:
  boost::asio::io_context legacyIo_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> legacyWork_{
      legacyIo_.get_executor()};
  std::unique_ptr<korvask::server::LegacyServer> legacyServer_;
  std::thread legacyThread_;
  GameNetworkOld::Options savedOld_;
  ConvertorUtil::Options savedConvert_;
};

double ResourceOf(const nlohmann::json& account, const char* name) {
  const auto value =
      account.is_object()
          ? account.value(nlohmann::json::json_pointer(std::string("/Resources/") + name + "/Value"), -1.0)
          : -1.0;
  return value;
}

}  // namespace

TEST_F(MigrationTest, WithoutATokenNothingIsOpenedAndTheEndComesAtOnce) {
  int finished = 0;
  auto* c = engine::Object::Create("Logo")->AddComponent<ConvertorUtil>();
  c->OnFinishedSync.Subscribe([&] { ++finished; });
  c->OnStartConvert();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(c->succeeded);
  EXPECT_TRUE(log->Contains("new user"));
  legacy_test::PumpRealtime([] { return false; }, 0.3);
  EXPECT_EQ(legacy().connectionCount(), 0);
  EXPECT_EQ(GameNetworkOld::existing(), nullptr);
}

TEST_F(MigrationTest, TheOldAccountArrivesOnceAndTheTokenGoesAfterwards) {
  const std::string token = SeedOldAccount();
  auto* c = Start();
  auto* view = engine::Object::Create("disconnected");
  view->SetActive(false);
  c->disconnectObject = view;
  ASSERT_TRUE(Finish(c));
  ASSERT_TRUE(c->succeeded);
  EXPECT_EQ(legacy::LegacyToken::Read(), "NONE");
  // A copy that went well ends quietly: no disconnect view over the logo.
  EXPECT_FALSE(view->activeSelf());
  EXPECT_FALSE(log->Contains("Old network : OnDisconnect"));
  EXPECT_TRUE(log->Contains("publicObjects is synced"));  // 16,777,217 coins match as stored

  const auto account = StoredAccount();
  ASSERT_TRUE(account.is_object());
  EXPECT_EQ(account["Nickname"], "old-player");
  EXPECT_EQ(ResourceOf(account, "Coin"), 16777216.0);  // the nearest 32-bit float
  EXPECT_EQ(ResourceOf(account, "Gem"), 30.0);
  EXPECT_EQ(ResourceOf(account, "Level"), 12.0);
  EXPECT_EQ(ResourceOf(account, "Trophy"), 88.0);
  EXPECT_EQ(ResourceOf(account, "Flag"), 4.0);
  const auto& client = account["Client"];
  EXPECT_EQ(client["Prefs"]["coins"], "5");
  EXPECT_EQ(client["Prefs"]["a"], "x");  // type str, key "a,b": the second field
  EXPECT_EQ(client["Prefs"]["sound"], "True");
  EXPECT_EQ(client["ConvertedToV3"]["isDone"], true);
  const auto& profile = account["Profile"];
  EXPECT_EQ(profile["win"], 7);
  EXPECT_EQ(profile["lose"], 3);
  EXPECT_EQ(nlohmann::json::parse(profile["PublicObject"]["CAR"]["r8"].get<std::string>())["engine"], 2);
  EXPECT_TRUE(profile["PublicObject"]["t"].contains("x"));  // key t.x.y: tag t, name x
  for (const auto& line : log->Lines()) {
    EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
  }

  // The player spends on the new backend; the next start with the old token again copies
  // nothing, since the done flag is set on the account.
  ASSERT_TRUE(Login());
  ASSERT_TRUE(GameNetwork::UseCoins(16777216 - 100));
  ASSERT_TRUE(testing_support::PumpUntil([&] { return ResourceOf(StoredAccount(), "Coin") == 100.0; }));
  RestartGame();
  legacy::LegacyToken::Store(token);
  auto* again = Start();
  ASSERT_TRUE(Finish(again));
  EXPECT_TRUE(again->succeeded);
  EXPECT_TRUE(log->Contains("old user converted"));
  EXPECT_EQ(ResourceOf(StoredAccount(), "Coin"), 100.0);
  EXPECT_EQ(legacy::LegacyToken::Read(), "NONE");
}

TEST_F(MigrationTest, AnUnreachableOlderServerKeepsTheTokenAndLetsStartUpGoOn) {
  SeedOldAccount();
  ZandrelResource::instance()->port = 1;  // nothing listens there
  auto* c = Start();
  ASSERT_TRUE(Finish(c));
  EXPECT_FALSE(c->succeeded);
  EXPECT_NE(legacy::LegacyToken::Read(), "NONE");
  EXPECT_TRUE(StoredAccount().is_null());  // the backend was never reached

  // The next start, with the server back, copies everything.
  RestartGame();
  auto* again = Start();
  ASSERT_TRUE(Finish(again));
  EXPECT_TRUE(again->succeeded);
  EXPECT_EQ(StoredAccount()["Client"]["ConvertedToV3"]["isDone"], true);
}

TEST_F(MigrationTest, ACopyCutShortSetsNoFlagAndIsDoneWholeAtTheNextStart) {
  const std::string token = SeedOldAccount();
  korvask::server::LegacyServerFaults faults;
  faults.holdProfileReply = true;  // the copy stops at the win and lose counts
  legacy().SetFaults(faults);
  auto* c = Start();
  ASSERT_TRUE(Finish(c));
  EXPECT_FALSE(c->succeeded);
  EXPECT_EQ(legacy::LegacyToken::Read(), token);
  ASSERT_TRUE(Settle());
  const auto partial = StoredAccount();
  EXPECT_FALSE(partial["Client"].contains("ConvertedToV3") &&
               partial["Client"]["ConvertedToV3"].value("isDone", false));

  legacy().SetFaults({});
  RestartGame();
  auto* again = Start();
  ASSERT_TRUE(Finish(again));
  ASSERT_TRUE(again->succeeded);
  const auto account = StoredAccount();
  EXPECT_EQ(ResourceOf(account, "Coin"), 16777216.0);  // set, not added: nothing doubled
  EXPECT_EQ(account["Profile"]["win"], 7);
  EXPECT_EQ(account["Client"]["ConvertedToV3"]["isDone"], true);
  EXPECT_EQ(legacy::LegacyToken::Read(), "NONE");
}

// The backend changes a copied value before the copy is checked: the check fails, so the account
// is not marked done and the token stays; the next start copies again, setting (not adding).
TEST_F(MigrationTest, ACopyWhoseCheckFailsIsNotMarkedDoneAndIsTriedAgain) {
  const std::string token = SeedOldAccount();
  auto* c = Start();
  ASSERT_TRUE(legacy_test::PumpRealtime([&] { return log->Contains("publicObj : count"); }, 15));
  const std::string accountId = backend::VelmoServer::AccountId();
  ASSERT_TRUE(service().GrantResource(accountId, "Gem", 5).ok);  // lands within the copy's 1 s wait
  ASSERT_TRUE(Finish(c));
  EXPECT_FALSE(c->succeeded);
  EXPECT_TRUE(log->Contains("gems old : 30  new : 35     is sync : False"));
  EXPECT_TRUE(log->Contains("tried again at the next start"));
  EXPECT_EQ(legacy::LegacyToken::Read(), token);
  ASSERT_TRUE(Settle());
  const auto partial = StoredAccount();
  EXPECT_FALSE(partial["Client"].contains("ConvertedToV3") &&
               partial["Client"]["ConvertedToV3"].value("isDone", false));

  RestartGame();
  auto* again = Start();
  ASSERT_TRUE(Finish(again));
  ASSERT_TRUE(again->succeeded);
  const auto account = StoredAccount();
  EXPECT_EQ(ResourceOf(account, "Coin"), 16777216.0);
  EXPECT_EQ(ResourceOf(account, "Gem"), 30.0);
  EXPECT_EQ(account["Profile"]["win"], 7);
  EXPECT_EQ(account["Client"]["ConvertedToV3"]["isDone"], true);
  EXPECT_EQ(legacy::LegacyToken::Read(), "NONE");
}

TEST_F(MigrationTest, ABackendThatNeverAnswersEndsTheWaitWithTheTokenKept) {
  SeedOldAccount();
  backend->Stop();
  auto* c = Start();
  ASSERT_TRUE(Finish(c));
  EXPECT_FALSE(c->succeeded);
  EXPECT_NE(legacy::LegacyToken::Read(), "NONE");
  EXPECT_TRUE(log->Contains("tried again at the next start"));
}
