// The session component fed with server frames: due times, arrival order, control messages,
// members, bad input, the local start, session objects, routines and seeded draws.
#include <gtest/gtest.h>

#include "core/util.h"
#include "engine/engine.h"
#include "network/game_session_relay.h"
#include "network/online_game_session_handler.h"
#include "session_fixture.h"
#include "test_support.h"

using backend::MemberType;

namespace {

using namespace session_test;

class GameSessionTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::vector<SessionMember::Ptr> members = {SessionMember::Parse(MemberJson(1, 1, "acc-1", "me"), "acc-1"),
                                               SessionMember::Parse(MemberJson(2, 2, "acc-2", "rival"), "acc-1")};
    relay.OnMatchSucceeded("S-1", members);
    relay.handler.OnSessionMessage = [this](const Zandrel::ZandrelPlayer::Ptr& p, const std::string& text) {
      ran.push_back(text + "@" + std::to_string(p->playerId()));
      ranAt.push_back(handler->clock().simulateTime);
    };
  }
  void Create(bool online = true) {
    net.channel.IsOnline = online;
    auto* o = engine::Object::Create("Session");
    handler = o->AddComponent<OnlineGameSessionHandler>();
    handler->SetChannel(net.channel);
    handler->SetRelay(relay);
  }
  // The usual opening of a session, stamped at t.
  void Open(float t = 0.0f) {
    net.Deliver(Control(t, {{"Type", "SessionData"},
                            {"Seed", 42},
                            {"GameSession",
                             {{"Config", {{"Name", "MainMatch"}}},
                              {"KeyEntities", R"([{"Key":"track","EntityGroup":"Tracks","EntityName":"city"}])"},
                              {"DataEntities", R"([{"name":"city","group":"Tracks"}])"}}},
                            {"ClientFlexData", {{"winTrophy", 10}, {"loseTrophy", 5}}}}));
    net.Deliver(Control(t, {{"Type", "EnterMember"}, {"Member", MemberJson(1, 1, "acc-1", "me")}}));
    net.Deliver(Control(t, {{"Type", "EnterMember"}, {"Member", MemberJson(2, 2, "acc-2", "rival")}}));
    net.Deliver(Control(t, {{"Type", "OnSessionStart"}}));
  }
  void Message(float t, int32_t player, const std::string& text) {
    net.Deliver(Call(t, player, Payload("NetSessionMessage", {player, text})));
  }
  // Runs frames until the session has run at least one more step.
  void NextStep() {
    const float at = handler->clock().simulateTime;
    for (int i = 0; i < 10 && handler->clock().simulateTime == at; ++i) engine::Loop::Frame(0.02f);
    ASSERT_GT(handler->clock().simulateTime, at);
  }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) engine::Loop::Frame(dt);
  }

  CaptureChannel net;
  Zandrel::GameSessionRelay relay;
  OnlineGameSessionHandler* handler = nullptr;
  std::vector<std::string> ran;
  std::vector<float> ranAt;
};

TEST_F(GameSessionTest, ACallRunsInTheFirstStepThatReachesItsStampNotOnReceipt) {
  Create();
  Open();
  Message(12.34f, 2, "hello");
  engine::Loop::Frame(0.02f);  // binds: the opening and the call are replayed from the buffer
  EXPECT_TRUE(handler->IsInit());
  EXPECT_EQ(handler->QueuedEntries(), 5u);
  EXPECT_EQ(handler->MatchConfig->Name, "MainMatch");  // from the current session at binding
  net.Deliver(Tick(20.0f));
  engine::Loop::Frame(0.02f);  // more than 2 s behind: the clock jumps and the steps catch up
  EXPECT_EQ(handler->Members.size(), 2u);
  EXPECT_EQ(handler->RandomState(), 42);
  ASSERT_TRUE(handler->GetEntity("track"));
  EXPECT_EQ(handler->GetEntity("track")->name, "city");
  ASSERT_TRUE(handler->OwnerPlayer());
  EXPECT_EQ(handler->OwnerPlayer()->PlayerId, 1);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], "hello@2");
  EXPECT_GE(ranAt[0], 12.34f);
  EXPECT_LT(ranAt[0], 12.34f + 0.02f);
  EXPECT_NEAR(handler->clock().IntepolateGameTime, 19.8f, 1e-4f);
}

