/*
 * Drives the backend client through its login against an in-process server and checks which events
 * it raises and what it keeps. Connecting without a saved token registers an account and then logs
 * in; a later run reuses the token. Restart separates two runs of the client while the server
 * keeps its accounts and settings. Logins that must succeed go through ConnectAndLogin, while
 * tests that expect a refusal subscribe first, call Connect themselves and pump until an event
 * arrives.
 */
#include <nlohmann/json.hpp>

#include "backend/backend_fixture.h"
#include "backend/velmo_server_resource.h"
#include "backend/velmo_server_services.h"

using backend::VelmoServer;
using backend_testing::BackendTest;
using nlohmann::json;

TEST_F(BackendTest, FirstStartRegistersAndTheSecondLogsInAsTheSameAccount) {
  int connected = 0, logins = 0;
  VelmoServer::OnConnectToServer().Subscribe([&] { ++connected; });
  VelmoServer::OnLoginToServer().Subscribe([&] {
    // The client must already count as online when the event is raised, so that a listener can use
    // the connection at once.
    EXPECT_TRUE(VelmoServer::IsOnline());
    ++logins;
  });
  EXPECT_FALSE(VelmoServer::HasLoginToken());
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(logins, 1);
  const std::string account = VelmoServer::AccountId();
  ASSERT_FALSE(account.empty());
  EXPECT_TRUE(VelmoServer::HasLoginToken());
  EXPECT_EQ(requests().Names(), (std::vector<std::string>{"Register", "Login", "Content"}));
  EXPECT_EQ(service().Accounts().size(), 1u);

  Restart();
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(VelmoServer::AccountId(), account);
  EXPECT_EQ(service().Accounts().size(), 1u);
  const auto log = requests().Names();
  // The request log carries on across Restart, so the three requests of the first run are skipped.
  // The rest shows that the second run sent no Register.
  EXPECT_EQ(std::vector<std::string>(log.begin() + 3, log.end()), (std::vector<std::string>{"Login", "Content"}));
}

namespace {

// Counts the login events so that a test can check both that the right one came and that no other
// did. Disconnects are split by reason, because a ServerError is itself a login outcome and other
// reasons are not.
struct Raised {
  int connect = 0, login = 0, forceUpdate = 0, maintenance = 0, notFound = 0, limited = 0, serverError = 0,
      maintenanceStart = 0, otherDisconnects = 0;
  // The handlers hold a pointer to this object, so it must stay in place while events can still
  // arrive. Call this before Connect, or early events are not counted.
  void Listen() {
    VelmoServer::OnConnectToServer().Subscribe([this] { ++connect; });
    VelmoServer::OnLoginToServer().Subscribe([this] { ++login; });
    VelmoServer::OnForceUpdate().Subscribe([this] { ++forceUpdate; });
    VelmoServer::OnMaintenance().Subscribe([this] { ++maintenance; });
    VelmoServer::OnNotFoundAccount().Subscribe([this] { ++notFound; });
    VelmoServer::OnLimitedAccount().Subscribe([this] { ++limited; });
    VelmoServer::Maintenance::OnStart().Subscribe([this] { ++maintenanceStart; });
    VelmoServer::OnDisconnect().Subscribe([this](Velmo::Core::DisconnectReason r) {
      if (r == Velmo::Core::DisconnectReason::ServerError)
        ++serverError;
      else
        ++otherDisconnects;
    });
  }
  // Leaves out connect, maintenanceStart and otherDisconnects, which come along with an outcome.
  // Adding them would push the total above 1 for a single login.
  int Outcomes() const { return login + forceUpdate + maintenance + notFound + limited + serverError; }
};

}  // namespace

