// Two clients and the local backend's race-session host, wired without sockets and run on the
// engine's virtual clock: places, win and lose counts, trophies and the finish report agree,
// with and without delayed and jittered delivery; a bot race; a repeated finish call.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/engine.h"
#include "network/game_session_relay.h"
#include "network/online_game_session_handler.h"
#include "server/race_session_host.h"
#include "session_fixture.h"
#include "test_support.h"

namespace {

using namespace session_test;
using korvask::server::RaceSessionHost;
using korvask::server::RaceSessionSettings;

// Runs whole races between client stacks and a RaceSessionHost in one process, on the engine's
// virtual clock. Bytes a client sends go straight to host->OnBytes, and the host's messages come
// back through a callback into the client's channel. A test makes the host, adds clients, starts
// the host and then lets Race step the frames, report finishes and compare clocks. Each Client
// gathers what its own stack saw, so the tests can check that both sides agree.
struct Client {
  std::string account;
  Velmo::BinaryFrameChannel channel;
  Zandrel::GameSessionRelay relay;
  Velmo::Data::FlexData::Ptr profile = Velmo::Data::FlexData::New();
  double trophy = 3;
  OnlineGameSessionHandler* handler = nullptr;
  int finishReports = 0;
  int opponentSamples = 0;
  int results = 0;
  float finishAt = 0;  // session time at which the race screen reports the finish
  bool reported = false;
  bool reportTwice = false;
  std::vector<std::pair<int32_t, int32_t>> places;  // (player, place) seen in the result
};

class RaceProtocolTest : public testing_support::EngineTest {
 protected:
  // Builds the two members that host and clients are both made from. Player 1 also carries the
  // settings of the match, such as seed and scene. As a bot, player 2 has an empty account and
  // type 2 instead of 1. carData is JSON held as text inside the JSON, so it needs a second parse.
  std::vector<nlohmann::json> Members(bool bot) {
    auto a = MemberJson(1, 1, "acc-A", "A");
    auto b = MemberJson(2, 2, bot ? "" : "acc-B", "B", bot ? 2 : 1);
    a["FlexData"] = {{"matchType", "Leauge"},
                     {"seed", 99},
                     {"scene", {{"name", "City-logic"}}},
                     {"carData", R"({"name":"car1"})"},
                     {"carPower", 40}};
    b["FlexData"] = {{"carData", R"({"name":"car2"})"}, {"carPower", 35}};
    b["Resource"] = {{"Level", 7}};
    return {a, b};
  }

  // Call after MakeHost and before host->Start. The Client lives on the heap because the lambdas
  // below hold its address, which stays the same when the unique_ptr moves into the map.
  Client& AddClient(const std::string& account, const std::vector<nlohmann::json>& members, float finishAt) {
    auto c = std::make_unique<Client>();
    Client& client = *c;
    client.account = account;
    client.finishAt = finishAt;
    client.channel.IsOnline = true;
    client.channel.AccountId = account;
    client.channel.NameSession(kSessionId, {{"Name", "MainMatch"}});
    client.channel.send = [this, &client](std::vector<uint8_t> bytes, bool, bool) {
      const auto frame = Velmo::BinaryFrame::ReadSessionFrame(bytes);
      // Kind 2 is a control frame: one kind byte and four length bytes, so the JSON text starts at
      // byte 5. The quotes in the search keep longer words that merely contain Finish from
      // counting.
      if (frame.payload[0] == 2 &&
          std::string(frame.payload.begin() + 5, frame.payload.end()).find("\"Finish\"") != std::string::npos)
        ++client.finishReports;
      // The host is looked up through the fixture at each send, and the frame is stamped with the
      // same virtual time that Race passes to Advance.
      host->OnBytes(client.account, bytes, engine::Time::unscaledTimeAsDouble());
    };
    std::vector<SessionMember::Ptr> parsed;
    // Each client parses the members for its own account, so the two stacks do not share player
    // objects and can be compared later.
    for (const auto& m : members) parsed.push_back(SessionMember::Parse(m, account));
    // Comes before the subscriptions below, which walk the players of relay.gameSession.
    client.relay.OnMatchSucceeded(kSessionId, parsed);
    client.relay.account.ProfileFlexData = [&client] { return client.profile; };
    client.relay.account.GetResource = [&client](const std::string&, double) { return client.trophy; };
    client.relay.account.SetResource = [&client](const std::string&, double v) { client.trophy = v; };
    client.relay.account.EarnResource = [&client](const std::string&, double v) { client.trophy += v; };
    // Copies the places at the moment the result is raised. A player who has not finished by then
    // shows -1, even if the session gives that player a place later.
    client.relay.handler.OnFinishedGameResult = [&client](const Zandrel::SessionResult& r) {
      ++client.results;
      client.places.clear();
      for (const auto& p : r.session->players) client.places.emplace_back(p->playerId(), p->finishOrder);
    };
    for (const auto& other : client.relay.gameSession->otherPlayers())
      other->inputStream.updated.Subscribe([&client] { ++client.opponentSamples; });
    client.handler = engine::Object::Create("Race " + account)->AddComponent<OnlineGameSessionHandler>();
    client.handler->SetChannel(client.channel);
    client.handler->SetRelay(client.relay);
    clients[account] = std::move(c);
    return client;
  }

