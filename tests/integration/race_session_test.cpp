// Two game clients and the local backend on loopback: real message connections carry the race
// session's frames to the backend's race-session service and back. Both clients must agree on
// the places, the win and lose counts and the trophies, each reports "Finish" once, car samples
// flow both ways at about 7 a second, and each client's session clock keeps within its bounds
// of the server's, also with delayed and jittered delivery. Frames are paced in real time
// because the server's session clock is.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "backend/binary_frame.h"
#include "core/game_connection.h"
#include "core/util.h"
#include "engine/engine.h"
#include "network/game_session_relay.h"
#include "network/online_game_session_handler.h"
#include "server/race_session_service.h"
#include "server/server.h"
#include "test_support.h"

namespace {

using Velmo::Core::GameConnection;

// One client's whole state. The callbacks set up in Connect capture a reference to it, so it must
// keep its address; the fixture therefore holds each one through a unique_ptr, and growing the
// vector moves only the pointers.
struct NetClient {
  std::string account;
  // Seconds on this client's own session clock. Only Race reads it, so the tests that pump frames
  // without Race never report a finish, whatever the value.
  float finishAt = 0;
  std::unique_ptr<GameConnection> connection;
  Velmo::BinaryFrameChannel channel;
  Zandrel::GameSessionRelay relay;
  Velmo::Data::FlexData::Ptr profile = Velmo::Data::FlexData::New();
  // The starting balance is chosen so that both outcomes show: a win takes 3 to 13, and a loss of
  // 5 stops at 0 instead of reaching -2.
  double trophy = 3;
  OnlineGameSessionHandler* handler = nullptr;
  bool connected = false;
  bool reported = false;
  int finishReports = 0;
  int opponentSamples = 0;
  int results = 0;
};

// The player id doubles as the team id, so two members with different ids are opponents. Type 1 is
// the default; the one member given type 2 is the "bot" account, for which no client connects.
nlohmann::json Member(int32_t id, const std::string& account, const std::string& nickname, int type = 1) {
  return {{"Nickname", nickname},
          {"Avatar", ""},
          {"PlayerId", id},
          {"TeamId", id},
          {"AccountId", account},
          {"Type", type},
          {"Left", false},
          {"Giveup", false},
          {"FlexData", {{"matchType", "Leauge"}, {"seed", 5}, {"carData", "{}"}, {"carPower", 30}}}};
}

class RaceSessionLoopbackTest : public testing_support::EngineTest {
 protected:
  static constexpr const char* kService = "Game";
  static constexpr const char* kSessionId = "loop-race-1";

  void SetUp() override {
    EngineTest::SetUp();
    Velmo::Core::Util::Init();
    korvask::server::ServerOptions o;
    o.keepAliveTime = 0.2;
    o.udp = false;
    server = std::make_unique<korvask::server::Server>(o);
    service = std::make_shared<korvask::server::RaceSessionService>(serviceOptions);
    server->AddService(kService, service);
    // One object plays both roles: it is the service that clients name when they connect, and a
    // module of the same server.
    server->AddModule(service);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }

  void TearDown() override {
    // Only the connections go here, before the server stops. The NetClient objects, with the
    // relays and channels handed to the handlers, last until the fixture is destroyed, after
    // EngineTest::TearDown.
    for (auto& c : clients) c->connection.reset();
    server->Stop();
    EngineTest::TearDown();
  }