TEST_F(BackendTest, EveryLoginStatusRaisesItsEventOnce) {
  ASSERT_TRUE(ConnectAndLogin());
  const std::string account = VelmoServer::AccountId();
  struct Case {
    const char* status;
    std::function<void()> arrange, undo;
    int Raised::*event;
  };
  // Each row names the counter that must rise, as a pointer to a Raised member. The arrange step
  // sets up the server or the token, and undo takes back a server setting that would spoil the
  // next row.
  const std::vector<Case> cases = {
      {"Success", [] {}, [] {}, &Raised::login},
      {"ForceUpdate", [&] { service().SetMinimumVersion(2.0); }, [&] { service().SetMinimumVersion(0); },
       &Raised::forceUpdate},
      {"Maintenance", [&] { service().SetMaintenance(true, R"({"En":"soon"})", "2030-01-01T00:00:00Z"); },
       [&] { service().SetMaintenance(false); }, &Raised::maintenance},
      {"ServerError", [&] { service().FailNextLogins(1); }, [] {}, &Raised::serverError},
      {"NotFoundAccount", [] { VelmoServer::SetLoginToken("no-such-token"); }, [] {}, &Raised::notFound},
      {"LimitedAccount", [&] { service().SetLimited(account, true); }, [&] { service().SetLimited(account, false); },
       &Raised::limited},
  };
  // Saved because the NotFoundAccount row overwrites the stored token. It is put back before
  // arrange runs, so that row can still replace it.
  const std::string token = VelmoServer::LoginToken();
  for (const auto& c : cases) {
    Restart();
    VelmoServer::SetLoginToken(token);
    Raised raised;
    raised.Listen();
    c.arrange();
    VelmoServer::Connect();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return raised.Outcomes() > 0; })) << c.status;
    // The condition is never true, so this pumps for the full 0.3 seconds and its result is
    // ignored. It gives a second, unwanted event time to show up in the counts.
    testing_support::PumpUntil([] { return false; }, 0.3);  // nothing more comes
    EXPECT_EQ(raised.connect, 1) << c.status;
    // A total of 1 together with 1 in the expected counter means the other outcomes stayed at 0.
    EXPECT_EQ(raised.Outcomes(), 1) << c.status;
    EXPECT_EQ(raised.*c.event, 1) << c.status;
    EXPECT_EQ(VelmoServer::IsOnline(), std::string(c.status) == "Success") << c.status;
    if (std::string(c.status) == "Maintenance") {
      EXPECT_EQ(raised.maintenanceStart, 1);
      EXPECT_EQ(VelmoServer::Maintenance::LDesc().English, "soon");
    }
    if (std::string(c.status) == "ServerError") {
      EXPECT_EQ(raised.otherDisconnects, 1);  // the close that follows
    }
    c.undo();
  }
}

TEST_F(BackendTest, WithoutListenersTheRefusalsOnlyWarn) {
  ASSERT_TRUE(ConnectAndLogin());
  service().SetMinimumVersion(9);
  Restart();
  VelmoServer::Connect();
  // With nobody subscribed, the refusal has to show up as a single warning in the log.
  ASSERT_TRUE(testing_support::PumpUntil([&] { return log->Count("ForceUpdate", engine::LogLevel::Warning) == 1; }));
  EXPECT_FALSE(VelmoServer::IsOnline());
}

TEST_F(BackendTest, ATokenTheServerDoesNotKnowGivesNotFoundAccount) {
  ASSERT_TRUE(ConnectAndLogin());
  // The same client against a server that lost every account.
  StopServer();
  // The other data folder holds no accounts, while the client still has the token it got from the
  // first server.
  StartServer(0, otherServerData.path());
  Restart();
  Raised raised;
  raised.Listen();
  VelmoServer::Connect();
  ASSERT_TRUE(testing_support::PumpUntil([&] { return raised.Outcomes() > 0; }));
  EXPECT_EQ(raised.notFound, 1);
  EXPECT_EQ(service().Accounts().size(), 0u);  // nothing was registered behind the player's back
}

TEST_F(BackendTest, AContentReplyLackingARequiredMemberEndsInAFailureEvent) {
  ASSERT_TRUE(ConnectAndLogin());
  const std::string account = VelmoServer::AccountId();
  // One fault per round. StoreProducts is a string of JSON text and ABTestings a real array, but
  // both begin with a good item followed by a bad one, so a single bad item must be enough to
  // reject the reply.
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::optional<json>>>{
           {"ServerVersion", std::nullopt},
           {"Entities", std::nullopt},
           {"Resources.Detail", json("not an array")},
           {"ServerTime_utc", json(12)},
           {"GameSession", json::array()},
           {"StoreProducts", json("[{\"ProductId\": \"p1\"}, 7]")},
           {"ABTestings", json::array({json{{"Name", "t"}, {"Group", "A"}}, "B"})}}) {
    service().ClearContentFaults();
    service().OverrideContent(key, value);
    Restart();
    // Read after Restart and before Connect, so it is the count a rejected reply must leave
    // unchanged.
    const size_t entitiesBefore = VelmoServer::Instance()->entities.size();
    int logins = 0, errors = 0;
    VelmoServer::OnLoginToServer().Subscribe([&] { ++logins; });
    VelmoServer::OnDisconnect().Subscribe([&](Velmo::Core::DisconnectReason r) {
      if (r == Velmo::Core::DisconnectReason::Error) ++errors;
    });
    VelmoServer::Connect();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return errors > 0; })) << key;
    testing_support::PumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(errors, 1) << key;
    EXPECT_EQ(logins, 0) << key;
    EXPECT_FALSE(VelmoServer::IsOnline()) << key;
    EXPECT_EQ(VelmoServer::Instance()->entities.size(), entitiesBefore) << key;
    EXPECT_EQ(VelmoServer::ServerVersion(), 0.0f) << key;  // nothing of the reply was applied
    EXPECT_EQ(log->Count("The content reply cannot be used", engine::LogLevel::Error), 1u) << key;
    // The next round again expects exactly one such error.
    log->Clear();
  }
  service().ClearContentFaults();
  Restart();
  // The rejected replies did not cost the player the saved login: a good reply brings back the
  // same account.
  ASSERT_TRUE(ConnectAndLogin());
  EXPECT_EQ(VelmoServer::AccountId(), account);
}