  // The settings carry the delivery delay and jitter, so both must be filled in before this call.
  void MakeHost(const std::vector<nlohmann::json>& members, RaceSessionSettings settings) {
    host = std::make_unique<RaceSessionHost>(kSessionId, nlohmann::json{{"Name", "MainMatch"}, {"Teams", 2}}, members,
                                             settings, [this](const std::string& account, std::vector<uint8_t> m) {
                                               // Looked up at each send, so clients may be added
                                               // after the host is made. Messages for an account
                                               // without a client, such as a bot's empty one, are
                                               // dropped here.
                                               if (const auto it = clients.find(account); it != clients.end())
                                                 it->second->channel.Receive(m);
                                             });
  }

  // Frames of 1/60 s until the session closed and every client heard the end, or a cap.
  void Race(double cap = 30.0) {
    // With the default cap of 30 seconds this is 1800 frames.
    for (int frame = 0; frame < cap * 60; ++frame) {
      // The engine moves first, so the host and the clients' checks below all work with the time
      // of this frame.
      engine::Loop::Frame(1.0f / 60.0f);
      const double now = engine::Time::unscaledTimeAsDouble();
      host->Advance(now);
      bool allDone = host->Closed();
      for (auto& [account, c] : clients) {
        auto& race = *c->relay.gameSession;
        // Moves the car 20 units along z per second of session time, so the samples the opponent
        // receives keep changing.
        race.outputStream.position = engine::Vector3(0, 0, c->handler->Time() * 20.0f);
        race.outputStream.isReady = true;
        // Compares session time, not engine time, and `reported` limits this to one pass per
        // client.
        if (!c->reported && c->handler->Time() >= c->finishAt) {
          c->reported = true;
          race.Finish(c->handler->Time());
          // The repeat carries a time one second later, so a test can tell which of the two calls
          // was kept.
          if (c->reportTwice) race.Finish(c->handler->Time() + 1.0f);
          // A bot has no client of its own, so this client reports for it, 0.7 s after its own
          // time: 2.0 gives 2.7.
          for (const auto& p : race.players)
            if (p->type() == Zandrel::PlayerType::Bot) race.FinishBot(p, c->finishAt + 0.7f);
        }
        c->relay.AfterFrame(true);
        // The client's clock against the server's: never ahead, and behind by no more than the
        // delivery delay, the aimed offset and a little slack.
        const auto& clock = c->handler->clock();
        const float serverTime = host->SessionTime(now);
        // The clock is not checked in the first second of server time, while it is still catching
        // up, nor once the host has closed.
        if (host->Closed() || clock.RowServerTime < 1.0f) continue;
        EXPECT_LE(clock.IntepolateGameTime, clock.RowServerTime);
        EXPECT_LE(clock.RowServerTime, serverTime + 1e-3f);
        // Keeps the worst lag of all clients over the whole race; the delivery test sets a limit
        // on it afterwards.
        maxBehind = std::max(maxBehind, serverTime - clock.IntepolateGameTime);
        EXPECT_GE(clock.speedMul, 0.7f);
        EXPECT_LE(clock.speedMul, 1.2f);
        allDone = allDone && c->handler->IsFinishedGame();
      }
      if (allDone) {
        // Half a second more of engine time, without advancing the host, for the clients to work
        // through what their channels already hold.
        for (int i = 0; i < 30; ++i) engine::Loop::Frame(1.0f / 60.0f);
        return;
      }
    }
    // FAIL returns from Race only; the expectations of the calling test still run and may fail as
    // well.
    FAIL() << "the race did not end";
  }