  // Clients must be connected one at a time, because the account is bound to whichever server
  // session is new since the last call. The returned reference stays valid when further clients
  // are added.
  NetClient& Connect(const std::string& account, float finishAt, const std::vector<nlohmann::json>& members) {
    clients.push_back(std::make_unique<NetClient>());
    NetClient& c = *clients.back();
    c.account = account;
    c.finishAt = finishAt;
    GameConnection::Options options;
    options.senderIdleTime = 0.5;
    c.connection = std::make_unique<GameConnection>(options);
    c.connection->OnConnectedToServer.Subscribe([&c] { c.connected = true; });
    c.connection->OnRecievedBytes.Subscribe([&c](const std::vector<uint8_t>& bytes) {
      // The first byte picks the frames meant for the channel; others are ignored. The empty check
      // has to come first, as there is no bytes[0] to read otherwise.
      if (!bytes.empty() && bytes[0] == 10) c.channel.Receive(bytes);
    });
    c.channel.send = [&c](std::vector<uint8_t> bytes, bool compress, bool addToFlush) {
      // The text is copied out before the bytes are moved into Send. Finish messages are counted
      // here, on the way out, so a repeated report would show even if the server ignored it.
      const std::string text(bytes.begin(), bytes.end());
      if (text.find("\"Type\":\"Finish\"") != std::string::npos) ++c.finishReports;
      c.connection->Send(std::move(bytes), compress, addToFlush);
    };
    // The count from before the connect lets the wait below see both ends: the client's callback
    // has run and the server lists one more session. Without the second part the binding loop
    // could find nothing to bind.
    const size_t before = server->Sessions().size();
    c.connection->Connect("127.0.0.1", server->Port(), kService);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return c.connected && server->Sessions().size() > before; }, 10.0));
    // insert().second is true only for an id not met before. With A's session already in the set,
    // the second call skips it and binds just the new one to B's account.
    for (const auto& s : server->Sessions())
      if (bound.insert(s->Id()).second) service->BindAccount(s, account);
    // What the backend client does on a successful match.
    c.channel.IsOnline = true;
    c.channel.AccountId = account;
    c.channel.NameSession(kSessionId, {{"Name", "MainMatch"}});
    std::vector<SessionMember::Ptr> parsed;
    for (const auto& m : members) parsed.push_back(SessionMember::Parse(m, account));
    // This has to precede the use of gameSession below, where the opponents' streams are
    // subscribed.
    c.relay.OnMatchSucceeded(kSessionId, parsed);
    c.relay.account.ProfileFlexData = [&c] { return c.profile; };
    // The resource name and the default are ignored: whatever resource the relay asks for, it
    // reads and writes the one trophy number.
    c.relay.account.GetResource = [&c](const std::string&, double) { return c.trophy; };
    c.relay.account.SetResource = [&c](const std::string&, double v) { c.trophy = v; };
    c.relay.account.EarnResource = [&c](const std::string&, double v) { c.trophy += v; };
    c.relay.handler.OnFinishedGameResult = [&c](const Zandrel::SessionResult&) { ++c.results; };
    for (const auto& other : c.relay.gameSession->otherPlayers())
      other->inputStream.updated.Subscribe([&c] { ++c.opponentSamples; });
    // The race scene opens with its session component.
    c.handler = engine::Object::Create("Race " + account)->AddComponent<OnlineGameSessionHandler>();
    c.handler->SetChannel(c.channel);
    c.handler->SetRelay(c.relay);
    return c;
  }

  // Frames paced at 60 a second until both clients heard the end of the session.
  void Race(double delay, double jitter) {
    using clock = std::chrono::steady_clock;
    const auto frame = std::chrono::microseconds(16667);
    auto next = clock::now();
    auto last = next;
    const auto cap = next + std::chrono::seconds(30);
    while (clock::now() < cap) {
      // The deadline advances from the previous deadline, not from the current time, so a late
      // frame is followed by shorter sleeps and the average stays at 60 a second.
      next += frame;
      std::this_thread::sleep_until(next);
      const auto t = clock::now();
      // The step is the measured time, held between 1 ms and 100 ms: a stall of 250 ms advances
      // the frame by 0.1 s, and a catch-up frame still moves time forward.
      const float dt = std::clamp(std::chrono::duration<float>(t - last).count(), 0.001f, 0.1f);
      last = t;
      engine::Loop::Frame(dt);
      bool done = true;
      for (auto& c : clients) {
        auto& race = *c->relay.gameSession;
        race.outputStream.isReady = true;
        // The car drives at 20 units a second along z, so at 1.5 s it stands at z = 30.
        race.outputStream.position = engine::Vector3(0, 0, c->handler->Time() * 20.0f);
        // The finish goes out on the first frame at or past finishAt, with the time actually
        // reached, so it can lie slightly above 1.6 or 2.2. The flag keeps later frames from
        // reporting again.
        if (!c->reported && c->handler->Time() >= c->finishAt) {
          c->reported = true;
          race.Finish(c->handler->Time());
        }
        // The relay sends after the stream holds this frame's position and before the flush check,
        // so a flush due now can take the sample along.
        c->relay.AfterFrame(true);
        c->connection->FlushIfDue(dt);
        // This must stand before the `continue` below: once the server's session has closed the
        // clock checks are skipped, but the end of the race still has to be noticed.
        done = done && c->handler->IsFinishedGame() && c->results == 1;

        // The client's clock is copied before the server is inspected, so the server's time can
        // only be the later of the two. The 1e-3 below leaves room for float rounding.
        const SessionClock clockNow = c->handler->clock();
        const auto server = service->Inspect(kSessionId);
        if (!server || !server->started || server->closed || clockNow.RowServerTime < 1.0f) continue;
        // Never ahead of what the server sent, never more than the 2 s jump threshold behind it.
        EXPECT_LE(clockNow.IntepolateGameTime, clockNow.RowServerTime);
        EXPECT_LE(clockNow.RowServerTime, server->sessionTime + 1e-3f);
        EXPECT_LE(clockNow.RowServerTime - clockNow.IntepolateGameTime, 2.0f + clockNow.updateInterval);
        EXPECT_GE(clockNow.speedMul, 0.7f);
        EXPECT_LE(clockNow.speedMul, 1.2f);
        lags.push_back(server->sessionTime - clockNow.IntepolateGameTime);
        maxLatency = std::max(maxLatency, clockNow.NetworkLatency);
      }
      if (done) break;
    }
    ASSERT_TRUE(clock::now() < cap) << "the race did not end in time";
    // Settled, the clock keeps about the delivery delay plus its aimed offset behind the server.
    ASSERT_FALSE(lags.empty());
    // The median is found without a full sort, and a few large lags from the unsettled start do
    // not move it.
    std::nth_element(lags.begin(), lags.begin() + lags.size() / 2, lags.end());
    // With a delay of 0.1, jitter of 0.12 and latency under 0.2 the limit is 0.1 + 0.12 + 0.2 +
    // 0.3 = 0.72 s; with no delay it is 0.5 s.
    EXPECT_LE(lags[lags.size() / 2], delay + jitter + std::max(0.2f, maxLatency) + 0.3);
  }

  void RunRace(double delay, double jitter) {
    service->SetDelivery(delay, jitter);
    const std::vector<nlohmann::json> members = {Member(1, "acc-A", "A"), Member(2, "acc-B", "B")};
    // A finishes 0.6 s before B, well over the 0.12 s jitter used, which keeps the expected places
    // fixed.
    NetClient& a = Connect("acc-A", 1.6f, members);
    NetClient& b = Connect("acc-B", 2.2f, members);
    // The session is hosted only after both clients are connected, bound to their accounts and
    // listening.
    service->Host(kSessionId, {{"Name", "MainMatch"}, {"Teams", 2}, {"TeamMembers", 1}}, members);
    Race(delay, jitter);
    for (NetClient* c : {&a, &b}) {
      SCOPED_TRACE(c->account);
      EXPECT_EQ(c->relay.gameSession->GetPlayerById(1)->finishOrder, 1);
      EXPECT_EQ(c->relay.gameSession->GetPlayerById(2)->finishOrder, 2);
      EXPECT_EQ(c->finishReports, 1);
      EXPECT_EQ(c->results, 1);
      // One sample leaves every eighth frame: about 7 a second at 60 frames a second.
      const NetClient& other = c == &a ? b : a;
      // The opponent's finish time is read from the opponent's own record, less half a second for
      // the start. For B finishing at 2.2 this gives 1.7, so A must have seen more than 3.4 and
      // fewer than 31.45 samples.
      const float seconds = other.relay.gameSession->GetPlayerById(c == &a ? 2 : 1)->finishTime - 0.5f;
      EXPECT_GT(c->opponentSamples, seconds * 2.0f) << "samples from the opponent";
      EXPECT_LT(c->opponentSamples, (seconds + 2.0f) * 8.5f);
    }
    // Exact equality is intended: both records must hold the same number, not two close
    // measurements.
    EXPECT_EQ(a.relay.gameSession->GetPlayerById(1)->finishTime, b.relay.gameSession->GetPlayerById(1)->finishTime);
    EXPECT_EQ(a.relay.gameSession->GetPlayerById(2)->finishTime, b.relay.gameSession->GetPlayerById(2)->finishTime);
    EXPECT_EQ(a.profile->Item("win")->asInt(), 1);
    EXPECT_EQ(b.profile->Item("lose")->asInt(), 1);
    EXPECT_EQ(a.trophy, 13);
    EXPECT_EQ(b.trophy, 0);
    const auto server = service->Inspect(kSessionId);
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->closed);
    EXPECT_EQ(server->droppedFrames, 0u) << "last: " << server->lastError;
    EXPECT_EQ(server->finishResult["MembersInfo"].size(), 2u);
    // Every call the server relayed ran on both clients: the opponent's samples, and one finish each.
    EXPECT_EQ(static_cast<size_t>(a.opponentSamples + b.opponentSamples), server->relayedCalls - 2);
  }

  // Read once, when SetUp builds the service; a derived fixture has to change it before calling
  // the base SetUp.
  korvask::server::RaceSessionService::Options serviceOptions;
  std::unique_ptr<korvask::server::Server> server;
  std::shared_ptr<korvask::server::RaceSessionService> service;
  std::vector<std::unique_ptr<NetClient>> clients;
  // Ids of the server sessions that already have an account, kept across calls of Connect.
  std::set<std::string> bound;
  // Samples from both clients go into one list, so the median in Race covers the two together.
  std::vector<float> lags;
  float maxLatency = 0;
};

