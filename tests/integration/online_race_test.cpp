// The online race between the game client (the facade, its backend client and the race scene
// with the online mode) and a second client speaking the protocol itself, both matched and
// relayed by the local backend on loopback. Frames follow the wall clock, like the server's
// session clock; the track is a short loop so a lap takes seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "app/online_race_links.h"
#include "campaign/daily_car_mission_manager.h"
#include "campaign/progression_links.h"
#include "core/util.h"
#include "core/util_old.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/sprite.h"
#include "frontend/result_page.h"
#include "frontend/result_pages.h"
#include "garage/car_customize.h"
#include "garage/car_property.h"
#include "garage/race_link.h"
#include "network/game_network.h"
#include "network/online_game_session_handler.h"
#include "race/hud_page.h"
#include "race/in_game_chat_menu.h"
#include "race/level_object.h"
#include "race/network_car.h"
#include "race/online_game_manager.h"
#include "race/online_scene.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "raw_race_client.h"
#include "server/local_backend.h"
#include "server/race_session_service.h"
#include "../backend/local_backend_test.h"
#include "test_support.h"
#include "ui/custom_text_mesh.h"
#include "ui/notif_manager.h"
#include "ui/page.h"
#include "vehicle/car.h"
#include "vehicle/car_factory.h"
#include "vehicle/input_manager.h"
#include "vehicle/path_curve.h"