TEST_F(GameSessionTest, EntriesRunInArrivalOrderEvenWhenAStampGoesBack) {
  Create();
  Open();
  engine::Loop::Frame(0.02f);
  Message(1.0f, 1, "a");
  Message(1.0f, 2, "b");
  Message(2.0f, 1, "c");
  Message(1.5f, 2, "d");  // stamped before the entry ahead of it: still runs after it
  Message(2.0f, 2, "e");
  net.Deliver(Tick(1.7f));
  for (int i = 0; i < 200 && ran.size() < 2; ++i) engine::Loop::Frame(0.02f);
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0], "a@1");
  EXPECT_EQ(ran[1], "b@2");
  EXPECT_FLOAT_EQ(ranAt[0], ranAt[1]);  // the same step
  Frames(60);
  EXPECT_EQ(ran.size(), 2u);  // "d" waits behind "c"
  net.Deliver(Tick(2.5f));
  for (int i = 0; i < 300 && ran.size() < 5; ++i) engine::Loop::Frame(0.02f);
  EXPECT_EQ(ran, (std::vector<std::string>{"a@1", "b@2", "c@1", "d@2", "e@2"}));
  EXPECT_GE(log->Count("runs in arrival order", engine::LogLevel::Warning), 1u);
}

TEST_F(GameSessionTest, ClosingRunsEverythingUpToTheFinalTime) {
  Create();
  Open();
  Message(61.0f, 1, "last");
  net.Deliver(Tick(61.0f));
  Frames(3);
  EXPECT_TRUE(ran.empty());  // the clock stays 0.2 s and one step behind
  net.Deliver(Close(61.0f));
  Frames(30);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_NEAR(handler->clock().IntepolateGameTime, 61.0f, 1e-4f);
  EXPECT_TRUE(log->Contains("Closing.........................."));
}

TEST_F(GameSessionTest, ControlMessagesAndReturningMembers) {
  Create();
  Open();
  // A document for a member that has not entered yet is held for it.
  net.Deliver(Control(0.0f, {{"Type", "SyncClientFlexData"},
                             {"Changes",
                              {{"GameSession", {{"winTrophy", 12}}},
                               {"Memebers", {{{"PlayerId", 3}, {"ClientFlexData", {{"lap", 2}}}}}},
                               {"Teams", {{{"TeamId", 2}, {"ClientFlexData", {{"score", 9}}}}}}}}}));
  net.Deliver(Control(0.0f, {{"Type", "EnterMember"}, {"Member", MemberJson(3, 2, "acc-3", "third")}}));
  net.Deliver(Control(0.0f, {{"Type", "ExitMember"}, {"PlayerId", 2}}));
  net.Deliver(Control(0.0f, {{"Type", "EnterMember"}, {"Member", MemberJson(2, 5, "acc-2", "renamed")}}));
  net.Deliver(Control(0.0f, {{"Type", "GiveupMember"}, {"PlayerId", 99}}));  // nobody: nothing
  net.Deliver(Control(0.0f, {{"Type", "NoSuchType"}}));
  net.Deliver(Tick(1.0f));
  int left = 0;
  relay.handler.OnLeftPlayer = [&](const Zandrel::ZandrelPlayer::Ptr& p) { left += p->playerId() == 2; };
  Frames(40);
  ASSERT_EQ(handler->Members.size(), 3u);
  const auto returning = handler->MemberById(2);
  EXPECT_EQ(returning->Nickname, "rival");  // the first record stays
  EXPECT_FALSE(returning->Left);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(handler->MemberById(3)->ClientFlexData->Item("lap")->asInt(), 2);
  EXPECT_EQ(handler->ClientFlexData->Item("winTrophy")->asInt(), 12);
  // The returning member stays in team 2; its new record's team is still entered.
  ASSERT_EQ(handler->Teams.size(), 3u);
  EXPECT_EQ(handler->Teams[2]->TeamId, 5);
  EXPECT_EQ(handler->Teams[1]->ClientFlexData->Item("score")->asInt(), 9);
  EXPECT_EQ(handler->Teams[1]->Members().size(), 2u);  // "rival" and "third"
  EXPECT_FALSE(handler->IsFinishedGame());

  net.channel.HasGameSession = true;
  net.Deliver(Control(1.0f, {{"Type", "FinishedGame"}, {"FinishResult", nlohmann::json::object()}}));
  net.Deliver(Tick(2.0f));
  Frames(60);
  EXPECT_TRUE(handler->IsFinishedGame());
  EXPECT_FALSE(net.channel.HasGameSession);
}