TEST_F(RaceSessionLoopbackTest, TwoClientsRaceAndAgree) { RunRace(0.0, 0.0); }

TEST_F(RaceSessionLoopbackTest, AMemberWhoseConnectionEndsIsReportedAsLeft) {
  const std::vector<nlohmann::json> members = {Member(1, "acc-A", "A"), Member(2, "acc-B", "B")};
  NetClient& a = Connect("acc-A", 100.0f, members);
  NetClient& b = Connect("acc-B", 100.0f, members);
  int left = 0;
  // The comparison adds 1 only for player 2, so the later wait for exactly 1 would also fail on a
  // doubled report.
  a.relay.handler.OnLeftPlayer = [&](const Zandrel::ZandrelPlayer::Ptr& p) { left += p->playerId() == 2; };
  service->Host(kSessionId, {{"Name", "MainMatch"}}, members);
  ASSERT_TRUE(
      testing_support::PumpUntil([&] { return a.handler->Members.size() == 2 && a.handler->Time() > 0.5f; }, 10.0));
  // Frames of a client that is no member, or of another session, are not routed.
  const size_t dropped = service->DroppedFrames();
  b.connection->Send(Velmo::BinaryFrame::WriteSessionFrame(1234, std::vector<uint8_t>{2, 0, 0, 0, 0}), false, false);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return service->DroppedFrames() > dropped; }, 10.0));
  b.connection->Disconnect(false);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return left == 1; }, 10.0));
  EXPECT_TRUE(a.handler->MemberById(2)->Left);
  // A is still connected, so one departure must not end the session.
  EXPECT_FALSE(service->Inspect(kSessionId)->closed);
}