namespace {

using nlohmann::json;
using race::OnlineGameManager;
using race::UniversalGameMnager;

// Two 60 m straights joined by half circles of radius 30 m: about 310 m a lap.
vehicle::TrackLayout Loop() {
  vehicle::TrackLayout layout;
  layout.name = "loop";
  layout.loop = true;
  for (int i = 0; i <= 6; ++i) layout.nodes.push_back({0.0f, 10.0f, 10.0f * i});
  for (int i = 1; i < 18; ++i) {
    const float a = 3.14159265f * i / 18;
    layout.nodes.push_back({30.0f - 30.0f * std::cos(a), 10.0f, 60.0f + 30.0f * std::sin(a)});
  }
  for (int i = 6; i >= 0; --i) layout.nodes.push_back({60.0f, 10.0f, 10.0f * i});
  for (int i = 1; i < 18; ++i) {
    const float a = 3.14159265f * i / 18;
    layout.nodes.push_back({30.0f + 30.0f * std::cos(a), 10.0f, -30.0f * std::sin(a)});
  }
  layout.nodes.push_back(layout.nodes.front());
  for (int k = 0; k < 10; ++k) layout.checkpoints.push_back(30.0f * k + 15.0f);
  layout.startProgress = 20.0f;
  return layout;
}

// Progress gained from `from` to `to` along a loop of `length`, the lap line crossed forwards.
float Gain(float from, float to, float length) {
  float d = to - from;
  if (d < -length / 2) d += length;
  if (d > length / 2) d -= length;
  return d;
}

class OnlineRaceTest : public testing_support::LocalBackendTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Application::version = "1.5";
    StartBackend(
        [&](korvask::server::LocalBackendOptions& o) { o.backend.botWait = std::chrono::milliseconds(botWaitMs); });
    if (HasFatalFailure()) return;
    backend::VelmoServer::ConnectionOptions().resumeWindow = 1.0;
    backend::VelmoServer::ConnectionOptions().link.keepAliveTime = 0.1;
    backend::VelmoServer::ConnectionOptions().link.linkDisconnectTime = 0.6;
    backend::VelmoServer::ConnectionOptions().link.resumeRetryDelay = 0.2;
    Velmo::Core::Util::Init();
    backend::VelmoServer::Instance();
    Zandrel::GameNetwork::Connect();
    ASSERT_TRUE(testing_support::PumpUntil(
        [] { return Zandrel::GameNetwork::GetStatus() == Zandrel::GameNetoworkStatus::Connected; }, 10));
    engine::Object::Create("Util_old")->AddComponent<Velmo::Core::Util_old>();
    engine::Object::Create("Input")->AddComponent<vehicle::InputManager>();
    engine::SceneManager::Register("Login", [] { engine::Object::Create("LoginPage"); });
    auto& hooks = race::RaceHooks::Get();
    hooks.showResult = [this](const race::RaceResult& r) { results.push_back(r); };
    hooks.setLoginReason = [this](Zandrel::DisconnectReason r) { reasons.push_back(r); };
  }
  void TearDown() override {
    engine::Runtime::Reset();
    b.connection.reset();
    if (backend) backend->Stop();
    backend::VelmoConfig::ClearBackendOverride();
    engine::Application::version = "1.0.0";
    EngineTest::TearDown();
  }

  // A matched with B (B set to race) or, without B, with the server's bot.
  void Match(bool withB) {
    Zandrel::GameNetwork::SetEventHandler(&matchHandler);
    if (withB) b.LogIn(backend->Port());
    Zandrel::GameNetwork::Match(100, 40, json{{"name", "simorgh"}}, [](const auto&) { ADD_FAILURE() << "no match"; },
                                Zandrel::MatchType::Leauge);
    std::string ask;
    if (withB) ask = b.AskMatch(json{{"name", "pejvak"}});
    ASSERT_TRUE(testing_support::PumpUntil([&] { return matchHandler.session != nullptr; }, 15.0));
    if (withB) {
      ASSERT_NO_FATAL_FAILURE(b.Matched(ask));
    }
  }

  // The race scene: a director over the loop with the online mode, its chat and badges.
  void LoadRace() {
    race::OnlineGameManager::myCarData() = {{"name", "simorgh"}};
    race::GameProperty gp;
    gp.type = race::GameProperty::GameType::onlineLeague;
    gp.targetLaps = 1;
    gp.aiDrivesPlayer = true;  // the player's car under the AI, as the autoplay drives it
    UniversalGameMnager::_gameProperty() = gp;
    auto* notifs = engine::Object::Create("NotifManager")->AddComponent<ui::NotifManager>();
    notifs->defaultNotif = engine::ObjectTemplate([] {
      engine::Object* n = engine::Object::Create("Notif");
      n->AddComponent<ui::Notif>();
      return n;
    });
    auto* hud = engine::Object::Create("HUD")->AddComponent<ui::Page>();
    engine::Object* clock = engine::Object::Create("TimeOfGame");
    clock->transform().SetParent(&hud->transform(), false);
    clock->AddComponent<race::HUDTimeOfGame>();
    engine::Object* root = engine::Object::Create("UniversalGameMnager");
    root->SetActive(false);
    director = root->AddComponent<UniversalGameMnager>();
    director->hud = hud;
    auto* level = engine::Object::Create("Level")->AddComponent<race::LevelObject>();
    level->layout = Loop();
    director->levels.emplace_back(level);
    race::BuildOnlineRace(*director, hud, engine::Object::Create("PosLap"),
                          json{{"emojis", {"a", "b", "c", "d"}}, {"texts", {"x", "yy", "zzz"}}});
    root->SetActive(true);
    engine::Loop::Frame(1.0f / 60);  // the director starts and hands the race to the mode
    mode = OnlineGameManager::p();
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(mode->isOnline && mode->session()) << LogText();
    if (b.relay.gameSession) {
      // B's race scene: its session component and its replay of A's car.
      auto* bObj = engine::Object::Create("Race B");
      handlerB = bObj->AddComponent<OnlineGameSessionHandler>();
      handlerB->SetChannel(b.channel);
      handlerB->SetRelay(b.relay);
      b.relay.handler.OnSessionMessage = [this](const Zandrel::ZandrelPlayer::Ptr& p, const std::string& m) {
        bMessages.push_back(std::to_string(p->playerId()) + ":" + m);
      };
      b.relay.handler.OnFinishedGameResult = [this](const Zandrel::SessionResult&) { ++bResults; };
      b.relay.handler.OnPlayerFinishedGame = [this](const Zandrel::ZandrelPlayer::Ptr& p) {
        if (p->playerId() != b.relay.gameSession->ownerPlayerId) aSeenFinishedByB = true;
      };
    }
  }

  // B's car on the track: standing at its grid slot until A's race runs, then 20 m/s along it.
  void DriveB(float dt) {
    if (!b.relay.gameSession || !handlerB) return;
    auto& race = *b.relay.gameSession;
    vehicle::PathCurve* way = UniversalGameMnager::GetMainCurve();
    if (!way) return;
    if (bStart < 0) bStart = way->PosToProgress(director->startPoses.at(race.ownerPlayerId).position);
    if (mode->isGameRunning && bGo < 0) bGo = handlerB->Time();
    const float driven = bGo < 0 ? 0.0f : kBSpeed * (handlerB->Time() - bGo);
    bProgress = engine::Mathf::Repeat(bStart + driven, way->lenght);
    auto& out = race.outputStream;
    out.isReady = bReady;
    out.position = way->ProgressToPos(bProgress);
    const engine::Vector3 dir = way->ProgressToDir(bProgress);
    out.rotation = std::atan2(dir.x, dir.z) * engine::Mathf::Rad2Deg;
    out.forwardVelocity = bGo < 0 ? 0.0f : kBSpeed;
    out.move = bGo < 0 ? 0.0f : 1.0f;
    b.relay.AfterFrame(true);
    b.connection->FlushIfDue(dt);
  }

  // Frames at the wall clock's pace until `pred` holds or `seconds` pass; `each` runs per frame.
  bool Run(const std::function<bool()>& pred, double seconds, const std::function<void()>& each = {}) {
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    auto last = next;
    const auto cap = next + std::chrono::duration<double>(seconds);
    while (!pred()) {
      if (clock::now() > cap) return false;
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
      const auto t = clock::now();
      const float dt = std::clamp(std::chrono::duration<float>(t - last).count(), 0.001f, 0.05f);
      last = t;
      engine::Loop::Frame(dt);
      DriveB(dt);
      if (each) each();
    }
    return true;
  }

  // The game's own hooks as the program installs them: garage cars, the result pages, the
  // online race's links and the daily missions, with a set for the player's car whose winning
  // streak stands at 1. The results still reach `results`.
  void InstallGameHooks() {
    garage::InstallRaceHooks();
    frontend::InstallResultPages();
    korvask::app::InstallOnlineRaceHooks();
    campaign::InstallProgressionHooks();
    auto& hooks = race::RaceHooks::Get();
    hooks.showResult = [this, open = hooks.showResult](const race::RaceResult& r) {
      results.push_back(r);
      open(r);
    };
    missions = campaign::DailyCarMissionManager::Instance();
    campaign::DailyCarMissionSet set;
    set.carCodeName = "simorgh";
    using T = campaign::DailyCarMissionType;
    for (T type : {T::playOnline, T::winOnline, T::winOnlineRepatedly, T::winCar}) {
      campaign::DailyCarMission m;
      m.type = type;
      m.total = 5;
      m.value = type == T::winOnlineRepatedly ? 1.0f : 0.0f;
      set.missions.push_back(m);
    }
    missions->dailyMissionSet = {set};
    missions->current = 0;
  }
  // The progress of the daily mission of that type; -1 without one.
  float Mission(campaign::DailyCarMissionType type) const {
    for (const auto& m : missions->dailyMissionSet.at(0).missions)
      if (m.type == type) return m.value;
    return -1.0f;
  }

  std::string LogText() const {
    std::string all;
    for (const auto& line : log->Lines()) all += line.text + "\n";
    return all;
  }

  static constexpr float kBSpeed = 20.0f;
  int botWaitMs = 30000;
  testing_support::RawRaceClient b;
  Zandrel::NetworkEventHandler matchHandler;
  UniversalGameMnager* director = nullptr;
  OnlineGameManager* mode = nullptr;
  OnlineGameSessionHandler* handlerB = nullptr;
  bool bReady = true;
  float bStart = -1, bGo = -1, bProgress = 0;
  int bResults = 0;
  bool aSeenFinishedByB = false;
  bool bFinished = false;
  std::vector<std::string> bMessages;
  std::vector<race::RaceResult> results;
  std::vector<Zandrel::DisconnectReason> reasons;
  campaign::DailyCarMissionManager* missions = nullptr;
};

