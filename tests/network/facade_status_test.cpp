// The facade's status walk, its events and the reasons it reports, against the local backend.
#include "facade_fixture.h"

#include "core/disconnect_reason.h"
#include "network/game_session.h"

using backend::VelmoConfig;
using backend::VelmoServer;

using namespace facade_test;

namespace {

// Finds a port with no listener by starting a server, noting the port it got and stopping it
// again.
uint16_t ClosedPort() {
  korvask::server::Server s;
  EXPECT_TRUE(s.Start());
  const uint16_t port = s.Port();
  s.Stop();
  return port;
}

TEST_F(FacadeTest, StatusWalksFromDisconnectedToConnected) {
  EXPECT_EQ(GameNetwork::GetStatus(), GameNetoworkStatus::Disconnected);
  GameNetwork::Connect();
  // Checked before any frame is pumped: Connect itself sets Connecting, and the rest of the walk
  // happens in later frames.
  EXPECT_EQ(GameNetwork::GetStatus(), GameNetoworkStatus::Connecting);
  // "content" is the last of the three events, so once it is counted the whole sequence can be
  // compared.
  ASSERT_TRUE(testing_support::PumpUntil([&] { return recorder.Count("content") == 1; }));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"connected", "login", "content"}));
  // One status for each event, in the same order. The status is already Connected when the login
  // handler runs, and the content event does not change it.
  EXPECT_EQ(recorder.statuses,
            (std::vector<GameNetoworkStatus>{GameNetoworkStatus::ConnectedWaitForData, GameNetoworkStatus::Connected,
                                             GameNetoworkStatus::Connected}));
  EXPECT_EQ(recorder.logins[0].loginToken, VelmoServer::LoginToken());
  EXPECT_FALSE(recorder.logins[0].isFirstLogin);
  EXPECT_TRUE(GameNetwork::instance()->isLogin());
  EXPECT_EQ(GameNetwork::instance()->gameObject().name(), "Zandrel");
  // A disconnect from any state ends in Disconnected.
  backend->server().SendCloseToAll();
  ASSERT_TRUE(testing_support::PumpUntil([&] { return recorder.Count("disconnect") == 1; }));
  EXPECT_EQ(GameNetwork::GetStatus(), GameNetoworkStatus::Disconnected);
  EXPECT_EQ(recorder.reasons, std::vector<DisconnectReason>{DisconnectReason::None});
}

TEST_F(FacadeTest, EachDisconnectReasonIsMappedAsTheTableSays) {
  using Core = Velmo::Core::DisconnectReason;
  // Three reasons keep a meaning of their own: NotFoundHost, Error and LowNetwork. The others fold
  // into None. Mind the names: Core::Error becomes ServerError, while Core::ServerError becomes
  // None.
  const std::pair<Core, DisconnectReason> table[] = {{Core::RemoteDisconnect, DisconnectReason::None},
                                                     {Core::FromClient, DisconnectReason::None},
                                                     {Core::ServerDown, DisconnectReason::None},
                                                     {Core::NotFoundHost, DisconnectReason::NotFoundServer},
                                                     {Core::None, DisconnectReason::None},
                                                     {Core::Error, DisconnectReason::ServerError},
                                                     {Core::LowNetwork, DisconnectReason::LowConnection},
                                                     {Core::ServiceClosed, DisconnectReason::None},
                                                     {Core::ServerError, DisconnectReason::None},
                                                     {Core::NotFoundProxyServer, DisconnectReason::None},
                                                     {Core::NotFoundInstanceListener, DisconnectReason::None},
                                                     {Core::TimeOut, DisconnectReason::None}};
  // EXPECT carries on after a mismatch, and the streamed name tells which row failed.
  for (const auto& [in, out] : table) EXPECT_EQ(GameNetwork::MapReason(in), out) << Velmo::Core::ToString(in);
}

