// Matchmaking against the local backend: two players asking at once share one session with
// distinct player ids and teams; a lone player gets a bot; replies parse into match results.
#include <nlohmann/json.hpp>

#include "backend/backend_fixture.h"
#include "backend/velmo_server_match.h"
#include "core/game_connection.h"

using backend::VelmoServer;
using backend_testing::BackendTest;
using nlohmann::json;
using testing_support::PumpUntil;

namespace {

// A second player speaking the protocol straight over its own message connection.
class RawClient {
 public:
  // Subscribes before connecting so that no message is missed. Responses are filed under their
  // request id and messages of other types are dropped.
  explicit RawClient(uint16_t port) {
    connection_.OnRecievedString.Subscribe([this](const std::string& text) {
      const json m = json::parse(text, nullptr, false);
      if (m.value("type", "") == "Response") replies_[m["data"]["id"]] = m["data"]["result"];
    });
    connection_.Connect("127.0.0.1", port, "korvask");
  }
  bool connected() const { return connection_.Status() == Velmo::Core::ConnectionStatus::Connected; }
  // Returns at once with the new request's id, R1, R2 and so on. The caller pumps until Reply has
  // an answer for that id.
  std::string Send(const std::string& name, json input) {
    const std::string id = "R" + std::to_string(next_++);
    connection_.Send(
        json{{"type", "Request"}, {"data", {{"name", name}, {"id", id}, {"input", std::move(input)}}}}.dump(), true,
        false);
    return id;
  }
  // Empty until the answer has arrived. The answer stays stored, so it can be read again and
  // again.
  std::optional<json> Reply(const std::string& id) const {
    const auto it = replies_.find(id);
    return it == replies_.end() ? std::nullopt : std::optional<json>(it->second);
  }
  // Waits for the connection, registers a new account, then logs in with the token from that
  // reply. Each reply is read only after its wait has succeeded. Returns false when a wait runs
  // out or the login status is not Success.
  bool LogIn() {
    if (!PumpUntil([&] { return connected(); })) return false;
    const std::string reg = Send("Register", json::object());
    if (!PumpUntil([&] { return Reply(reg).has_value(); })) return false;
    const std::string login = Send("Login", {{"LoginToken", (*Reply(reg))["LoginToken"]}, {"Version", 1.5}});
    return PumpUntil([&] { return Reply(login).has_value(); }) && (*Reply(login))["Status"] == "Success";
  }

 private:
  Velmo::Core::GameConnection connection_;
  std::map<std::string, json> replies_;
  int next_ = 1;
};

class MatchTest : public BackendTest {
 protected:
  // The client is already logged in when a test body starts, so the Login and Content requests
  // come before the match requests in the server's log.
  void SetUp() override {
    BackendTest::SetUp();
    ASSERT_TRUE(ConnectAndLogin());
  }
};

}  // namespace