TEST_F(GameSessionTest, BadInputIsLoggedAndDroppedAndTheSessionGoesOn) {
  Create();
  Open();
  engine::Loop::Frame(0.02f);
  // Another session's frame: the backend client reports it.
  net.channel.Receive(
      Velmo::BinaryFrame::WriteSessionFrame(987, Call(0.5f, 1, Payload("NetSessionMessage", {1, std::string("x")}))));
  // Truncated and oversized inner frames.
  net.Deliver(Bytes{1, 0, 0});
  net.Deliver(Bytes{2, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
  // Unreadable server times.
  net.Deliver(Tick(std::numeric_limits<float>::quiet_NaN()));
  net.Deliver(Tick(1e9f));
  // An unknown method id; arguments of the wrong type; one argument too few; not JSON.
  net.Deliver(Call(0.5f, 1, SessionRemoteCall::Write(12345, std::vector<SessionValue>{int32_t{1}})));
  net.Deliver(Call(0.5f, 1, Payload("NetSessionMessage", {1.5f, std::string("x")})));
  net.Deliver(Call(0.5f, 1, Payload("NetSessionMessage", {int32_t{1}})));
  net.Deliver(Call(0.5f, 1, Bytes{1, 0x59, 0x38, 0xD4, 0xD0, 1, 1, 0, 0, 0}));  // no end tag
  net.Deliver(Control(0.5f, nlohmann::json("not an object")));
  net.Deliver(Control(0.5f, {{"Type", "ExitMember"}, {"PlayerId", "two"}}));
  net.Deliver(Control(0.5f, {{"Type", "SyncClientFlexData"}, {"Changes", {{"Memebers", {1, 2}}}}}));
  // A call from a player who is not a member, and for an object that does not exist.
  net.Deliver(Call(0.5f, 9, Payload("NetSessionMessage", {9, std::string("ghost")})));
  net.Deliver(Call(0.5f, 1, Payload("NetSessionMessage", {1, std::string("nobody")}), 77));
  Message(0.6f, 2, "still here");
  net.Deliver(Tick(1.5f));
  Frames(80);
  EXPECT_EQ(ran, (std::vector<std::string>{"still here@2"}));
  EXPECT_EQ(log->Count("Game session hash error", engine::LogLevel::Error), 1u);
  EXPECT_EQ(log->Count("Dropped a bad session frame", engine::LogLevel::Error), 2u);
  EXPECT_EQ(log->Count("with the server time", engine::LogLevel::Error), 2u);
  EXPECT_EQ(log->Count("unknown method id 12345", engine::LogLevel::Warning), 1u);
  EXPECT_EQ(log->Count("Remote call NetSessionMessage failed", engine::LogLevel::Error), 2u);
  EXPECT_EQ(log->Count("Dropped a malformed remote call", engine::LogLevel::Error), 1u);
  EXPECT_EQ(log->Count("control message", engine::LogLevel::Error), 3u);
  EXPECT_EQ(handler->QueuedEntries(), 0u);
}

TEST_F(GameSessionTest, LoadingRefusesOutgoingCallsAndSendsCarryTheHash) {
  Create();
  net.Deliver(Loading(0.3f));
  Open();
  net.Deliver(Tick(2.0f));
  engine::Loop::Frame(0.02f);
  relay.gameSession->SendMessage("early");
  EXPECT_TRUE(net.sent.empty());
  Frames(30);
  relay.gameSession->SendMessage("now");
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0].idHash, Velmo::Core::Util::CalculateHash("S-1"));
  const auto frame = net.sent[0].payload;
  EXPECT_EQ(frame[0], 1);  // a remote call for object 1
  EXPECT_EQ(frame[1], 1);
  // Own calls run only when the server sends them back.
  Frames(30);
  EXPECT_TRUE(ran.empty());
}