// Two players race a lap: both replay the other, chat both ways, finish once each and agree on
// the places; B finishes once it has seen A's finish, so A wins. Run plain and with delayed and
// jittered delivery.
class TwoClients : public OnlineRaceTest, public testing::WithParamInterface<std::pair<double, double>> {};

TEST_P(TwoClients, RaceReplayChatAndAgreeOnThePlaces) {
  const auto [delay, jitter] = GetParam();
  backend->service().RaceSessions().SetDelivery(delay, jitter);
  ASSERT_NO_FATAL_FAILURE(Match(true));
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  auto& sessionA = *mode->session();
  auto& sessionB = *b.relay.gameSession;
  const auto aSeenByB = sessionB.GetPlayerById(sessionA.ownerPlayerId);
  ASSERT_TRUE(aSeenByB);
  // B's replay of A's car.
  const race::Placement bGrid = director->startPoses.at(sessionB.ownerPlayerId);
  vehicle::Car* replayOfA = vehicle::CarFactory::Create(vehicle::CarFactory::Load("pejvak").Item,
                                                        bGrid.position + engine::Vector3(0, 0, -30), bGrid.heading);
  replayOfA->ctrlType = vehicle::Car::CarCtrlType::craft;
  replayOfA->canMove = true;
  replayOfA->collidOtherCars = false;
  auto* replayB = replayOfA->gameObject().AddComponent<race::NetworkCar>();
  replayB->SetSession(handlerB);
  replayB->SetPlayer(aSeenByB);

  // Not started before B is ready; then the start comes on the session clock.
  bReady = false;
  ASSERT_TRUE(Run([&] { return handlerB->Time() > 1.5f && mode->waitBudget > 0; }, 15));
  ASSERT_FALSE(Run([&] { return mode->isGameRunning; }, 1.0));
  EXPECT_LT(mode->waitBudget, OnlineGameManager::kWaitSeconds);
  bReady = true;
  float readyAt = -1;
  ASSERT_TRUE(Run([&] { return mode->isGameRunning; }, 15, [&] {
    if (readyAt < 0 && sessionA.otherPlayers()[0]->inputStream.isReady) readyAt = mode->SessionTime();
  }));
  EXPECT_GE(mode->fixedStartTime, readyAt + 1.0f);
  EXPECT_GE(mode->startTime, mode->fixedStartTime);
  EXPECT_LE(mode->startTime, mode->fixedStartTime + 0.5f);

  race::NetworkCar* replayA = mode->networkCar.get();
  ASSERT_NE(replayA, nullptr);
  vehicle::PathCurve* way = UniversalGameMnager::GetMainCurve();
  float lastA = -1, worstBackwards = 0, worstGapA = 0, worstGapB = 0;
  int checked = 0;
  bool chatted = false, badSent = false;
  const float chatAt = mode->startTime + 2.0f;
  auto watch = [&] {
    // B finishes as soon as it has seen A's finish.
    if (aSeenFinishedByB && !bFinished) {
      bFinished = true;
      sessionB.Finish(handlerB->Time() - bGo);
    }
    if (!mode->isGameRunning) return;
    vehicle::Car* opp = mode->opponent.get();
    const float now = mode->SessionTime();
    // A's replay of B: behind the session clock by one second plus the delay, never backwards.
    if (replayA->readySeen() && now > mode->startTime + 3.0f) {
      EXPECT_LT(replayA->DisplayTime(), now - 1.0f);
      const float at = way->PosToProgress(opp->GetPosition());
      if (lastA >= 0) worstBackwards = std::min(worstBackwards, Gain(lastA, at, way->lenght));
      lastA = at;
      // Once the smoothed speed has caught up with the start (its lag is a second).
      if (now > mode->startTime + 6.0f) {
        worstGapA = std::max(worstGapA, std::fabs(Gain(bProgress, at, way->lenght)));
        worstGapB =
            std::max(worstGapB, engine::Vec3::Distance(replayOfA->GetPosition(), mode->currentCar->GetPosition()));
      }
      ++checked;
    }
    if (!chatted && now > chatAt) {
      chatted = true;
      race::InGameChatMenu::p()->SendEmoji("3");
      sessionB.SendMessage("t2");
    }
    if (!badSent && now > chatAt + 1.0f) {
      badSent = true;
      for (const char* bad : {"t3", "e9", "x1", "t-1", "e", "t1x"}) sessionB.SendMessage(bad);
      // A sample of an earlier time and one of a position that is not a number.
      handlerB->NetCall("NetGetCarStreamData", {sessionB.ownerPlayerId, 0.5f, true, engine::Vector3(0), 0.0f, 0.0f,
                                                0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
      handlerB->NetCall("NetGetCarStreamData", {sessionB.ownerPlayerId, now + 0.01f, true,
                                                engine::Vector3(std::nanf(""), 0, 0), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                0.0f, 0.0f});
    }
  };
  ASSERT_TRUE(Run([&] { return !mode->isGameRunning; }, 60, watch)) << "A did not finish its lap";
  ASSERT_TRUE(Run([&] { return !results.empty() && bResults == 1; }, 20, watch))
      << results.size() << " " << bResults << " " << mode->myRank << "\n" << LogText();

  EXPECT_GT(checked, 100);
  // A few centimetres are the curves' and the projection's rounding; a step back is 0.3 m a frame.
  EXPECT_GE(worstBackwards, -0.1f) << "the replayed opponent moved backwards along the track";
  EXPECT_LT(worstGapA, 15.0f) << "A's replay of B strays from B's place";
  // A's speed swings with the AI's driving, which the smoothed speed follows a second late.
  EXPECT_LT(worstGapB, 45.0f) << "B's replay of A strays from A's place";

  // Both balloons on A; both messages on B; the bad texts shown nowhere.
  auto* chat = race::InGameChatMenu::p();
  EXPECT_EQ(chat->droppedMessages(), 6u);
  ASSERT_TRUE(chat->chatBaloons[0]->emoji->sprite);
  EXPECT_EQ(chat->chatBaloons[0]->emoji->sprite->name, "Emoji/d");
  EXPECT_EQ(chat->chatBaloons[1]->txt->text, "zzz");
  const std::string a = std::to_string(sessionA.ownerPlayerId), bId = std::to_string(sessionB.ownerPlayerId);
  ASSERT_GE(bMessages.size(), 2u);
  EXPECT_TRUE(std::find(bMessages.begin(), bMessages.end(), a + ":e3") != bMessages.end());
  EXPECT_TRUE(std::find(bMessages.begin(), bMessages.end(), bId + ":t2") != bMessages.end());
  EXPECT_GE(replayA->refusedSamples(), 2u);

  // One finish each; the same places on both; the result page of a win.
  EXPECT_EQ(mode->finishesSent(), 1);
  EXPECT_EQ(mode->botFinishesSent(), 0);
  EXPECT_EQ(sessionA.me()->finishOrder, 1);
  EXPECT_EQ(sessionA.otherPlayers()[0]->finishOrder, 2);
  EXPECT_EQ(sessionB.me()->finishOrder, 2);
  EXPECT_EQ(aSeenByB->finishOrder, 1);
  EXPECT_EQ(aSeenByB->finishTime, sessionA.me()->finishTime);
  EXPECT_EQ(sessionA.otherPlayers()[0]->finishTime, sessionB.me()->finishTime);
  EXPECT_EQ(mode->myRank, 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].win);
  EXPECT_EQ(results[0].place, 1);
  EXPECT_EQ(results[0].mode, race::GameProperty::GameType::onlineLeague);
  const auto server = backend->service().RaceSessions().Inspect(sessionA.id);
  ASSERT_TRUE(server);
  EXPECT_EQ(server->droppedFrames, 0u) << server->lastError;
}

INSTANTIATE_TEST_SUITE_P(Delivery, TwoClients,
                         testing::Values(std::make_pair(0.0, 0.0), std::make_pair(0.1, 0.12)));

class BotRace : public OnlineRaceTest {
 protected:
  BotRace() { botWaitMs = 200; }
};

// Against the server's bot: no wait for a ready sample, the player finishes (the bot's car is
// the weakest the record allows), the bot's finish follows after its predicted remaining time,
// sent once.
TEST_F(BotRace, StartsAtOncePredictsTheBotsFinishAndSendsItOnce) {
  ASSERT_NO_FATAL_FAILURE(Match(false));
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  ASSERT_TRUE(mode->withBot);
  mode->opponent->currentCarStatus.topSpeed = 12.0f;  // a slow bot, so the player is first
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(Run([&] { return mode->isGameRunning; }, 10));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 3.5);
  EXPECT_GT(mode->waitBudget, OnlineGameManager::kWaitSeconds - 0.1f);  // counted down for one frame only

  ASSERT_TRUE(Run([&] { return !mode->isGameRunning; }, 60)) << "the lap was not done";
  auto& session = *mode->session();
  const auto me = session.me();
  const auto bot = session.otherPlayers()[0];
  ASSERT_EQ(mode->botFinishesSent(), 0) << "the bot finished first";
  const float distance = engine::Vec3::Distance(mode->currentCar->GetPosition(), mode->opponent->GetPosition());
  const float botSpeed = mode->opponent->speed;
  const float own = mode->OwnerPlayer()->time;
  EXPECT_FLOAT_EQ(mode->predictBotEndTime, OnlineGameManager::PredictBotEndTime(distance, botSpeed, own));
  EXPECT_GT(mode->predictBotEndTime, own);
  ASSERT_TRUE(Run([&] { return bot->isFinished; }, 30));
  EXPECT_FLOAT_EQ(bot->finishTime, mode->predictBotEndTime);
  EXPECT_EQ(bot->finishOrder, 2);
  ASSERT_TRUE(Run([&] { return !results.empty(); }, 15));
  Run([] { return false; }, 1.0);
  EXPECT_EQ(mode->finishesSent(), 1);
  EXPECT_EQ(mode->botFinishesSent(), 1);
  EXPECT_EQ(me->finishOrder, 1);
  EXPECT_FLOAT_EQ(me->finishTime, own);
  EXPECT_TRUE(results[0].win);
  EXPECT_EQ(engine::PlayerPrefs::GetString("LastOnlineGameMode"), "End");
}

