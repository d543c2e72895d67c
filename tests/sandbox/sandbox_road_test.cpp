// The framework end to end: start-up, the in-process server with its timed loops, and one
// player's objects, parameters and remote calls travelling through both.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/util.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "sandbox/game_network.h"
#include "sandbox/game_network_handler.h"
#include "sandbox/net_wire.h"
#include "sandbox/network_transform.h"
#include "sandbox/timed_loop.h"
#include "sandbox/virtual_game_server_handler.h"
#include "test_support.h"

using namespace Velmo::GameNetwork::General;
using Core::GameNetworkHandler;
using Core::VirtualGameServerHandler;
using Core::ServerSide::SGameSession;
using engine::Vector3;
using testing_support::PumpUntil;

namespace {

// Receiver of the remote call. It stores what arrived as text, so that one comparison covers the
// caller, the argument order and the argument types.
class Cannon : public engine::Component {
 public:
  std::vector<std::string> shots;
  // The caller is not among the arguments that RPC sends; it is put in front of them on arrival.
  // For player 1 the entry reads "1 9 north 2.000000", as std::to_string prints a float with six
  // decimals.
  void Fire(const Player& caller, int32_t power, const std::string& target, Vector3 at) {
    shots.push_back(std::to_string(caller.Id) + " " + std::to_string(power) + " " + target + " " +
                    std::to_string(at.x));
  }
};

// Parses the handler's kept incoming frames anew on each call and skips those that do not parse.
// The result covers what has been gathered so far, so a check for new traffic must compare it with
// an earlier count.
size_t FramesOfType(const GameNetworkHandler& h, uint8_t type) {
  size_t n = 0;
  for (const auto& f : h.rewind_incomeBytes)
    if (const auto view = NetWire::ReadServerFrame(f.data))
      for (const auto& a : view->Actions) n += a.Type == type;
  return n;
}

class SandboxRoadTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A function-local static runs its initialiser once per process, while SetUp runs for each
    // test. The method is therefore registered a single time.
    static const bool registered = [] {
      NetMethodRegistry::For<Cannon>().RPC("Fire", &Cannon::Fire);
      return true;
    }();
    (void)registered;
    // The template holds a function that builds the object, and the path is the key that
    // Instantiate is given in Spawn.
    NetworkResources::Register("Props/Box", engine::ObjectTemplate([] {
                                 engine::Object* o = engine::Object::Create("Box");
                                 o->AddComponent<NetworkObject>();
                                 o->AddComponent<NetworkTransform>();
                                 o->AddComponent<Cannon>();
                                 return o;
                               }));
    // Both periods are shared static settings, so they are set before StartAndJoin brings up the
    // session and its loops.
    SGameSession::TimeLoopPeriod() = std::chrono::milliseconds(50);
    SGameSession::ParamLoopPeriod() = std::chrono::milliseconds(20);
  }

  // Joining is spread over frames and is taken as done once the client logs that it loads the
  // snapshot. EXPECT is used because the ASSERT macros cannot stand in a function that returns a
  // value, so the caller has to check the pointer.
  GameNetworkHandler* StartAndJoin() {
    GameNetworkHandler::AutoStartup();
    GameNetworkHandler* h = GameNetworkHandler::Existing();
    EXPECT_NE(h, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return log->Contains("Load Client snapshot"); }, 20.0));
    return h;
  }

  // Instantiate is a request: the object turns up in idToNetObjects some frames later, under an id
  // the caller did not choose. The caller's uniqueId finds it again, so it must differ from those
  // already in use, or another object may be returned.
  NetworkObject* Spawn(GameNetworkHandler* h, const Vector3& at, int32_t uniqueId) {
    const size_t before = h->idToNetObjects.size();
    GameNetwork::Instantiate("Props/Box", at, engine::Quat::identity, uniqueId, false, 0);
    EXPECT_TRUE(PumpUntil([&] { return h->idToNetObjects.size() > before; }, 20.0));
    for (const auto& [id, ref] : h->idToNetObjects)
      if (ref && ref->UniqueId == uniqueId) return ref.get();
    return nullptr;
  }
};

}  // namespace