TEST_F(RaceSessionLoopbackTest, TwoClientsAgreeWithDelayedAndJitteredDelivery) { RunRace(0.1, 0.12); }

class FinishedRaceSessionTest : public RaceSessionLoopbackTest {
 protected:
  void SetUp() override {
    serviceOptions.finishedGrace = 1.0;
    RaceSessionLoopbackTest::SetUp();
  }
};

TEST_F(FinishedRaceSessionTest, AClosedSessionIsRemovedOnceDeliveredAndItsGraceIsOver) {
  // The second member is never connected, which leaves A as the only one whose departure matters.
  const std::vector<nlohmann::json> members = {Member(1, "acc-A", "A"), Member(2, "bot", "Bot", 2)};
  NetClient& a = Connect("acc-A", 100.0f, members);
  service->Host(kSessionId, {{"Name", "MainMatch"}}, members);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return a.handler->Time() > 0.5f; }, 10.0));
  // A frame the session cannot read still counts once the session is gone.
  const size_t before = service->DroppedFrames();
  // The hash is the hosted session's own, unlike the 1234 used in the test above, so the frame
  // reaches the session and is dropped there for its content.
  a.connection->Send(Velmo::BinaryFrame::WriteSessionFrame(Velmo::Core::Util::CalculateHash(kSessionId),
                                                           std::vector<uint8_t>{0xEE}),
                     false, false);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return service->DroppedFrames() > before; }, 10.0));
  const size_t dropped = service->DroppedFrames();
  // The only human leaves: the session closes and keeps its result for the grace time.
  a.connection->Disconnect(false);
  std::optional<korvask::server::RaceSessionService::Snapshot> closed;
  // The assignment inside the condition keeps the snapshot that first showed the session closed;
  // its result is checked afterwards without asking the service again.
  ASSERT_TRUE(testing_support::PumpUntil([&] { return (closed = service->Inspect(kSessionId)) && closed->closed; }, 10.0));
  const auto closedAt = std::chrono::steady_clock::now();
  EXPECT_EQ(closed->finishResult["SessionId"], kSessionId);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !service->Inspect(kSessionId); }, 10.0));
  // closedAt is taken when the poll notices the closing, somewhat after it happened, so the
  // measured wait can be shorter than the 1 s grace. Half a second allows for that and still rules
  // out immediate removal.
  EXPECT_GE(std::chrono::steady_clock::now() - closedAt, std::chrono::milliseconds(500));
  EXPECT_GE(service->DroppedFrames(), dropped);
}

}  // namespace