  static constexpr const char* kSessionId = "race-7";
  std::unique_ptr<RaceSessionHost> host;
  // The ordered map steps acc-A before acc-B in every frame, which keeps runs alike.
  std::map<std::string, std::unique_ptr<Client>> clients;
  float maxBehind = 0;
};

// One way of delivering the host's messages; both numbers are in seconds.
struct Delivery {
  const char* name;
  double delay, jitter;
};

class RaceDeliveryTest : public RaceProtocolTest, public testing::WithParamInterface<Delivery> {};

TEST_P(RaceDeliveryTest, BothClientsAgreeOnPlacesCountsAndTrophies) {
  const auto members = Members(false);
  RaceSessionSettings settings;
  settings.seed = 1234;
  settings.delay = GetParam().delay;
  settings.jitter = GetParam().jitter;
  MakeHost(members, settings);
  // The 0.6 s between the two finishes is wider than the largest delay plus jitter, 0.08 + 0.15 =
  // 0.23 s. So B knows A's place when it finishes, while A finishes without knowing B's.
  Client& a = AddClient("acc-A", members, 2.0f);
  Client& b = AddClient("acc-B", members, 2.6f);
  host->Start(engine::Time::unscaledTimeAsDouble());  // the opening waits in the channels until binding
  Race();

  // Each result gives the places known when the client's own player finished.
  EXPECT_EQ(a.places, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, -1}}));
  EXPECT_EQ(b.places, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 2}}));
  for (Client* c : {&a, &b}) {
    SCOPED_TRACE(c->account);
    EXPECT_EQ(c->results, 1);
    EXPECT_EQ(c->finishReports, 1);
    const auto p1 = c->relay.gameSession->GetPlayerById(1);
    const auto p2 = c->relay.gameSession->GetPlayerById(2);
    EXPECT_EQ(p1->finishOrder, 1);
    EXPECT_EQ(p2->finishOrder, 2);
    EXPECT_TRUE(c->relay.gameSession->isAllFinished());
    EXPECT_EQ(c->handler->MemberById(2)->TeamId, 2);
    // Samples at about 7 a second: every 8th frame of 1/60 s, from the end of loading.
    const float seconds = c->relay.gameSession->GetPlayerById(c == &a ? 2 : 1)->finishTime - 0.5f;
    // For A the opponent finishes near 2.6 s, so `seconds` is about 2.1 and the count must lie
    // between 12.6 and 32.8. The margins leave room for loading and for samples after the finish.
    EXPECT_GT(c->opponentSamples, seconds * 6.0f);
    EXPECT_LT(c->opponentSamples, (seconds + 2.0f) * 8.0f);
  }
  // Identical finish times on both clients, as stamped once by the server.
  EXPECT_EQ(a.relay.gameSession->GetPlayerById(2)->finishTime, b.relay.gameSession->GetPlayerById(2)->finishTime);
  EXPECT_EQ(a.profile->Item("win")->asInt(), 1);
  // Asks with Exist because the loser's counter must not even be created for the winner.
  EXPECT_FALSE(a.profile->Exist("lose"));
  EXPECT_EQ(b.profile->Item("lose")->asInt(), 1);
  EXPECT_EQ(a.trophy, 13);  // 3 + winTrophy 10
  EXPECT_EQ(b.trophy, 0);   // 3 - loseTrophy 5, not below 0
  // The server's result reached both clients.
  EXPECT_EQ(host->FinishResult()["SessionId"], kSessionId);
  EXPECT_EQ(host->FinishResult()["TeamsInfo"].size(), 2u);
  EXPECT_EQ(host->DroppedFrames(), 0u) << host->LastError();
  // The limit grows with the delivery: 0.55 s when immediate, 0.67 s when delayed and 0.78 s when
  // jittered.
  EXPECT_LT(maxBehind, GetParam().delay + GetParam().jitter + 0.55f);
}

