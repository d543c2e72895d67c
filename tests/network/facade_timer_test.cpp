// Online timers through the facade: on the backend's server clock, stored in the synced client
// document, rebuilt after a restart of the game.
#include "facade_fixture.h"

#include "backend/velmo_server_timer.h"
#include "core/force_fix_util.h"
#include "core/time_span_text.h"
#include "network/online_timer.h"

using backend::VelmoServer;

using namespace facade_test;
using nlohmann::json;
using Velmo::Core::DateTime;

namespace {

// The server's clock runs six hours ahead of the machine's, so a timer on the device's clock
// would start six hours off.
constexpr double kServerAhead = 6 * 3600.0;

class FacadeTimerTest : public FacadeTest {
 protected:
  FacadeTimerTest() { serverClockOffset = std::chrono::seconds(static_cast<int>(kServerAhead)); }
  json StoredTimer(const std::string& key) {
    const auto account = service().AccountById(VelmoServer::AccountId());
    return account ? account->value("Client", json::object()).value("Timers", json::object()).value(key, json::object())
                   : json::object();
  }
};

TEST_F(FacadeTimerTest, AThreeSecondTimerFinishesOnTheServerClock) {
  ASSERT_TRUE(Login());
  const DateTime started = VelmoServer::ServerTime_utc();
  auto timer = GameNetwork::AddTimer("car/1.engine", Velmo::Core::CTime(0, 0, 0, 3));
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->key, "car_1_engine");
  EXPECT_NEAR((timer->startDateTime - started).TotalSeconds(), 0, 1.0);
  EXPECT_NEAR((timer->startDateTime - DateTime::UtcNow()).TotalSeconds(), kServerAhead, 60);
  DateTime finishedAt;
  int heard = 0;
  timer->SetOnFinished([&](Zandrel::OnlineTimer&) {
    ++heard;
    finishedAt = VelmoServer::ServerTime_utc();
  });
  ASSERT_TRUE(testing_support::PumpUntil([&] { return heard == 1; }));
  // Whole seconds count: it ends once under a second is left, checked every 21st frame.
  const double after = (finishedAt - started).TotalSeconds();
  EXPECT_GE(after, 2.0);
  EXPECT_LT(after, 3.0 + 22.0 / 60.0);
  EXPECT_TRUE(timer->finished);
  testing_support::PumpUntil([] { return false; }, 0.3);
  EXPECT_EQ(heard, 1);
  // The stored form the server keeps.
  const json stored = StoredTimer("car_1_engine");
  EXPECT_EQ(stored.value("exist", false), true);
  EXPECT_EQ(stored.value("time", ""), "3");
  EXPECT_TRUE(Velmo::Core::ForceFixUtil::TryDateTimeParse(stored.value("startTime", "")).has_value());
}

TEST_F(FacadeTimerTest, ARunningTimerSurvivesARestartOfTheGame) {
  ASSERT_TRUE(Login());
  const DateTime start = GameNetwork::AddTimer("upgrade.engine", 3)->startDateTime;
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !StoredTimer("upgrade_engine").empty(); }));
  Restart();
  ASSERT_TRUE(Login());
  const DateTime loggedInAt = VelmoServer::ServerTime_utc();
  ASSERT_TRUE(GameNetwork::HasTimer("upgrade/engine"));
  auto timer = GameNetwork::GetTimer("upgrade.engine");
  EXPECT_EQ(timer->time, 3);
  // It runs on from its first start (kept to the second), not from the restart.
  EXPECT_NEAR((timer->startDateTime - start).TotalSeconds(), 0, 1.0);
  std::optional<DateTime> heardAt;
  timer->SetOnFinished([&](Zandrel::OnlineTimer&) { heardAt = VelmoServer::ServerTime_utc(); });
  // A slow restart may find it over already: then the rebuild finished it, silently.
  if (!timer->finished) {
    ASSERT_TRUE(testing_support::PumpUntil([&] { return heardAt.has_value(); }));
  }
  EXPECT_TRUE(timer->finished);
  const double after = ((heardAt ? *heardAt : loggedInAt) - start).TotalSeconds();
  EXPECT_GE(after, 1.0);
  if (heardAt) {
    EXPECT_LT(after, 3.0 + 22.0 / 60.0 + 1.0);
  }
  EXPECT_LE(timer->RemainTime().TotalSecondes(), 0);
}

TEST_F(FacadeTimerTest, ATimerThatRanOutWhileAwayIsFinishedAtLoginWithoutAnEvent) {
  ASSERT_TRUE(Login());
  GameNetwork::AddTimer("refill", 600);
  GameNetwork::AddTimer("gone", 5);
  GameNetwork::RemoveTimer("gone");
  ASSERT_TRUE(testing_support::PumpUntil([&] { return StoredTimer("gone").value("exist", true) == false; }));
  const std::string accountId = VelmoServer::AccountId();
  Restart();
  // Meanwhile, an hour passed for this timer on the server.
  const std::string anHourAgo = Velmo::Core::ForceFixUtil::DateTimeToString(DateTime::UtcNow().AddHours(-1));
  service().ChangeDocument(accountId, "Client", {{"Timers", {{"refill", {{"startTime", anHourAgo}}}}}});
  ASSERT_TRUE(Login());
  const auto all = GameNetwork::GetAllTimers();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->key, "refill");
  EXPECT_TRUE(all[0]->finished);
  EXPECT_FALSE(GameNetwork::HasTimer("gone"));
  all[0]->Reset();
  EXPECT_FALSE(all[0]->finished);
  EXPECT_GT(all[0]->RemainTime().TotalSecondes(), 590);
}