TEST_F(SandboxRoadTest, PlayerJoinsPingsInstantiatesSyncsAndCalls) {
  GameNetworkHandler* h = StartAndJoin();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(log->Contains("Velmo Network is ready!"));
  EXPECT_EQ(h->MyPlayerId, 1u);
  // The server runs in this process, so its state can be compared directly with the client's.
  SGameSession* session = VirtualGameServerHandler::Session();
  ASSERT_NE(session, nullptr);
  ASSERT_NE(session->GetPlayer(VirtualGameServerHandler::kTestAccountId), nullptr);
  EXPECT_TRUE(session->LoopsRunning());

  // Pings go out every half second and come back; the time loop keeps the clock moving.
  EXPECT_TRUE(PumpUntil([&] { return FramesOfType(*h, ServerAction::Pong) >= 2; }, 20.0));
  EXPECT_GE(FramesOfType(*h, ServerAction::Time), 1u);
  EXPECT_GT(h->LastTime, 0.0);

  NetworkObject* box = Spawn(h, Vector3(5, 0, 0), 11);
  ASSERT_NE(box, nullptr);
  // The name is the template's name followed by the network id, here 1, the same id that the
  // server lookups below use.
  EXPECT_EQ(box->gameObject().name(), "Box 1");
  EXPECT_TRUE(box->HasControl());
  EXPECT_EQ(box->transform().position(), Vector3(5, 0, 0));
  NetworkObject* mirror = box->TargetMirror.get();
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->gameObject().name(), "Box 1_mirror");

  // The owner moves its object: the server takes it and its parameter loop sends it back to
  // the object and the mirror, which follows.
  box->transform().set_position(Vector3(7, 0, 0));
  EXPECT_TRUE(PumpUntil([&] { return mirror->transform().position() == Vector3(7, 0, 0); }, 20.0));
  // The server's own copy and the owner's parameter are checked once the mirror has moved, so all
  // three ends agree on the value. Exact comparison works because the floats travel unrounded.
  EXPECT_EQ(session->GetNetworkObject(1)->Position, Vector3(7, 0, 0));
  EXPECT_EQ(box->GetVector3("position"), Vector3(7, 0, 0));

  Cannon* cannon = box->gameObject().GetComponent<Cannon>();
  box->RPC("Fire", {int32_t{9}, std::string("north"), Vector3(2, 0, 0)});
  EXPECT_TRUE(PumpUntil([&] { return !cannon->shots.empty(); }, 20.0));
  EXPECT_EQ(cannon->shots, std::vector<std::string>{"1 9 north 2.000000"});
  // The call runs on the object itself but not on its mirror, although the mirror carries a Cannon
  // too.
  EXPECT_TRUE(mirror->gameObject().GetComponent<Cannon>()->shots.empty());

  // The references are taken while both objects live and turn false once these are destroyed. The
  // raw pointers box and mirror would dangle after the pump and must not be used there.
  engine::Ref<NetworkObject> boxRef(box), mirrorRef(mirror);
  GameNetwork::Destroy(*box);
  EXPECT_TRUE(PumpUntil([&] { return !boxRef && !mirrorRef; }, 20.0));
  EXPECT_EQ(session->GetNetworkObject(1), nullptr);
}

TEST_F(SandboxRoadTest, DebugKeysStoreClearAndReloadTheWorld) {
  GameNetworkHandler* h = StartAndJoin();
  ASSERT_NE(Spawn(h, Vector3(1, 0, 0), 21), nullptr);
  // The second frame, with the key up, ends the press, so that the next one starts from a released
  // key.
  const auto press = [](const char* key) {
    engine::Input::SetKey(key, true);
    engine::Loop::Frame(1.0f / 60.0f);
    engine::Input::SetKey(key, false);
    engine::Loop::Frame(1.0f / 60.0f);
  };
  // G stores a snapshot in the static rewind data, H removes the client's objects and J loads the
  // snapshot again. The first two are done when press returns; only the reload needs pumping.
  press("g");
  EXPECT_FALSE(GameNetworkHandler::rewind_data().empty());
  EXPECT_TRUE(log->Contains("Snapshot size "));
  press("h");
  EXPECT_TRUE(h->idToNetObjects.empty());
  press("j");
  EXPECT_TRUE(PumpUntil([&] { return h->GetNetObject(1) != nullptr; }, 20.0));
  // The object is looked up anew, as H removed the earlier one. Its id 1 and unique id 21 both
  // come back with the snapshot.
  EXPECT_EQ(h->GetNetObject(1)->UniqueId, 21);
  EXPECT_TRUE(h->GetNetObject(1)->TargetMirror);
}

TEST_F(SandboxRoadTest, AfterASceneChangeTheSessionAnswersWithItsClockStopped) {
  engine::SceneManager::Register("Elsewhere", [] {});
  GameNetworkHandler* h = StartAndJoin();
  engine::SceneManager::LoadScene("Elsewhere");
  engine::Loop::Frame(1.0f / 60.0f);
  EXPECT_EQ(VirtualGameServerHandler::Instance(), nullptr);
  ASSERT_EQ(GameNetworkHandler::Existing(), h);  // kept across scene loads
  // The handler object goes with the old scene, but the session is reached through a static
  // function and remains, still answering pings.
  SGameSession* session = VirtualGameServerHandler::Session();
  ASSERT_NE(session, nullptr);
  // Read after the handler has gone. Since nothing should advance the clock from here on, the two
  // times are compared exactly.
  const double stopped = session->Time;
  const size_t pongs = FramesOfType(*h, ServerAction::Pong);
  EXPECT_TRUE(PumpUntil([&] { return FramesOfType(*h, ServerAction::Pong) > pongs; }, 20.0));
  EXPECT_EQ(session->Time, stopped);
}

TEST_F(SandboxRoadTest, TimedLoopStepsOnTheMainThreadAndEndsOnAFailure) {
  Velmo::Core::Util::Init();
  // Plain variables without a lock are enough because the steps run on this thread while PumpUntil
  // turns frames. They are declared before the loop that refers to them, so they outlive it.
  int steps = 0;
  std::thread::id stepThread;
  Core::TimedLoop loop(std::chrono::milliseconds(5), [&] {
    stepThread = std::this_thread::get_id();
    // The third step throws: that ends the loop and puts the exception's text in the log. The
    // twenty frames further down confirm that no fourth step follows.
    if (++steps == 3) throw std::runtime_error("broken step");
  });
  EXPECT_TRUE(PumpUntil([&] { return !loop.running(); }, 20.0));
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(stepThread, std::this_thread::get_id());
  EXPECT_TRUE(log->Contains("Timed loop ended: broken step"));
  for (int i = 0; i < 20; ++i) engine::Loop::Frame(1.0f / 60.0f);
  EXPECT_EQ(steps, 3);

  // Stopping does not wait out the period.
  Core::TimedLoop idle(std::chrono::hours(1), [] {});
  idle.Stop();
  EXPECT_FALSE(idle.running());
}