INSTANTIATE_TEST_SUITE_P(Delivery, RaceDeliveryTest,
                         testing::Values(Delivery{"Immediate", 0, 0}, Delivery{"Delayed", 0.12, 0},
                                         Delivery{"Jittered", 0.08, 0.15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceProtocolTest, AgainstABotTheClientReportsTheBotsFinish) {
  const auto members = Members(true);
  MakeHost(members, {});
  Client& a = AddClient("acc-A", members, 2.0f);
  host->Start(engine::Time::unscaledTimeAsDouble());
  Race();
  EXPECT_EQ(a.relay.gameSession->GetPlayerById(2)->type(), Zandrel::PlayerType::Bot);
  EXPECT_EQ(a.relay.gameSession->GetPlayerById(2)->level(), 7);
  // The result is raised by A's own finish, before the bot's finish has been given a place.
  EXPECT_EQ(a.places, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, -1}}));
  EXPECT_EQ(a.relay.gameSession->GetPlayerById(2)->finishOrder, 2);
  EXPECT_EQ(a.profile->Item("win")->asInt(), 1);
  EXPECT_EQ(a.finishReports, 1);  // when the bot's finish ran
  EXPECT_EQ(a.relay.gameSession->seed, 99);
  EXPECT_EQ(a.relay.gameSession->sceneName, "City-logic");
  EXPECT_EQ(a.relay.gameSession->me()->car()["name"], "car1");
  EXPECT_EQ(a.relay.gameSession->me()->carPower(), 40);
}

TEST_F(RaceProtocolTest, AFinishCallThatRunsTwiceCountsOnce) {
  const auto members = Members(false);
  MakeHost(members, {});
  // The slower client is the one that repeats its call, so a second count would show in the
  // loser's figures.
  Client& a = AddClient("acc-A", members, 2.6f);
  Client& b = AddClient("acc-B", members, 2.0f);
  a.reportTwice = true;
  host->Start(engine::Time::unscaledTimeAsDouble());
  Race();
  EXPECT_EQ(a.places, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 1}}));
  EXPECT_EQ(b.places, (std::vector<std::pair<int32_t, int32_t>>{{1, -1}, {2, 1}}));
  for (Client* c : {&a, &b}) {
    SCOPED_TRACE(c->account);
    EXPECT_EQ(c->relay.gameSession->GetPlayerById(1)->finishOrder, 2);
    EXPECT_EQ(c->finishReports, 1);
    EXPECT_EQ(c->results, 1);
  }
  EXPECT_EQ(a.profile->Item("lose")->asInt(), 1);
  EXPECT_EQ(a.trophy, 0);
  EXPECT_EQ(b.trophy, 13);
  EXPECT_EQ(log->Count("NetFinishedPlayer repeated for A; ignored", engine::LogLevel::Warning), 2u);  // on both clients
  // The first time stands.
  EXPECT_LT(a.relay.gameSession->GetPlayerById(1)->finishTime, 3.0f);
}