TEST_F(FacadeTimerTest, FramesBackToBackKeepTheServerClockOnTheWallWhenAsked) {
  ASSERT_TRUE(Login());
  // Ten frames of ten seconds each: by frame time the server clock moves 100 s.
  auto advance = [] {
    const DateTime before = VelmoServer::ServerTime_utc();
    const auto wallBefore = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) engine::Loop::Frame(10.0f);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    return std::pair{(VelmoServer::ServerTime_utc() - before).TotalSeconds(), wall};
  };
  const auto [byFrames, wall1] = advance();
  EXPECT_GE(byFrames, 100.0 - 0.01);
  VelmoServer::ServerTimerOnWallClock() = true;
  const auto [byWall, wall2] = advance();
  // The first frame on the wall clock still counts its own frame time; the rest count the wall.
  EXPECT_LT(byWall, 10.0 + wall2 + 0.5);
  EXPECT_GE(byWall, 10.0 - 0.01);
  VelmoServer::ServerTimerOnWallClock() = false;
  const auto [again, wall3] = advance();
  EXPECT_GE(again, 100.0 - 0.01);
}

TEST_F(FacadeTimerTest, UnknownTimersAreNoneAndChangeNothing) {
  ASSERT_TRUE(Login());
  EXPECT_EQ(GameNetwork::GetTimer("no/such.timer", true), nullptr);
  EXPECT_FALSE(GameNetwork::HasTimer("no/such.timer"));
  GameNetwork::ResetTimer("no/such.timer", Velmo::Core::CTime(0, 1));
  GameNetwork::RemoveTimer("no/such.timer");
  EXPECT_TRUE(GameNetwork::GetAllTimers().empty());
  EXPECT_FALSE((*VelmoServer::ClientFlexData())["Timers"].Exist("no_such_timer"));
}

// The backend client's own timer: registered with the server, told when it runs out.
TEST_F(FacadeTimerTest, ServerTimersAnswerTheirPushAndRefuseBadTimes) {
  ASSERT_TRUE(Login());
  auto node = Velmo::Data::FlexData::New();
  auto timer = VelmoServer::Timer::Get(node);
  EXPECT_EQ(timer->Id.size(), 7u);
  EXPECT_NE(VelmoServer::Timer::Get(node)->Id, timer->Id);
  timer->SetTime(Velmo::Core::TimeSpan::FromMilliseconds(300));
  EXPECT_EQ((*node)["Time"].asString(), "00:00:00.3000000");
  EXPECT_TRUE(timer->IsExist());
  ASSERT_TRUE(testing_support::PumpUntil([&] { return log->Contains("On Finished timer : " + timer->Id); }));
  // A time the server cannot read is refused in its reply.
  json reply;
  VelmoServer::Request("Timer.Set", nlohmann::ordered_json{{"Id", "X"}, {"Time", "soon"}},
                       [&](const VelmoServer::ResponseClass& r) { reply = r.result; });
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !reply.is_null(); }));
  EXPECT_EQ(reply.value("Error", ""), "BadTime");
}

TEST(ServerTimerRecord, CountsOnTheServerClock) {
  testing_support::TempDir dir;
  engine::Application::SetPersistentDataPath(dir.str());
  engine::Runtime::Reset();
  auto node = Velmo::Data::FlexData::New();
  auto timer = VelmoServer::Timer::Get(node);
  // A new node: nothing set, already over, not existing.
  EXPECT_EQ(timer->Time(), Velmo::Core::TimeSpan());
  EXPECT_LT((VelmoServer::ServerTime_utc() - timer->StartTime()).Duration().TotalSeconds(), 1.0);
  EXPECT_TRUE(timer->IsFinished());
  EXPECT_FALSE(timer->IsExist());
  // Offline the server clock is the device's: two minutes ago is moved into the start.
  timer->SetTime(Velmo::Core::TimeSpan(0, 5, 0));
  timer->set_StartTime(timer->StartTime().AddMinutes(-2));
  EXPECT_NEAR(timer->RemainTime().TotalSeconds(), 180, 1.5);
  EXPECT_FALSE(timer->IsFinished());
  timer->Finish();
  EXPECT_NEAR(timer->RemainTime().TotalSeconds(), 0, 1.5);
  timer->set_RemainTime(Velmo::Core::TimeSpan(0, 10, 0));
  EXPECT_FALSE(timer->IsStarted());
  EXPECT_NEAR((timer->StartTime() - VelmoServer::ServerTime_utc()).TotalSeconds(), 300, 1.5);
  (*node)["Time"].asString("garbage");
  EXPECT_EQ(timer->Time(), Velmo::Core::TimeSpan());
  engine::Runtime::Reset();
}

}  // namespace