// A bot faster than the player: its finish goes when it completes its laps, before the player's,
// once; the player's own finish predicts nothing more, and the race is lost in second place.
TEST_F(BotRace, ABotFinishingFirstIsSentAtItsLapsAndThePlayerLoses) {
  InstallGameHooks();
  ASSERT_NO_FATAL_FAILURE(Match(false));
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  ASSERT_TRUE(mode->withBot);
  ASSERT_TRUE(Run([&] { return mode->isGameRunning; }, 10));
  const auto bot = mode->session()->otherPlayers()[0];
  float botEnd = -1;
  // The player's car is held at the start until the bot has driven its lap.
  ASSERT_TRUE(Run([&] { return !mode->isGameRunning; }, 120, [&] {
    if (vehicle::Car* me = mode->currentCar.get()) me->canMove = mode->botFinishesSent() > 0;
    if (botEnd < 0 && mode->botFinishesSent() == 1) {
      botEnd = mode->SessionTime() - mode->startTime;
      EXPECT_TRUE(mode->isGameRunning) << "the bot's finish came after the player's";
      EXPECT_EQ(mode->finishesSent(), 0);
    }
  })) << "the lap was not done";
  ASSERT_GT(botEnd, 0.0f) << "the bot did not finish first";
  EXPECT_EQ(mode->predictBotEndTime, 0.0f);
  ASSERT_TRUE(Run([&] { return !results.empty(); }, 20)) << LogText();
  Run([] { return false; }, 1.0);
  EXPECT_EQ(mode->botFinishesSent(), 1);
  EXPECT_EQ(mode->finishesSent(), 1);
  EXPECT_TRUE(bot->isFinished);
  EXPECT_NEAR(bot->finishTime, botEnd, 0.1f);
  EXPECT_EQ(bot->finishOrder, 1);
  EXPECT_EQ(mode->session()->me()->finishOrder, 2);
  EXPECT_EQ(mode->myRank, 2);
  EXPECT_FALSE(results[0].win);
  EXPECT_EQ(results[0].place, 2);
  // A lost league race counts as played and ends the winning streak.
  using T = campaign::DailyCarMissionType;
  EXPECT_EQ(Mission(T::playOnline), 1.0f);
  EXPECT_EQ(Mission(T::winOnline), 0.0f);
  EXPECT_EQ(Mission(T::winOnlineRepatedly), 0.0f);
  EXPECT_EQ(Mission(T::winCar), 0.0f);
}

