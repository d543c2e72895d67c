// Two game clients matched by the local backend on loopback and racing in one session. Client A
// is the game's own backend client (VelmoServer, its session frames through its message
// connection, the facade's relay with the player's profile and resources); client B speaks the
// same JSON requests and session frames over a message connection of its own, since the backend
// client is one per process. Frames are paced in real time, like the server's session clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_resource.h"
#include "core/game_connection.h"
#include "core/util.h"
#include "engine/engine.h"
#include "network/game_session_relay.h"
#include "network/online_game_session_handler.h"
#include "raw_race_client.h"
#include "server/local_backend.h"
#include "../backend/local_backend_test.h"
#include "test_support.h"

using backend::VelmoConfig;
using backend::VelmoServer;

namespace {

using nlohmann::json;

class RaceBackendTest : public testing_support::LocalBackendTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Application::version = "1.5";
    StartBackend([&](korvask::server::LocalBackendOptions& o) { o.backend.botWait = std::chrono::seconds(30); });
    if (HasFatalFailure()) return;
    Velmo::Core::Util::Init();
    VelmoServer::Instance();
  }
  void TearDown() override {
    engine::Runtime::Reset();
    b.connection.reset();
    backend->Stop();
    VelmoConfig::ClearBackendOverride();
    engine::Application::version = "1.0.0";
    EngineTest::TearDown();
  }

  void MatchBoth() {
    // A: the game's client logs in and asks for a match through the facade's relay.
    VelmoServer::Connect();
    ASSERT_TRUE(testing_support::PumpUntil([] { return VelmoServer::IsOnline(); }, 10.0));
    ASSERT_NO_FATAL_FAILURE(b.LogIn(backend->Port()));

    auto& relayA = Zandrel::GameSessionRelay::Current();
    bool matchedA = false;
    relayA.handler.OnMatched = [&](const std::shared_ptr<Zandrel::GameSession>&) { matchedA = true; };
    relayA.Match(100, 40, json{{"name", "car1"}},
                 [](const VelmoServer::MatchResult& r) { ADD_FAILURE() << "match failed: " << r.Error; });
    const std::string matchB = b.AskMatch(json{{"name", "car2"}});
    ASSERT_TRUE(testing_support::PumpUntil([&] { return matchedA; }, 10.0));
    ASSERT_NO_FATAL_FAILURE(b.Matched(matchB));
    sessionId = b.results[matchB]["GameSession"]["Id"];
    ASSERT_EQ(relayA.gameSession->id, sessionId);
  }

  void Race(double delay, double jitter) {
    auto& relayA = Zandrel::GameSessionRelay::Current();
    struct Side {
      Zandrel::GameSessionRelay* relay;
      OnlineGameSessionHandler* handler;
      float finishAt;
      bool reported = false;
      int results = 0;
      int samples = 0;
    };
    // The race scenes open with their session components.
    auto* handlerA = engine::Object::Create("Race A")->AddComponent<OnlineGameSessionHandler>();
    auto* handlerB = engine::Object::Create("Race B")->AddComponent<OnlineGameSessionHandler>();
    handlerB->SetChannel(b.channel);
    handlerB->SetRelay(b.relay);
    std::vector<Side> sides = {{&relayA, handlerA, 1.6f}, {&b.relay, handlerB, 2.2f}};
    for (auto& s : sides) {
      s.relay->handler.OnFinishedGameResult = [&s](const Zandrel::SessionResult&) { ++s.results; };
      for (const auto& other : s.relay->gameSession->otherPlayers())
        other->inputStream.updated.Subscribe([&s] { ++s.samples; });
    }
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    auto last = next;
    const auto cap = next + std::chrono::seconds(30);
    std::vector<float> lags;
    float maxLatency = 0;
    bool done = false;
    while (!done && clock::now() < cap) {
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
      const auto t = clock::now();
      const float dt = std::clamp(std::chrono::duration<float>(t - last).count(), 0.001f, 0.1f);
      last = t;
      engine::Loop::Frame(dt);
      done = true;
      for (auto& s : sides) {
        auto& race = *s.relay->gameSession;
        race.outputStream.isReady = true;
        race.outputStream.position = engine::Vector3(0, 0, s.handler->Time() * 20.0f);
        if (!s.reported && s.handler->Time() >= s.finishAt) {
          s.reported = true;
          race.Finish(s.handler->Time());
        }
        s.relay->AfterFrame(true);  // the facade's after-frame send
        done = done && s.handler->IsFinishedGame() && s.results == 1;
        const SessionClock c = s.handler->clock();
        const auto server = backend->service().RaceSessions().Inspect(sessionId);
        if (!server || !server->started || server->closed || c.RowServerTime < 1.0f) continue;
        EXPECT_LE(c.IntepolateGameTime, c.RowServerTime);
        EXPECT_LE(c.RowServerTime, server->sessionTime + 1e-3f);
        EXPECT_LE(c.RowServerTime - c.IntepolateGameTime, 2.0f + c.updateInterval);
        lags.push_back(server->sessionTime - c.IntepolateGameTime);
        maxLatency = std::max(maxLatency, c.NetworkLatency);
      }
      b.connection->FlushIfDue(dt);
    }
    ASSERT_TRUE(done) << "the race did not end in time";
    std::nth_element(lags.begin(), lags.begin() + lags.size() / 2, lags.end());
    EXPECT_LE(lags[lags.size() / 2], delay + jitter + std::max(0.2f, maxLatency) + 0.3);

    for (auto& s : sides) {
      auto& race = *s.relay->gameSession;
      EXPECT_EQ(race.me()->finishOrder, &s == &sides[0] ? 1 : 2);
      EXPECT_EQ(race.otherPlayers()[0]->finishOrder, &s == &sides[0] ? 2 : 1);
      EXPECT_EQ(s.results, 1);
      const float seconds = race.otherPlayers()[0]->finishTime - 0.5f;
      EXPECT_GT(s.samples, seconds * 2.0f);
      EXPECT_LT(s.samples, (seconds + 2.0f) * 8.5f);
    }
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(relayA.gameSession->players[i]->finishTime, b.relay.gameSession->players[i]->finishTime);
    // A won: "win" in its profile and the session's trophies; B lost: "lose", 3 - 5 kept at 0.
    EXPECT_EQ(VelmoServer::ProfileFlexData()->Item("win")->asInt(), 1);
    EXPECT_EQ(VelmoServer::Resource::Get("Trophy"), 10.0f);
    EXPECT_EQ(b.profile->Item("lose")->asInt(), 1);
    EXPECT_EQ(b.trophy, 0);
    const auto server = backend->service().RaceSessions().Inspect(sessionId);
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->closed);
    EXPECT_EQ(server->droppedFrames, 0u) << server->lastError;
    // Each client reported "Finish" once: the server's result carries both teams' scores.
    EXPECT_EQ(server->finishResult["TeamsInfo"].size(), 2u);
    // Every call the server relayed ran on both clients: the opponent's samples, and one finish each.
    EXPECT_EQ(static_cast<size_t>(sides[0].samples + sides[1].samples), server->relayedCalls - 2);
    EXPECT_FALSE(VelmoServer::HasGameSession());
  }

  testing_support::RawRaceClient b;
  std::string sessionId;
};

TEST_F(RaceBackendTest, MatchedClientsRaceAndAgree) {
  MatchBoth();
  Race(0, 0);
}

TEST_F(RaceBackendTest, MatchedClientsAgreeWithDelayedAndJitteredDelivery) {
  backend->service().RaceSessions().SetDelivery(0.1, 0.12);
  MatchBoth();
  Race(0.1, 0.12);
}

}  // namespace