TEST_F(MatchTest, TwoPlayersAskingAtOnceShareOneSessionWithDistinctIdsAndTeams) {
  // A second account is needed, since the test expects two members with different account ids in
  // one session.
  RawClient other(backend->Port());
  ASSERT_TRUE(other.LogIn());
  std::optional<VelmoServer::MatchResult> mine;
  auto input = Velmo::Data::FlexData::New();
  (*input)["matchType"].asInt(0);
  (*input)["carScore"].asInt(420);
  // The callback writes to a local variable by reference, so the test has to stay in this scope
  // until the answer has come.
  VelmoServer::Match::Make("MainMatch", input, [&](const VelmoServer::MatchResult& r) { mine = r; });
  VelmoServer::Flush();
  // Asks for the same match name and the same matchType, 0, as the client did, so the two requests
  // can be paired. The carScore that only the client sends does not prevent it.
  const std::string theirs = other.Send("Match.Make", {{"MatchName", "MainMatch"}, {"flexData", {{"matchType", 0}}}});
  ASSERT_TRUE(PumpUntil([&] { return mine && other.Reply(theirs); }));

  ASSERT_EQ(mine->Status, VelmoServer::Status::Success) << mine->Error;
  const json their = *other.Reply(theirs);
  EXPECT_EQ(their["Status"], "Success");
  EXPECT_EQ(their["GameSession"]["Id"], mine->Id);
  // Stops the test here if a member is missing, because the next lines index both entries.
  ASSERT_EQ(mine->Members.size(), 2u);
  EXPECT_NE(mine->Members[0]["PlayerId"], mine->Members[1]["PlayerId"]);
  EXPECT_NE(mine->Members[0]["TeamId"], mine->Members[1]["TeamId"]);
  EXPECT_NE(mine->Members[0]["AccountId"], mine->Members[1]["AccountId"]);
  EXPECT_TRUE(mine->Members[0]["FlexData"].contains("seed"));
  EXPECT_TRUE(mine->Members[0]["FlexData"]["scene"].contains("name"));
  EXPECT_EQ(mine->Config->Name, "MainMatch");
  EXPECT_EQ(mine->Config->Teams, 2);
  // The reply made it the client's current session.
  const auto current = VelmoServer::GetCurrentSessionMatch();
  EXPECT_EQ(current->Id, mine->Id);
  EXPECT_EQ(current->IdHash, Velmo::Core::Util::CalculateHash(mine->Id));
  EXPECT_TRUE(VelmoServer::HasGameSession());
  // Both histories hold the match.
  std::optional<VelmoServer::Match::GameHistoryResult> history;
  // The history is asked for without a page or a page size. The request checked at the end shows
  // that the client fills in page 1 and 20 per page.
  VelmoServer::Match::History("MainMatch", [&](const VelmoServer::Match::GameHistoryResult& r) { history = r; });
  ASSERT_TRUE(PumpUntil([&] { return history.has_value(); }));
  ASSERT_EQ(history->Items.size(), 1u);
  EXPECT_EQ(history->Items[0].Id, mine->Id);
  EXPECT_EQ(history->Items[0].Members.size(), 2u);
  EXPECT_EQ(history->Total, 1);
  EXPECT_EQ(requests().Inputs("Match.History").back(),
            (json{{"MatchName", "MainMatch"}, {"Page", 1}, {"PerPage", 20}}));
}

TEST_F(MatchTest, ALonePlayerGetsABotAndACancelAnswersTheWaitingRequest) {
  std::optional<VelmoServer::MatchResult> first;
  std::optional<VelmoServer::CancelledMatchResult> cancelled;
  VelmoServer::Match::Make("MainMatch", nullptr, [&](const VelmoServer::MatchResult& r) { first = r; });
  VelmoServer::Flush();
  // The cancel may go out only after the server has received the match request, otherwise there
  // might be nothing waiting for it to answer.
  ASSERT_TRUE(PumpUntil([&] { return requests().Names().back() == "Match.Make"; }));
  VelmoServer::Match::Cancel([&](const VelmoServer::CancelledMatchResult& r) { cancelled = r; });
  // One cancel leads to two callbacks: the waiting Make ends as a failure with the error
  // "Cancelled", and Cancel gets its own success.
  ASSERT_TRUE(PumpUntil([&] { return first && cancelled; }));
  EXPECT_EQ(first->Status, VelmoServer::Status::Faild);
  EXPECT_EQ(first->Error, "Cancelled");
  EXPECT_TRUE(cancelled->Success);
  // The cancelled request did not become the current session, whose id is still the placeholder
  // "NONE".
  EXPECT_EQ(VelmoServer::GetCurrentSessionMatch()->Id, "NONE");

  // Shortened only now, so that the first request was still waiting when the cancel came, while
  // the next one gets its bot after about 50 ms.
  service().SetBotWait(std::chrono::milliseconds(50));
  std::optional<VelmoServer::MatchResult> withBot;
  VelmoServer::Match::Make("MainMatch", nullptr, [&](const VelmoServer::MatchResult& r) { withBot = r; });
  ASSERT_TRUE(PumpUntil([&] { return withBot.has_value(); }));
  ASSERT_EQ(withBot->Status, VelmoServer::Status::Success);
  ASSERT_EQ(withBot->Members.size(), 2u);
  // The player asking comes first in the list and the bot second.
  EXPECT_EQ(withBot->Members[0]["AccountId"], VelmoServer::AccountId());
  EXPECT_EQ(withBot->Members[1]["Type"], 2);
  EXPECT_NE(withBot->Members[0]["TeamId"], withBot->Members[1]["TeamId"]);
}