// The race's time limit on the session clock, which follows the server's: the server's clock
// is moved to 3 s before 300 s while the race runs (the player's car held at the start), the
// race ends there with the player's finish sent once with the time since GO, the bot's finish
// is predicted, and the won race reaches the daily missions. The bot's car took a look drawn
// from the session seed, and the result page shows both cars' pictures.
TEST_F(BotRace, TheRaceEndsAtThreeHundredSecondsOfSessionTime) {
  InstallGameHooks();
  ASSERT_NO_FATAL_FAILURE(Match(false));
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  ASSERT_TRUE(mode->withBot);
  const auto bot = mode->session()->otherPlayers()[0];
  const std::string botModel = bot->car().value("name", std::string());
  missions->dailyMissionSet[0].missions.back().param = botModel;

  // The bot's look: the same draws as another car of its model randomised with the seed.
  auto* botLook = mode->opponent->GetComponent<garage::CarProperty>();
  ASSERT_TRUE(botLook && botLook->carData);
  vehicle::Car* twin = race::RaceHooks::CreateCar(json{{"name", botModel}}, engine::Vector3(500, 0, 500), 0);
  ASSERT_NE(twin, nullptr);
  twin->GetComponent<garage::CarCustomize>()->Randomize(mode->session()->seed);
  EXPECT_EQ(botLook->carData->GetJson(), twin->GetComponent<garage::CarProperty>()->carData->GetJson());
  EXPECT_NE(botLook->carData->GetJson(), garage::CarData(bot->car()).GetJson()) << "no look drawn";

  ASSERT_TRUE(Run([&] { return mode->isGameRunning; }, 10));
  ASSERT_NE(mode->hudTimeGame.get(), nullptr);
  EXPECT_TRUE(mode->hudTimeGame->showing && mode->hudTimeGame->isOnline);
  mode->currentCar->canMove = false;
  // Moved from the server's own session time: the client's trails it by up to 2 s under load,
  // and a jump taken from the client's could land the client past the limit at once.
  const auto before = backend->service().RaceSessions().Inspect(mode->session()->id);
  ASSERT_TRUE(before && before->started);
  backend->service().RaceSessions().AdvanceClock(OnlineGameManager::kMaxSessionSeconds - 3.0f - before->sessionTime);
  ASSERT_TRUE(Run([&] { return !mode->isGameRunning; }, 20, [&] { mode->currentCar->canMove = false; }));
  EXPECT_GE(mode->SessionTime(), OnlineGameManager::kMaxSessionSeconds);
  EXPECT_LT(mode->SessionTime(), OnlineGameManager::kMaxSessionSeconds + 0.5f);
  EXPECT_EQ(mode->finishesSent(), 1);
  const float raceTime = mode->OwnerPlayer()->time;
  EXPECT_NEAR(raceTime, OnlineGameManager::kMaxSessionSeconds - mode->startTime, 0.5f);
  EXPECT_GT(mode->predictBotEndTime, raceTime);
  EXPECT_FALSE(mode->hudTimeGame->showing);

  ASSERT_TRUE(Run([&] { return !results.empty(); }, 30)) << LogText();
  // The server answers once every human finished; the bot's finish goes at its predicted time,
  // which may come after that answer.
  const float botWait = mode->predictBotEndTime - raceTime;
  ASSERT_TRUE(Run([&] { return mode->botFinishesSent() > 0; }, 3.0 * botWait + 10.0))
      << "predicted after " << botWait << " s";
  Run([] { return false; }, 1.0);
  EXPECT_EQ(mode->finishesSent(), 1) << "the finish went again after the time limit";
  EXPECT_EQ(mode->botFinishesSent(), 1);
  EXPECT_FLOAT_EQ(mode->session()->me()->finishTime, raceTime);
  EXPECT_EQ(mode->myRank, 1);
  EXPECT_TRUE(results[0].win);
  using T = campaign::DailyCarMissionType;
  EXPECT_EQ(Mission(T::playOnline), 1.0f);
  EXPECT_EQ(Mission(T::winOnline), 1.0f);
  EXPECT_EQ(Mission(T::winOnlineRepatedly), 2.0f);
  EXPECT_EQ(Mission(T::winCar), 1.0f);

  frontend::ResultPage* page = frontend::ResultPages::Current();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->myCarImg && page->opponentCarImg);
  EXPECT_NE(page->myCarImg->material.GetTexture("_MainTex"), nullptr);
  EXPECT_NE(page->opponentCarImg->material.GetTexture("_MainTex"), nullptr);
}