// The reasons the transport and the backend really produce, each through the facade.
TEST_F(FacadeTest, RealDisconnectsReachTheHandlerMapped) {
  const uint16_t closed = ClosedPort();
  const std::string port = std::to_string(backend->Port());
  auto& faults = backend->server().Faults();
  // With loginFirst the fault strikes a live, logged-in link; without it the fault is in place
  // before Connect is called.
  struct Case {
    const char* name;
    std::string url;
    std::function<void()> fault;
    bool loginFirst;
    DisconnectReason expected;
  };
  // An unknown host is told apart as NotFoundServer, but a closed port and a refused listener both
  // report None. None therefore does not mean that a connection had once stood.
  const std::vector<Case> cases = {
      {"unknown host", "tcp://no-such-host.invalid:" + port, [] {}, false, DisconnectReason::NotFoundServer},
      {"closed port", "tcp://127.0.0.1:" + std::to_string(closed), [] {}, false, DisconnectReason::None},
      {"refused listener", "tcp://127.0.0.1:" + port, [&] { faults.refuseListener = true; }, false,
       DisconnectReason::None},
      {"server sends close", "tcp://127.0.0.1:" + port, [&] { backend->server().SendCloseToAll(); }, true,
       DisconnectReason::None},
      {"server goes silent", "tcp://127.0.0.1:" + port, [&] { faults.silent = true; }, true,
       DisconnectReason::LowConnection},
      {"login fails on the server", "tcp://127.0.0.1:" + port, [&] { service().FailNextLogins(1); }, false,
       DisconnectReason::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Faults stay set on the shared server. Without this reset the refused listener of the third
    // row would also defeat the login that the fourth row begins with.
    faults.Reset();
    // Assigned in place, so the recorder keeps its address while its events and reasons start from
    // empty.
    recorder = Recorder{};
    ASSERT_TRUE(VelmoConfig::SetBackendOverride(c.url));
    if (c.loginFirst) {
      ASSERT_TRUE(Login());
      // Drops what the login recorded, so the checks below see only what the fault caused.
      recorder = Recorder{};
    }
    c.fault();
    if (!c.loginFirst) GameNetwork::Connect();
    // A silent server sends nothing that ends the link; the client has to give up by itself, hence
    // the explicit limit.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return recorder.Count("disconnect") == 1; }, 15));
    EXPECT_EQ(recorder.reasons, std::vector<DisconnectReason>{c.expected});
    EXPECT_EQ(GameNetwork::GetStatus(), GameNetoworkStatus::Disconnected);
  }
  faults.Reset();
}

TEST_F(FacadeTest, RefusalsReportAReasonAndKeepTheStatus) {
  // The cases below need an existing account: one limits it by id, and another swaps its token and
  // puts it back.
  ASSERT_TRUE(Login());  // registers the account
  const std::string accountId = VelmoServer::AccountId();
  const std::string token = VelmoServer::LoginToken();
  struct Case {
    const char* name;
    // A pair for each case: set brings the refusal about, and unset takes it back so that the next
    // case does not inherit it.
    std::function<void()> set, unset;
    DisconnectReason expected;
  };
  // Three rows change the server's side. The last changes only the client's token, so the server
  // meets a token it does not know and the answer is RestoreAccount.
  const std::vector<Case> cases = {
      {"maintenance", [&] { service().SetMaintenance(true, "{}", ""); }, [&] { service().SetMaintenance(false); },
       DisconnectReason::ServerMaintenance},
      {"force update", [&] { service().SetMinimumVersion(9.0); }, [&] { service().SetMinimumVersion(0.0); },
       DisconnectReason::ForceUpdate},
      {"limited account", [&] { service().SetLimited(accountId, true); },
       [&] { service().SetLimited(accountId, false); }, DisconnectReason::Kick},
      {"unknown account", [] { VelmoServer::SetLoginToken("no-such-token"); },
       [&] { VelmoServer::SetLoginToken(token); }, DisconnectReason::RestoreAccount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a restarted client, and its condition is set before Connect so that
    // the very first login meets it.
    Restart();
    c.set();
    GameNetwork::Connect();
    // Counts only the expected reason, so another reason reported beside it does not upset the
    // wait.
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return std::count(recorder.reasons.begin(), recorder.reasons.end(), c.expected) == 1; }));
    // The refusal is reported with the status it found: the connection stood, no login came.
    const auto at = std::find(recorder.reasons.begin(), recorder.reasons.end(), c.expected) - recorder.reasons.begin();
    // reasons and reasonStatuses grow side by side, so the index of a reason also finds the status
    // at that moment.
    EXPECT_EQ(recorder.reasonStatuses[static_cast<size_t>(at)], GameNetoworkStatus::ConnectedWaitForData);
    EXPECT_EQ(recorder.Count("login"), 0);
    c.unset();
  }
}

// The kick of korvask-server's operator: the reason arrives as a server error, then the link ends
// and the facade reports it as any link the server closed (None, Disconnected), so the login
// screen takes its disconnect window with the reconnect.
TEST_F(FacadeTest, AKickedPlayerIsDisconnectedWithTheReasonReported) {
  ASSERT_TRUE(Login());
  std::vector<std::string> told;
  VelmoServer::OnServerError().Subscribe(
      [&](const std::string& e, const std::string& m, const std::string&) { told.push_back(e + "|" + m); });
  const auto r = service().Kick(VelmoServer::AccountId(), "cheating");
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_TRUE(testing_support::PumpUntil([&] { return recorder.Count("disconnect") == 1; }));
  // Runs on for ten frames after the disconnect, so a second report would show up in the exact
  // comparisons below.
  engine::Loop::RunFrames(10, 0.02f);
  EXPECT_EQ(told, std::vector<std::string>{"Kicked|cheating"});
  // The word "Kicked" travels only through OnServerError. The handler hears None, unlike the
  // limited account in the refusals test, which is reported as DisconnectReason::Kick.
  EXPECT_EQ(recorder.reasons, std::vector<DisconnectReason>{DisconnectReason::None});
  EXPECT_EQ(recorder.reasonStatuses, std::vector<GameNetoworkStatus>{GameNetoworkStatus::Disconnected});
  EXPECT_EQ(GameNetwork::GetStatus(), GameNetoworkStatus::Disconnected);
  // The account is not barred: the next connection logs in again.
  ASSERT_TRUE(Login());
}

