// Requests, responses, pushes and the server's own requests through the whole stack: the backend
// client, the message connection, the reliable session and the local backend on loopback.
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/backend_fixture.h"
#include "backend/http_fixture.h"
#include "backend/entity.h"
#include "backend/velmo_server_account.h"
#include "backend/velmo_server_match.h"
#include "backend/velmo_server_services.h"
#include "backend/web_request.h"
#include "core/game_connection.h"

using backend::VelmoConfig;
using backend::VelmoServer;
using backend::WebRequest;
using backend_testing::BackendTest;
using nlohmann::json;
using testing_support::PumpUntil;

namespace {

// Each test here starts with a client already logged in. The account id read after the login is
// how tests address that client through service(), so it must not be read before ConnectAndLogin
// has succeeded.
class ProtocolTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with an empty
    // account.
    ASSERT_TRUE(ConnectAndLogin());
    account = VelmoServer::AccountId();
  }
  // Sends a request from the server to the logged-in client and returns the client's answer. The
  // future is only polled, with a zero wait, so frames keep running while the answer is on its
  // way; a plain get() would block the thread that pumps them.
  json AskClient(const std::string& name, json input) {
    auto answer = service().RequestClient(account, name, std::move(input));
    if (!PumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10)) {
      // ADD_FAILURE is used because the ASSERT macros return void and cannot stand in a function
      // that returns a value. The caller then gets a null answer.
      ADD_FAILURE() << "no answer to " << name;
      return nullptr;
    }
    return answer.get();
  }
  std::string account;
};

}  // namespace

TEST_F(ProtocolTest, ARequestsCallbackRunsOnceOnTheMainThreadWithTheParsedResult) {
  // The test body pumps the frames itself, so its own thread is the one the callback has to run
  // on.
  const auto mainThread = std::this_thread::get_id();
  int calls = 0;
  json result;
  VelmoServer::Request("ServerTime", [&](const VelmoServer::ResponseClass& r) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    ++calls;
    result = r.result;
  });
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
  // The pump stops at the first call. These extra frames give a wrong second call time to show
  // before the count is checked.
  engine::Loop::RunFrames(10, 0.02f);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result["ServerTime_utc"].is_string());
  EXPECT_EQ(VelmoServer::Instance()->PendingRequestCount(), 0u);
}

TEST_F(ProtocolTest, TwoRequestsOfOneFrameLeaveTogetherAndEachGetsItsOwnReply) {
  // No frame is pumped between the two requests, so both belong to the same frame. Each callback
  // fills its own string, so swapped replies would show up as the wrong name below.
  std::string params, support;
  VelmoServer::Request("Entity.Update", json{{"Name", "Params"}, {"Group", "Global"}},
                       [&](const VelmoServer::ResponseClass& r) { params = r.result.value("Data", ""); });
  VelmoServer::Request("Entity.Update", json{{"Name", "Support"}, {"Group", "Global"}},
                       [&](const VelmoServer::ResponseClass& r) { support = r.result.value("Data", ""); });
  // A reply without "Data" leaves its string empty, and the pump then runs into its limit and
  // fails the test.
  ASSERT_TRUE(PumpUntil([&] { return !params.empty() && !support.empty(); }));
  // "Data" is JSON carried as text inside the JSON reply, which is why it is parsed a second time.
  EXPECT_EQ(json::parse(params)["name"], "Params");
  EXPECT_EQ(json::parse(support)["name"], "Support");
}

TEST_F(ProtocolTest, AnUnknownResponseIdIsDroppedAndOthersStillComplete) {
  int calls = 0;
  const std::string id = VelmoServer::Request("Unheard.Of", [&](const VelmoServer::ResponseClass&) { ++calls; });
  // A well-formed response whose id was not handed out by the request above. It must neither run
  // that request's callback nor keep its real reply from completing.
  ASSERT_TRUE(service().PushTo(account, {{"type", "Response"}, {"data", {{"id", "FFFFFFFFFF"}, {"result", {}}}}}));
  ASSERT_TRUE(PumpUntil([&] { return calls == 1; }));
  EXPECT_FALSE(VelmoServer::Instance()->IsPending(id));
  EXPECT_EQ(log->Count("", engine::LogLevel::Error), 0u);
}