// A human who never sends a ready sample: after 59 s of waiting the player's finish of time 0
// goes once and wins the race.
TEST_F(OnlineRaceTest, ANeverReadyOpponentEndsTheWaitAsAForfeitWin) {
  ASSERT_NO_FATAL_FAILURE(Match(true));
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  bReady = false;
  // The wait counts game time: frames of 0.1 s run it out in little wall time.
  ASSERT_TRUE(testing_support::PumpUntil(
      [&] {
        DriveB(0.1f);
        return mode->waitBudget <= 0.0f && mode->finishesSent() > 0;
      },
      30, 0.1f));
  EXPECT_FALSE(mode->isGameRunning);
  EXPECT_EQ(mode->OwnerPlayer()->time, 0.0f);
  ASSERT_TRUE(Run([&] { return !results.empty(); }, 20)) << LogText();
  EXPECT_EQ(mode->finishesSent(), 1);
  EXPECT_EQ(mode->session()->me()->finishTime, 0.0f);
  EXPECT_EQ(mode->myRank, 1);
  EXPECT_TRUE(results[0].win);
  EXPECT_EQ(b.relay.gameSession->me()->finishOrder, -1);  // B never raced

  // A rematch match: the track drawn from the new session's seed alike on both sides, one fuel
  // for a league race and none for a friendly; without a session only a log line.
  int fuel = 0;
  race::RaceHooks::Get().decreaseFuel = [&](int units) { return fuel += units, true; };
  mode->RematchMatch(mode->session());
  const race::GameProperty drawn = *UniversalGameMnager::_gameProperty();
  EXPECT_EQ(fuel, 1);
  EXPECT_EQ(drawn.type, race::GameProperty::GameType::onlineLeague);
  EXPECT_GE(drawn.levelIndex, 0);
  EXPECT_LE(drawn.levelIndex, 9);
  EXPECT_TRUE(drawn.targetLaps == 1 || drawn.targetLaps == 2);
  if (!Zandrel::GameNetwork::RemoteKeyValueBool("useNewWolrds")) {  // the city's layouts only
    const bool twoLaps = drawn.levelIndex == 3 || drawn.levelIndex >= 6;
    EXPECT_EQ(drawn.targetLaps, twoLaps ? 2 : 1);
  }
  mode->gameProperty.type = race::GameProperty::GameType::onlineFriendly;
  mode->RematchMatch(mode->session());
  EXPECT_EQ(fuel, 1);
  EXPECT_EQ(UniversalGameMnager::_gameProperty()->levelIndex, drawn.levelIndex);
  mode->RematchMatch(nullptr);
  EXPECT_TRUE(log->Contains("Fix it <<<Not found opponent.>>>>"));
}