TEST_F(GameSessionTest, OfflineTheSessionNeverSteps) {
  Create(false);
  Open();
  Message(0.0f, 1, "x");
  Frames(30);
  EXPECT_FALSE(handler->IsInit());
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(handler->IsLoading());
}

// --- the local start and session objects -------------------------------------------------

class Probe : public NetworkGameSessionObject {
 public:
  static const SessionMethods& Table() {
    static const SessionMethods t = [] {
      SessionMethods m(&NetworkGameSessionObject::Methods());
      m.Add("Poke", &Probe::Poke);
      return m;
    }();
    return t;
  }
  const SessionMethods& sessionMethods() const override { return Table(); }
  void NetStart() override {
    ++starts;
    NetworkGameSessionObject::NetStart();
  }
  void NetUpdate() override {
    ++updates;
    NetworkGameSessionObject::NetUpdate();
  }
  void OnNetDestroy() override { ++*destroyed; }
  void Poke(int32_t v) { pokes.push_back(v); }
  SessionRoutine Waiter(float seconds) {
    co_yield IEWait(seconds);
    resumedAtStep = updates;
  }
  int starts = 0, updates = 0, resumedAtStep = -1;
  std::shared_ptr<int> destroyed = std::make_shared<int>(0);  // outlives the object
  std::vector<int32_t> pokes;
};

TEST_F(GameSessionTest, ALocalSessionRunsItsCallsInTheNextStep) {
  Create(false);  // no backend
  GameSessionBase::CustomInitSetup setup;
  setup.seed = 5;
  setup.Teams = {{{{"me", true, R"({"carPower":3})", MemberType::Player}}}, {{{"bot", false, "", MemberType::Bot}}}};
  handler->InitSandBox(setup);
  relay.gameSession->ownerPlayerId = 1;
  Frames(2);  // the first frame only starts the component; the local start ends the next step call
  ASSERT_TRUE(handler->IsSandboxMode());
  ASSERT_EQ(handler->Members.size(), 2u);
  EXPECT_EQ(handler->MemberById(2)->TeamId, 2);
  EXPECT_EQ(handler->MemberById(1)->InputFlexData->Item("carPower")->asInt(), 3);
  EXPECT_EQ(handler->OwnerPlayer()->PlayerId, 1);
  EXPECT_EQ(handler->MatchConfig->Name, "Custom init");
  EXPECT_EQ(handler->MatchConfig->Teams, 2);
  EXPECT_EQ(handler->MatchConfig->TeamMembers, 1);
  EXPECT_EQ(handler->ObjectInfo()->ObjectId, 1);
  NextStep();  // the session loads until its first step
  const float sentAt = handler->clock().simulateTime;
  relay.gameSession->SendMessage("local");
  EXPECT_TRUE(ran.empty());
  NextStep();
  EXPECT_EQ(ran, (std::vector<std::string>{"local@1"}));
  EXPECT_FLOAT_EQ(ranAt[0], sentAt + 0.02f);
  // A seed of -1 takes the clock's millisecond.
  setup.seed = -1;
  handler->InitSandBox(setup);
  Frames(1);
  EXPECT_GE(engine::Random::seed(), 0);
  EXPECT_LT(engine::Random::seed(), 1000);
}