// Mixes calls that report back through a callback with calls that do not, then waits until both
// kinds are finished.
TEST_F(ProtocolTest, EveryRequestOfTheClientIsAnsweredSoNothingStaysPending) {
  VelmoServer::SetNickname("Renamed");
  VelmoServer::SetAvatar(nullptr);
  VelmoServer::SetRateScore(4);
  VelmoServer::ChangeLanguage(VelmoServer::Language::English);
  bool synced = false, profile = false, history = false, cancelled = false, reported = false, updated = false;
  VelmoServer::SyncServerTime([&] { synced = true; });
  VelmoServer::DevTools("Give", "1");
  VelmoServer::AccountProfile::Get(account, [&](const std::shared_ptr<VelmoServer::AccountProfile>& p) {
    profile = true;
    EXPECT_TRUE(p->Owner);
    // Report is sent from inside the profile callback, so this also covers a request made while a
    // reply is being handled.
    p->Report("spam", [&] { reported = true; });
  });
  VelmoServer::Match::History("MainMatch",
                              [&](const VelmoServer::Match::GameHistoryResult& r) { history = r.Success; });
  // No match was started, so the expected answer is a refusal: the flag is set only when Success
  // is false.
  VelmoServer::Match::Cancel([&](const VelmoServer::CancelledMatchResult& r) { cancelled = !r.Success; });
  VelmoServer::EntityManager::GetEntity("Global>Params")->Update([&] { updated = true; });
  VelmoServer::Request("No.Such.Request", [](const VelmoServer::ResponseClass&) {});
  // The flags show that the callbacks ran. The pending count covers the calls without a flag, such
  // as SetNickname or the unknown request, which would otherwise stay unnoticed.
  ASSERT_TRUE(PumpUntil([&] {
    return synced && profile && history && cancelled && reported && updated &&
           VelmoServer::Instance()->PendingRequestCount() == 0;
  }));
  // The setters gave no result to the test, so their effect is read from the account the server
  // stores.
  const auto stored = service().AccountById(account);
  EXPECT_EQ((*stored)["Nickname"], "Renamed");
  EXPECT_EQ((*stored)["Language"], "English");
  EXPECT_EQ((*stored)["RateStars"], 4);
}

TEST_F(ProtocolTest, ServerRequestsAreAnsweredAndWebFetchesTakeTheSafeForm) {
  backend_testing::HttpFixtureServer web;
  // These options are shared by the whole process. The short timeout makes the slow page fail
  // quickly, and the limit of 1024 bytes is what the two oversized pages exceed.
  WebRequest::Defaults().timeout = std::chrono::milliseconds(500);
  WebRequest::Defaults().maxBodyBytes = 1024;
  // One expected answer: a fetch that works has a result and a null error, and a refused or failed
  // one has the reverse.
  struct Case {
    std::string url;
    json result, error;
  };
  // The last three are refused because of the URL itself: two schemes that are not accepted, and
  // an http URL with a user part.
  const std::vector<Case> cases = {
      {web.Url("/ok"), "hello from the web", nullptr},   {web.Url("/missing"), nullptr, "HTTP/1.1 404 Not Found"},
      {web.Url("/big"), nullptr, "Response too large"},  {web.Url("/chunked"), nullptr, "Response too large"},
      {web.Url("/slow"), nullptr, "Request timeout"},    {"file:///etc/passwd", nullptr, "Unsupported URL"},
      {"ftp://127.0.0.1/x", nullptr, "Unsupported URL"}, {"http://user@127.0.0.1/x", nullptr, "Unsupported URL"},
  };
  for (const auto& c : cases) {
    const json answer = AskClient("WebRequest:GET", {{"Url", c.url}});
    EXPECT_EQ(answer["Result"], c.result) << c.url;
    EXPECT_EQ(answer["Error"], c.error) << c.url;
  }
  EXPECT_EQ(web.lastAccept(), "text/json");
  // A request name the client does not know still gets an answer. Silence would leave the server's
  // future open until AskClient gives up.
  EXPECT_EQ(AskClient("Format.Disk", json::object())["Error"], "NotFoundRequestName");
  // Puts the shared limits back, or later tests would fetch with the short timeout and the small
  // body limit.
  WebRequest::Defaults() = WebRequest::Options{};
}