// Runs without a server or the fixture, so it sets its own data folder and resets the runtime
// itself. Parse is fed replies directly, and besides returning a result it also updates the
// client's current session.
TEST(MatchResultTest, RepliesParseIntoResults) {
  testing_support::TempDir data;
  engine::Application::SetPersistentDataPath(data.str());
  engine::Runtime::Reset();
  struct Case {
    const char* name;
    json reply;
    VelmoServer::Status status;
    std::string error;
    size_t members;
  };
  // The lower-case "success" row has a valid GameSession and still fails, so the status is
  // compared exactly. It carries no error member, which gives an empty error text. An empty member
  // list, on the other hand, is still a success.
  const std::vector<Case> cases = {
      {"failure", {{"Status", "NoPlayers"}, {"error", "nobody"}}, VelmoServer::Status::Faild, "nobody", 0},
      {"letter case counts",
       {{"Status", "success"}, {"GameSession", {{"Id", "X"}}}},
       VelmoServer::Status::Faild,
       "",
       0},
      {"no members",
       {{"Status", "Success"}, {"GameSession", {{"Id", "S9"}, {"Config", {{"Teams", 2}}}, {"Members", json::array()}}}},
       VelmoServer::Status::Success,
       "",
       0},
  };
  for (const auto& c : cases) {
    // Starts each case from a blank session, so that an id left by an earlier case cannot affect
    // the check below.
    VelmoServer::Instance()->CurrentSession = std::make_shared<VelmoServer::Match>(0);
    const auto r = VelmoServer::MatchResult::Parse(c.reply);
    EXPECT_EQ(r.Status, c.status) << c.name;
    EXPECT_EQ(r.Error, c.error) << c.name;
    EXPECT_EQ(r.Members.size(), c.members) << c.name;
    // A success makes the parsed match the current session, here S9, while a failure leaves the
    // blank one with "NONE".
    EXPECT_EQ(VelmoServer::GetCurrentSessionMatch()->Id, c.status == VelmoServer::Status::Success ? r.Id : "NONE")
        << c.name;
  }
  // A success without a GameSession is a malformed reply and throws, instead of coming back as a
  // failed result.
  EXPECT_THROW(VelmoServer::MatchResult::Parse(json{{"Status", "Success"}}), std::invalid_argument);
  // Resets while the temporary data folder still exists; the folder object is destroyed after
  // this, at the end of the scope.
  engine::Runtime::Reset();
}

// The league request is placed first and stays waiting, so a server that ignored matchType would
// pair it with the first duel request, and the last check would fail.
TEST_F(MatchTest, ADuelRequestPairsOnlyWithAnotherDuelRequest) {
  RawClient duelist(backend->Port()), second(backend->Port());
  ASSERT_TRUE(duelist.LogIn());
  ASSERT_TRUE(second.LogIn());
  std::optional<VelmoServer::MatchResult> league;
  auto input = Velmo::Data::FlexData::New();
  (*input)["matchType"].asString("Leauge");
  VelmoServer::Match::Make("MainMatch", input, [&](const VelmoServer::MatchResult& r) { league = r; });
  VelmoServer::Flush();
  // Makes sure the league request has reached the server before either duel request is sent.
  ASSERT_TRUE(PumpUntil([&] { return requests().Names().back() == "Match.Make"; }));
  const std::string first = duelist.Send("Match.Make", {{"MatchName", "MainMatch"}, {"flexData", {{"matchType", "Duel"}}}});
  // One duelist sends the type as the text "Duel" and the other as the number 1. They must land in
  // the same session, so both forms have to mean the same type to the server.
  const std::string other = second.Send("Match.Make", {{"MatchName", "MainMatch"}, {"flexData", {{"matchType", 1}}}});
  ASSERT_TRUE(PumpUntil([&] { return duelist.Reply(first) && second.Reply(other); }));
  EXPECT_EQ((*duelist.Reply(first))["Status"], "Success");
  EXPECT_EQ((*duelist.Reply(first))["GameSession"]["Id"], (*second.Reply(other))["GameSession"]["Id"]);
  EXPECT_FALSE(league.has_value());  // the league request still waits for a league partner
}