TEST_F(RaceProtocolTest, ADroppedMemberIsReportedToTheOthers) {
  const auto members = Members(false);
  MakeHost(members, {});
  // finishAt is read only in Race. This test steps the frames itself, so nobody finishes until it
  // calls Finish.
  Client& a = AddClient("acc-A", members, 100.0f);
  AddClient("acc-B", members, 100.0f);
  host->Start(engine::Time::unscaledTimeAsDouble());
  int left = 0;
  a.relay.handler.OnLeftPlayer = [&](const Zandrel::ZandrelPlayer::Ptr& p) { left += p->playerId() == 2; };
  // 90 frames are 1.5 s, in which the race gets going before the drop; the 60 after the drop give
  // the others a second to hear of it.
  for (int i = 0; i < 90; ++i) engine::Loop::Frame(1.0f / 60.0f), host->Advance(engine::Time::unscaledTimeAsDouble());
  host->MemberDropped("acc-B", engine::Time::unscaledTimeAsDouble());
  for (int i = 0; i < 60; ++i) engine::Loop::Frame(1.0f / 60.0f), host->Advance(engine::Time::unscaledTimeAsDouble());
  EXPECT_EQ(left, 1);
  EXPECT_TRUE(a.handler->MemberById(2)->Left);
  // A's bad frames are dropped by the host and the session goes on.
  host->OnBytes("acc-A", Velmo::BinaryFrame::WriteSessionFrame(5, Bytes{2, 0, 0, 0, 0}), 0);
  // The three frames fail in different ways: a wrong session hash, an outer frame cut after one
  // byte, and a sender who is no member.
  host->OnBytes("acc-A", Bytes{10, 1}, 0);
  host->OnBytes("stranger", Velmo::BinaryFrame::WriteSessionFrame(host->IdHash(), Bytes{2, 0, 0, 0, 0}), 0);
  EXPECT_EQ(host->DroppedFrames(), 3u);
  EXPECT_FALSE(host->Closed());
  // Alone, A takes place 1 but never a second place: no "Finish" report.
  a.relay.gameSession->Finish(a.handler->Time());
  for (int i = 0; i < 90; ++i) engine::Loop::Frame(1.0f / 60.0f), host->Advance(engine::Time::unscaledTimeAsDouble());
  EXPECT_EQ(a.relay.gameSession->me()->finishOrder, 1);
  EXPECT_EQ(a.finishReports, 0);
  EXPECT_FALSE(host->Closed());
  // Giving up ends A's part: the session finishes and closes.
  a.handler->Giveup();
  // B has already left, so A's giving up leaves no one in the race and the host can close.
  for (int i = 0; i < 90; ++i) engine::Loop::Frame(1.0f / 60.0f), host->Advance(engine::Time::unscaledTimeAsDouble());
  EXPECT_TRUE(host->Closed());
  EXPECT_TRUE(a.handler->IsFinishedGame());
  EXPECT_TRUE(a.handler->MemberById(1)->Giveup);
}

}  // namespace

namespace {

// A late turn of the host's timer, or its clock moved far ahead, sends one time tick carrying the
// new time rather than one per period missed.
TEST(RaceSessionHostClock, MissedTicksCollapseIntoOne) {
  auto a = MemberJson(1, 1, "acc-A", "A");
  auto bot = MemberJson(2, 2, "", "B", 2);
  int sent = 0;
  RaceSessionHost host("race-clock", nlohmann::json{{"Name", "MainMatch"}, {"Teams", 2}}, {a, bot},
                       RaceSessionSettings{}, [&](const std::string& account, std::vector<uint8_t>) {
                         // The bot has no account to send to, so counting acc-A alone gives the
                         // host's full output.
                         if (account == "acc-A") ++sent;
                       });
  host.Start(0.0);
  host.Advance(0.0);
  // Start and the first Advance send the opening messages; later counts are taken from here.
  const int setUp = sent;
  // The tiny addition puts each call just past its tick, so rounding in the sums cannot make one
  // come early.
  for (double t : {0.1, 0.2, 0.3}) host.Advance(t + 1e-6);  // one tick each, on time
  EXPECT_EQ(sent, setUp + 3);
  host.Advance(295.0);
  // From 0.3 to 295 s about 2947 periods of 0.1 s went by, yet a single tick goes out.
  EXPECT_EQ(sent, setUp + 4);
  EXPECT_FLOAT_EQ(host.SessionTime(295.0), 295.0f);
  // The next tick is due one period after the jump, so the schedule goes on from the new time and
  // owes nothing.
  host.Advance(295.1 + 1e-6);
  EXPECT_EQ(sent, setUp + 5);
}

}  // namespace