TEST_F(ProtocolTest, TheLoginTokenAndTheApiKeyNeverReachTheLog) {
  const std::string token = VelmoServer::LoginToken();
  const std::string apiKey = VelmoConfig::Load()->ApiKey();
  // The search below needs real text: find() with an empty string matches at position 0, so every
  // log line would count as a leak.
  ASSERT_FALSE(token.empty());
  ASSERT_FALSE(apiKey.empty());
  // A second login, a malformed message that quotes the token, a failing login: the log must stay clean.
  Restart();
  ASSERT_TRUE(ConnectAndLogin());
  // The trailing text makes this invalid JSON. Parser errors tend to quote their input, which is
  // one way the token could end up in a log line.
  VelmoServer::Instance()->GameConnection_onRecievedString("{\"LoginToken\": \"" + token + "\" oops");
  service().FailNextLogins(1);
  Restart();
  // Plain Connect, because ConnectAndLogin would wait for a login that is set up to fail.
  VelmoServer::Connect();
  engine::Loop::RunFrames(30, 0.02f);
  // The condition is never true, so this simply pumps for the whole limit and lets late replies
  // write their log lines. The result is ignored on purpose.
  PumpUntil([] { return false; }, 0.5);
  for (const auto& line : log->Lines()) {
    EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(apiKey), std::string::npos) << line.text;
  }
  // Without this, an empty log would pass the loop above without checking anything.
  EXPECT_GT(log->Lines().size(), 0u);
}

TEST_F(ProtocolTest, AnEntityUpdateRunsItsCallbackAlsoWhenTheServerHasNoSuchEntity) {
  auto local = Velmo::Entity::Parse(json{
      {"name", "LocalOnly"}, {"group", "Global"}, {"properties", {{{"name", "v"}, {"type", "Int"}, {"data", "5"}}}}});
  // Puts the entity in the client's own list, so it is one the client holds although the server
  // does not know it.
  VelmoServer::Instance()->entities.push_back(local);
  bool failedDone = false, done = false;
  local->Update([&] { failedDone = true; });
  const auto params = VelmoServer::EntityManager::GetEntity("Global>Params");
  // With the list emptied, FuelMax can only come back through the server's reply.
  params->properties.clear();
  params->Update([&] { done = true; });
  // An entity that nobody holds any more when the reply comes is left alone; its callback runs.
  auto dropped = Velmo::Entity::Parse(json{{"name", "Params"}, {"group", "Global"}});
  bool droppedDone = false;
  dropped->Update([&] { droppedDone = true; });
  dropped.reset();
  ASSERT_TRUE(PumpUntil([&] { return failedDone && done && droppedDone; }));
  EXPECT_EQ(local->Item("v")->AsInt(), 5);
  EXPECT_TRUE(params->HasProperty("FuelMax"));  // the same object took the server's properties
  // The update must fill the existing object. Code that kept the pointer from an earlier GetEntity
  // would otherwise go on reading old properties.
  EXPECT_EQ(VelmoServer::EntityManager::GetEntity("Global>Params"), params);
}

TEST_F(ProtocolTest, OnlyTheClientThatWasAskedCanAnswerTheServersRequest) {
  backend_testing::HttpFixtureServer web;
  // The slow page keeps the real answer outstanding while the second connection sends its forged
  // ones.
  auto answer = service().RequestClient(account, "WebRequest:GET", {{"Url", web.Url("/slow")}});
  // Another client sends an answer to that request (the server's ids are easy to guess), then a
  // request of its own, whose reply shows that the answer was handled before it.
  Velmo::Core::GameConnection other(VelmoServer::ConnectionOptions());
  bool replied = false;
  other.OnRecievedString.Subscribe([&](const std::string& text) {
    if (text.find("\"forged-check\"") != std::string::npos) replied = true;
  });
  other.Connect("127.0.0.1", backend->Port(), VelmoConfig::Load()->ServiceName());
  ASSERT_TRUE(PumpUntil([&] { return other.Status() == Velmo::Core::GameConnection::ConnectionStatus::Connected; }));
  // Several ids are tried, so the test does not depend on how many requests the server has
  // numbered before this one.
  for (const char* id : {"S0", "S1", "S2"})
    other.Send(json{{"type", "Response"}, {"Data", {{"Id", id}, {"Result", "forged"}, {"Error", nullptr}}}}.dump(),
               true, false);
  other.Send(
      json{{"type", "Request"}, {"data", {{"name", "ServerTime"}, {"id", "forged-check"}, {"input", json::object()}}}}
          .dump(),
      true, false);
  ASSERT_TRUE(PumpUntil([&] { return replied; }));
  // The central check: the forged answers have been handled by now, and the server's future must
  // still be waiting for the client it asked.
  EXPECT_NE(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  ASSERT_TRUE(PumpUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15));
  const json got = answer.get();
  // The asked client's own answer: the fixture's slow page is not found.
  EXPECT_EQ(got, (json{{"Result", nullptr}, {"Error", "HTTP/1.1 404 Not Found"}}));
  other.Disconnect(true);
}