TEST_F(GameSessionTest, ObjectsStartAndDieInTheStepsAndRoutinesWaitSessionTime) {
  Create(false);
  handler->InitSandBox({});
  Frames(2);
  ASSERT_TRUE(handler->IsSandboxMode());
  auto* probe = engine::Object::Create("Probe")->AddComponent<Probe>();
  EXPECT_EQ(probe->ObjectInfo()->ObjectId, 2);
  EXPECT_EQ(probe->starts, 0);
  NextStep();
  EXPECT_EQ(probe->starts, 1);
  EXPECT_EQ(probe->updates, 1);
  // Calls by name reach the object in a local session; unknown names are refused.
  probe->NetCall("Poke", {int32_t{4}});
  probe->NetCall("Nope");
  EXPECT_EQ(log->Count("NetCall : Not found 'Nope'", engine::LogLevel::Error), 1u);
  NextStep();
  EXPECT_EQ(probe->pokes, (std::vector<int32_t>{4}));
  // IEWait(0.1) resumes in the fifth step after the one in which it began.
  const int began = probe->updates;
  probe->IECall(probe->Waiter(0.1f));
  for (int i = 0; i < 8; ++i) NextStep();
  EXPECT_EQ(probe->resumedAtStep, began + 5);
  const auto destroyed = probe->destroyed;
  const engine::Ref<Probe> alive(probe);
  probe->NetDestroy();
  EXPECT_EQ(*destroyed, 0);  // torn down in the next step
  NextStep();
  EXPECT_EQ(*destroyed, 1);
  EXPECT_FALSE(alive);
}

TEST_F(GameSessionTest, SessionObjectsFromATemplateRegisterAsTheyWake) {
  Create(false);
  handler->InitSandBox({});
  Frames(2);
  const engine::ObjectTemplate probeTemplate([] {
    auto* o = engine::Object::Create("Probe");
    o->AddComponent<Probe>();
    return o;
  });
  auto* made = NetworkGameSessionObject::NetInstance(probeTemplate, engine::Vector3(1, 2, 3), engine::Quat::identity);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ObjectInfo()->ObjectId, 2);
  EXPECT_EQ(made->transform().position(), engine::Vector3(1, 2, 3));
  EXPECT_THROW(NetworkGameSessionObject::NetInstance(engine::ObjectTemplate(), {}, engine::Quat::identity),
               std::invalid_argument);
}

TEST_F(GameSessionTest, SeededDrawsDependOnTheStateAlone) {
  Create(false);
  auto* a = engine::Object::Create("A")->AddComponent<Probe>();
  auto* b = engine::Object::Create("B")->AddComponent<Probe>();
  a->SetRandomState(17);
  b->SetRandomState(17);
  std::vector<float> fromA, fromB;
  for (int i = 0; i < 50; ++i) {
    fromA.push_back(a->RandomRange(0.0f, 10.0f));
    engine::Random::value();  // other code drawing in between
    fromB.push_back(b->RandomRange(0.0f, 10.0f));
  }
  EXPECT_EQ(fromA, fromB);
  for (int i = 0; i < 2000; ++i) {
    const int32_t v = a->RandomRange(0, 1000);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 1000);
  }
  const auto p = a->RandomSphere(2.0f, 3.0f);
  EXPECT_LE(glm::length(p), 3.0f + 1e-4f);
  // A second object of the same class adds nothing to the method tables.
  const size_t tables = NetworkGameSessionObject::MethodsMap().size();
  engine::Object::Create("C")->AddComponent<Probe>();
  EXPECT_EQ(NetworkGameSessionObject::MethodsMap().size(), tables);
}

}  // namespace