// B's link goes in the race: "Player Left" with its nickname, and A still finishes and wins.
// Then A's own link goes: back to "Login" with the reason.
TEST_F(OnlineRaceTest, ALeavingOpponentIsAnnouncedAndALostLinkReturnsToLogin) {
  ASSERT_NO_FATAL_FAILURE(Match(true));
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  ASSERT_TRUE(Run([&] { return mode->isGameRunning && mode->SessionTime() > mode->startTime + 1.0f; }, 20));
  const std::string nick = mode->opponentPlayer()->nickname();
  b.connection->Disconnect(true);
  handlerB = nullptr;  // B's side stops
  auto announced = [&] {
    for (const auto& n : ui::NotifManager::p()->notifs)
      if (n && n->title == "Player Left") return n->desc;
    return std::string();
  };
  ASSERT_TRUE(Run([&] { return !announced().empty(); }, 15));
  EXPECT_EQ(announced(), nick);
  EXPECT_TRUE(mode->opponentPlayer()->isLeft || race::UniversalGameMnager::p()->players[1]->left);
  ASSERT_TRUE(Run([&] { return !results.empty(); }, 60));
  EXPECT_TRUE(results[0].win);

  backend->Stop();
  ASSERT_TRUE(Run([&] { return !reasons.empty(); }, 20));
  Run([] { return false; }, 0.1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Login");
  EXPECT_TRUE(log->Contains("OnDisconnected"));
}

}  // namespace