TEST_F(FacadeTest, WithoutAHandlerALoginStillDoesItsWork) {
  GameNetwork::SetEventHandler(nullptr);
  int coins = 0;
  GameNetwork::onChangeCoins() += [&] { ++coins; };
  ASSERT_TRUE(Login());
  // The recorder was uninstalled before the login, so it must have heard nothing.
  EXPECT_TRUE(recorder.events.empty());
  VelmoServer::Resource::Earn("Coin", 5);  // the watch installed at login raises the facade's event
  // Counts events, not coins: earning 5 raises one. No frame runs in between, so the event is
  // raised within Earn.
  EXPECT_EQ(coins, 1);
}

TEST_F(FacadeTest, AHandlerInstalledDuringLoginHearsTheContent) {
  // Replaces the handler from inside its own login callback. The base call comes first, so "login"
  // is still recorded by the old handler.
  struct Swapper : Recorder {
    Recorder* next = nullptr;
    void OnLoginToServer(const Zandrel::LoginData& d) override {
      Recorder::OnLoginToServer(d);
      GameNetwork::SetEventHandler(next);
    }
  } first;
  Recorder second;
  // Has to be set before the login, since the swap installs whatever next points to and null would
  // leave no handler.
  first.next = &second;
  GameNetwork::SetEventHandler(&first);
  ASSERT_TRUE(Login());
  // The facade must look up its handler anew for each event. A pointer held across the login
  // callback would send "content" to the first recorder.
  EXPECT_EQ(first.events, (std::vector<std::string>{"connected", "login"}));
  EXPECT_EQ(second.events, std::vector<std::string>{"content"});
}

TEST_F(FacadeTest, AnExistingFacadeIsFoundAndAGoneHandlerIsSilent) {
  Restart();
  // Clears the engine's objects, so that the facade placed below is the first one instance() can
  // find.
  engine::Runtime::Reset();
  Velmo::Core::Util::Init();
  VelmoServer::Instance();
  auto* object = engine::Object::Create("placed");
  auto* placed = object->AddComponent<GameNetwork>();
  // The first call to instance() after the reset must adopt the placed component. The next check
  // confirms that no "GAME_NETWORK" object was made beside it.
  EXPECT_EQ(GameNetwork::instance(), placed);
  EXPECT_EQ(engine::Object::Find("GAME_NETWORK"), nullptr);

  // Both a component and a handler, so its lifetime is that of its engine object and not of this
  // test.
  struct ComponentHandler : engine::Component, Recorder {};
  auto* holder = engine::Object::Create("screen");
  auto* screen = holder->AddComponent<ComponentHandler>();
  GameNetwork::SetEventHandler(screen);
  EXPECT_EQ(GameNetwork::GetEventHandler(), screen);
  // Destroys at once, without waiting for a frame, so the next line can already expect the handler
  // to read as null.
  engine::Object::DestroyImmediate(holder);
  EXPECT_EQ(GameNetwork::GetEventHandler(), nullptr);
  GameNetwork::Connect();  // events of a connection find no handler and nothing breaks
  // No handler is left to record events, so the wait polls the status instead.
  ASSERT_TRUE(testing_support::PumpUntil([] { return GameNetwork::GetStatus() == GameNetoworkStatus::Connected; }));
}

}  // namespace

namespace {

// The race relay reports through the facade's handler.
TEST_F(FacadeTest, AMatchIsHeardByTheInstalledHandler) {
  // Only one player logs in, so the second place goes to a bot; the short wait keeps the test
  // quick.
  service().SetBotWait(std::chrono::milliseconds(50));
  ASSERT_TRUE(Login());
  // Before a match the session is an empty object, not null.
  const auto empty = GameNetwork::GetSession();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->players.empty());
  bool failed = false;
  GameNetwork::Match(100, 300, nlohmann::json{{"name", "Hornet"}},
                     [&](const VelmoServer::MatchResult&) { failed = true; });
  ASSERT_TRUE(testing_support::PumpUntil([&] { return recorder.session != nullptr; }));
  EXPECT_FALSE(failed);  // a success is told only through the handler
  // The handler and the getter must give the same object, not two equal copies.
  EXPECT_EQ(GameNetwork::GetSession(), recorder.session);
  EXPECT_TRUE(recorder.session->isInSession);
  ASSERT_EQ(recorder.session->players.size(), 2u);
  ASSERT_TRUE(recorder.session->me());
  // The json handed to Match comes back as the car of the local player.
  EXPECT_EQ(recorder.session->me()->car().value("name", ""), "Hornet");
  EXPECT_TRUE(log->Contains("Match.Make Status : Success"));
}

}  // namespace
