// The client handler fed with server frames directly: clock and replay, objects and mirrors,
// remote calls, pings and bad input.
#include "sandbox/game_network_handler.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/input.h"
#include "sandbox/binary_writer_util.h"
#include "sandbox/net_snapshot.h"
#include "sandbox/net_wire.h"
#include "sandbox/network_transform.h"
#include "test_support.h"

using namespace Velmo::GameNetwork::General;
using Core::GameNetworkHandler;
using engine::Vector3;
using Bytes = std::vector<uint8_t>;

namespace {

// A component whose methods the server's remote calls and the replay steps reach.
class Turret : public engine::Component {
 public:
  // Text log of the calls that arrived, with their arguments, so that one comparison checks count,
  // order and values.
  std::vector<std::string> calls;
  int steps = 0, views = 0;
  // Points to a log shared with the other component, to compare their order across objects. Null
  // means the step is counted but not logged.
  std::vector<std::string>* order = nullptr;

  // The leading Player is filled in from the caller's id, not from the call's arguments. The other
  // four parameters must match those arguments in number and type.
  void Aim(const Player& caller, int32_t n, float f, const std::string& s, Vector3 v) {
    calls.push_back("Aim " + std::to_string(caller.Id) + " " + std::to_string(n) + " " + std::to_string(f) + " " + s +
                    " " + std::to_string(v.z));
  }
  void Reload() { calls.push_back("Reload"); }
  // Throws on purpose, to show that a failing call does not stop the one after it.
  void Boom(int32_t) { throw std::runtime_error("jammed"); }
  void Step() {
    ++steps;
    if (order) order->push_back("turret");
  }
  void View() { ++views; }
};

class Radar : public engine::Component {
 public:
  std::vector<std::string>* order = nullptr;
  void Step() {
    if (order) order->push_back("radar");
  }
};

// SetUp calls this for every test, but the static local makes the registration run once per
// process.
void RegisterMethods() {
  static const bool done = [] {
    NetMethodRegistry::For<Turret>()
        .RPC("Aim", &Turret::Aim)
        .RPC("Reload", &Turret::Reload)
        .RPC("Boom", &Turret::Boom)
        .FixedUpdate("Step", &Turret::Step, 1)
        .ViewUpdate("View", &Turret::View);
    // The last number is the order, and higher runs first: this step, with 5, goes before the
    // turret's step, with 1.
    NetMethodRegistry::For<Radar>().FixedUpdate("Step", &Radar::Step, 5);
    return true;
  }();
  (void)done;
}

// Wraps a payload in the server's frame format; the time is the stamp the replay clock is compared
// with.
Bytes Frame(double time, uint8_t type, const Bytes& payload) { return NetWire::MakeServerFrame(time, type, payload); }

Bytes TimePayload(double t) {
  BinaryWriter w;
  w.WriteDouble(t);
  return w.Take();
}

// The fields must be written in exactly this order, since the bytes carry no names. The first
// vector is the position, which a test later expects on the created object.
Bytes CreatedPayload(uint32_t id, int32_t resourceHash, uint32_t ownerId, double createTime = 0) {
  BinaryWriter w;
  w.WriteUInt32(id);
  w.WriteInt32(resourceHash);
  w.WriteDouble(createTime);
  BinaryWriterUtil::Write(w, Vector3(1, 2, 3));
  BinaryWriterUtil::Write(w, Vector3(0, 90, 0));
  w.WriteInt32(5);
  w.WriteBoolean(false);
  w.WriteSingle(0);
  w.WriteUInt32(ownerId);
  return w.Take();
}

// The entries go in a block with its length in front, after the object's id.
Bytes ParamsPayload(uint32_t id, std::vector<ParamState> entries) {
  BinaryWriter record;
  ParamStateRecord::Write(record, entries);
  BinaryWriter w;
  w.WriteUInt32(id);
  w.WriteBlock32(record.bytes());
  return w.Take();
}

// The method travels as the hash of its name. Object id and hash appear twice, once in the outer
// payload and once inside the record, and both are taken from the same values here.
Bytes CallPayload(uint32_t id, const std::string& method, uint32_t caller, std::vector<NetValue> args) {
  RemoteCallRecord call{id, NetworkObject::NameToHash(method), 0, std::move(args)};
  BinaryWriter record;
  call.Write(record);
  BinaryWriter w;
  w.WriteUInt32(id);
  w.WriteInt32(call.MethodHash);
  w.WriteUInt32(caller);
  w.WriteByte(0);
  w.WriteBlock32(record.bytes());
  return w.Take();
}

// The player id given to this client comes first, then the whole snapshot as one block with its
// length in front.
Bytes WelcomePayload(uint32_t me, const NetSnapshot& s) {
  BinaryWriter w;
  w.WriteUInt32(me);
  w.WriteBlock32(s.Write());
  return w.Take();
}

// Tests hand byte frames straight to the handler and step the engine by hand, so no connection is
// needed and time moves only when a test runs a frame.
class HandlerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterMethods();
    // The template is run for each object created from this hash, so every box gets its own three
    // components.
    boxHash = NetworkResources::Register("Props/Box", engine::ObjectTemplate([] {
                                           engine::Object* o = engine::Object::Create("Box");
                                           o->AddComponent<NetworkObject>();
                                           o->AddComponent<NetworkTransform>();
                                           o->AddComponent<Turret>();
                                           return o;
                                         }));
    h = GameNetworkHandler::Instance();
    // Makes objects with owner 1 the client's own; the tests use owner 2 for another player's.
    h->MyPlayerId = 1;
    engine::Loop::Frame(dt);  // the handler starts
  }

  // Delivers a frame, then runs frames until the replay clock has reached `time`.
  void Deliver(const Bytes& frame) { h->OnIncomeBytes_fromNetwork(frame); }
  // The Time frame comes first, because the replay clock never passes the last server time and
  // would otherwise stop short. The limit of 600 frames, ten seconds at this step, ends the loop
  // if the clock sticks.
  void ReplayUntil(double time) {
    Deliver(Frame(time, ServerAction::Time, TimePayload(time)));
    for (int i = 0; i < 600 && GameNetworkHandler::Time() < time; ++i) engine::Loop::Frame(dt);
  }
  // Creation takes effect when the replay reaches its stamp, so the clock is run 0.05 s beyond it.
  // The result is null if nothing was made.
  NetworkObject* CreateBox(uint32_t id, uint32_t owner, double at) {
    Deliver(Frame(at, ServerAction::ObjectCreated, CreatedPayload(id, boxHash, owner, at)));
    ReplayUntil(at + 0.05);
    return h->GetNetObject(id);
  }

  static constexpr float dt = 1.0f / 60.0f;
  int32_t boxHash = 0;
  GameNetworkHandler* h = nullptr;
};

}  // namespace

TEST_F(HandlerTest, NothingIsReplayedBeforeAServerTimeIsSeen) {
  // Stamped 0, the same as the starting clock, so the welcome has to wait until a server time
  // above 0 arrives.
  Deliver(Frame(0.0, ServerAction::Welcome, WelcomePayload(1, NetSnapshot{})));
  for (int i = 0; i < 10; ++i) engine::Loop::Frame(dt);
  EXPECT_EQ(h->LastTime, 0.0);
  EXPECT_EQ(GameNetworkHandler::TimeView(), 0.0);
  EXPECT_FALSE(log->Contains("Load Client snapshot"));

  // A later server time lets the welcome stamped 0 run in the first step.
  Deliver(Frame(0.1, ServerAction::Time, TimePayload(0.1)));
  // LastTime changes on delivery, before any frame has run.
  EXPECT_EQ(h->LastTime, 0.1);
  engine::Loop::Frame(dt);
  EXPECT_TRUE(log->Contains("Load Client snapshot"));
  EXPECT_EQ(GameNetworkHandler::DeltaTime(), 1.0f / 60.0f);
  // The replay clock never passes the last server time.
  for (int i = 0; i < 30; ++i) engine::Loop::Frame(dt);
  // The 31 frames last about half a second, but the last server time is 0.1, so the clock must
  // hold there.
  EXPECT_LE(GameNetworkHandler::TimeView(), h->LastTime);
}

// The client's own object gets a second object, the mirror, which shows the state as the server
// reports it. Control stays with the original.
TEST_F(HandlerTest, OwnObjectComesWithItsMirrorAndBothGetParameters) {
  NetworkObject* box = CreateBox(7, 1, 0.1);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->gameObject().name(), "Box 7");
  EXPECT_TRUE(box->HasControl());
  EXPECT_EQ(box->transform().position(), Vector3(1, 2, 3));
  NetworkObject* mirror = box->TargetMirror.get();
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->gameObject().name(), "Box 7_mirror");
  EXPECT_TRUE(mirror->IsMirror);
  EXPECT_FALSE(mirror->HasControl());
  EXPECT_EQ(h->GetNetObject(7), box);  // the mirror is not listed by id
  // The full list holds both the object and its mirror, while the lookup by id gives the original
  // alone.
  EXPECT_EQ(h->netObjects.size(), 2u);

  Deliver(Frame(0.2, ServerAction::Parameters,
                ParamsPayload(7, {{NetworkObject::NameToHash("position"), 0.2, Vector3(9, 0, 0)}})));
  // Parameters are readable straight after delivery, with no frame in between; the mirror's
  // transform follows on the next frame.
  EXPECT_EQ(box->GetVector3("position"), Vector3(9, 0, 0));
  EXPECT_EQ(mirror->GetVector3("position"), Vector3(9, 0, 0));
  engine::Loop::Frame(dt);
  EXPECT_EQ(mirror->transform().position(), Vector3(9, 0, 0));

  // Another player's object has no mirror; parameters for unknown objects are ignored.
  NetworkObject* theirs = CreateBox(8, 2, 0.3);
  ASSERT_NE(theirs, nullptr);
  EXPECT_FALSE(theirs->TargetMirror);
  EXPECT_FALSE(theirs->IsOwner());
  Deliver(Frame(0.4, ServerAction::Parameters, ParamsPayload(99, {{1, 0.4, true}})));
  // Box, mirror and the other player's object make three, so the parameters for id 99 created
  // nothing.
  EXPECT_EQ(h->netObjects.size(), 3u);
}

TEST_F(HandlerTest, MirrorsSendNoChangesButTheActionStillGoes) {
  NetworkObject* box = CreateBox(7, 1, 0.1);
  ASSERT_NE(box, nullptr);
  GameNetworkHandler::IsSandBox() = false;  // keep the batch from going anywhere
  // Both queues are emptied so that work left from creating the box does not add to the byte
  // count.
  h->outputBuffer.clear();
  h->changedNetworksParam.clear();
  box->TargetMirror->SetInt("hp", 3);
  // The mirror is put in the changed list by hand, to prove that its value is left out when the
  // batch is built.
  h->changedNetworksParam.emplace_back(box->TargetMirror.get());
  h->timer_PingSyncFPS = 0;
  // The counter is a running total, so the test measures the difference over one frame.
  const int64_t before = GameNetworkHandler::OutputBytes();
  engine::Loop::Frame(dt);
  // One batch holding one action 10 with no record: 2 + 4 + (1 + 8 + 4 + 2).
  EXPECT_EQ(GameNetworkHandler::OutputBytes() - before, 21);
}

// Two separate failures: a hash that was never registered can only be reported by number, while a
// name registered without a template is reported by name.
TEST_F(HandlerTest, UnknownResourcesAreLoggedAndNothingIsMade) {
  Deliver(Frame(0.1, ServerAction::ObjectCreated, CreatedPayload(3, 12345, 1)));
  NetworkResources::Register("Props/Missing");
  Deliver(Frame(0.1, ServerAction::ObjectCreated, CreatedPayload(4, NetworkObject::NameToHash("Props/Missing"), 1)));
  ReplayUntil(0.2);
  EXPECT_TRUE(log->Contains("Not found resource hash (12345)"));
  EXPECT_TRUE(log->Contains("Not found resource (Props/Missing)"));
  EXPECT_TRUE(h->netObjects.empty());
}

TEST_F(HandlerTest, PongSetsThePingNoLowerThanTheLagFloor) {
  ReplayUntil(1.0);
  // No frame runs until the shown ping is checked, so the local time read here stays valid for all
  // four pongs.
  const float now = GameNetworkHandler::LocalTime();
  BinaryWriter w;
  // A pong returns the local time at which the ping was sent. Sent 0.25 s ago gives 250 ms.
  w.WriteSingle(now - 0.25f);
  Deliver(Frame(1.0, ServerAction::Pong, w.bytes()));
  EXPECT_NEAR(h->rawPing, 250.0f, 0.01f);

  BinaryWriter future;
  // A send time one second ahead would give -1000 ms, which is raised to the floor: 0 at first,
  // then 30 once the lag setting is 30.
  future.WriteSingle(now + 1.0f);
  Deliver(Frame(1.0, ServerAction::Pong, future.bytes()));
  EXPECT_EQ(h->rawPing, 0.0f);
  GameNetworkHandler::LagPing() = 30;
  Deliver(Frame(1.0, ServerAction::Pong, w.bytes()));
  EXPECT_NEAR(h->rawPing, 250.0f, 0.01f);
  Deliver(Frame(1.0, ServerAction::Pong, future.bytes()));
  EXPECT_EQ(h->rawPing, 30.0f);
  // The shown ping moves toward the measurement through its smoothing stages.
  for (int i = 0; i < 120; ++i) engine::Loop::Frame(dt);
  EXPECT_GT(GameNetworkHandler::Ping(), 20.0f);
}

// While rewinding, an incoming frame neither moves the server time nor joins the recording. The
// same frame is accepted and recorded once the rewind ends.
TEST_F(HandlerTest, RewindingDropsFramesUnrecorded) {
  h->RewindBegin(1.0f);
  const size_t recorded = h->rewind_incomeBytes.size();
  Deliver(Frame(5.0, ServerAction::Time, TimePayload(5.0)));
  EXPECT_EQ(h->LastTime, 0.0);
  EXPECT_EQ(h->rewind_incomeBytes.size(), recorded);
  h->RewindEnd();
  Deliver(Frame(5.0, ServerAction::Time, TimePayload(5.0)));
  EXPECT_EQ(h->LastTime, 5.0);
  EXPECT_EQ(h->rewind_incomeBytes.size(), recorded + 1);
}

TEST_F(HandlerTest, RemoteCallsReachTheirMethodsWithTypedArguments) {
  NetworkObject* box = CreateBox(7, 2, 0.1);
  ASSERT_NE(box, nullptr);
  Turret* turret = box->gameObject().GetComponent<Turret>();
  // Three calls in one frame: a failing one between two good ones.
  Deliver(Frame(0.2, ServerAction::RemoteCall,
                CallPayload(7, "Aim", 2, {int32_t{3}, 1.5f, std::string("abc"), Vector3(0, 0, 4)})));
  // Carries the same stamp as the calls around it, so the exception has to be caught per call and
  // not per step.
  Deliver(Frame(0.2, ServerAction::RemoteCall, CallPayload(7, "Boom", 2, {int32_t{1}})));
  Deliver(Frame(0.2, ServerAction::RemoteCall, CallPayload(7, "Reload", 5, {})));
  // Arguments that do not fit the method: dropped.
  Deliver(
      Frame(0.2, ServerAction::RemoteCall, CallPayload(7, "Aim", 2, {1.5f, 1.5f, std::string("x"), Vector3(0.0f)})));
  // One argument too many for a method that takes none; the call is dropped and not run with the
  // extra ignored.
  Deliver(Frame(0.2, ServerAction::RemoteCall, CallPayload(7, "Reload", 2, {int32_t{1}})));
  // A method nobody registered, and an object nobody has.
  Deliver(Frame(0.2, ServerAction::RemoteCall, CallPayload(7, "Nothing", 2, {})));
  // Neither the unregistered method nor the unknown object may disturb the valid calls.
  Deliver(Frame(0.2, ServerAction::RemoteCall, CallPayload(70, "Reload", 2, {})));
  ReplayUntil(0.3);
  // Just the two valid calls ran, in the order sent. The first reads as caller 2, then 3, 1.5, the
  // text and the vector's z.
  EXPECT_EQ(turret->calls, (std::vector<std::string>{"Aim 2 3 1.500000 abc 4.000000", "Reload"}));
  EXPECT_TRUE(log->Contains("Remote call Boom failed: jammed"));
  EXPECT_TRUE(log->Contains("Argument 0 of Aim is float"));
  EXPECT_TRUE(log->Contains("Reload takes 0 arguments, the call carries 1"));
  // The caller that the server never introduced is known by its id.
  ASSERT_NE(h->GetPlayer(5u), nullptr);
  EXPECT_FALSE(h->GetPlayer(5u)->IsMe);
}

TEST_F(HandlerTest, FixedStepMethodsRunPerReplayStepByOrder) {
  std::vector<std::string> order;
  NetworkObject* box = CreateBox(7, 2, 0.1);
  ASSERT_NE(box, nullptr);
  Turret* turret = box->gameObject().GetComponent<Turret>();
  turret->order = &order;
  const int before = turret->steps;
  // The clock goes from about 0.15 to 0.5, roughly 21 steps of 1/60 s, so at least 20 is a fair
  // lower bound.
  ReplayUntil(0.5);
  EXPECT_GE(turret->steps - before, 20);
  EXPECT_GT(turret->views, 0);

  NetworkResources::Register("Props/Mast", engine::ObjectTemplate([] {
                               engine::Object* o = engine::Object::Create("Mast");
                               o->AddComponent<NetworkObject>();
                               engine::Object* top = engine::Object::Create("Top");
                               // The radar sits on a child, so the handler has to find step
                               // methods below the network object too.
                               top->transform().SetParent(&o->transform());
                               top->AddComponent<Radar>();
                               return o;
                             }));
  Deliver(Frame(0.5, ServerAction::ObjectCreated, CreatedPayload(9, NetworkObject::NameToHash("Props/Mast"), 2, 0.5)));
  ReplayUntil(0.55);
  NetworkObject* mast = h->GetNetObject(9);
  ASSERT_NE(mast, nullptr);
  mast->gameObject().transform().Find("Top")->gameObject().GetComponent<Radar>()->order = &order;
  // The turret has been logging since the start of the test, so its old entries are dropped before
  // the order is compared.
  order.clear();
  ReplayUntil(0.6);
  ASSERT_GE(order.size(), 2u);
  // The box was created first, so plain creation order would put the turret ahead; the registered
  // order decides across objects.
  EXPECT_EQ(order[0], "radar");  // order 5 before order 1
  EXPECT_EQ(order[1], "turret");
}

TEST_F(HandlerTest, DestroyedObjectGoesWithItsMirror) {
  NetworkObject* box = CreateBox(7, 1, 0.1);
  ASSERT_NE(box, nullptr);
  // These references turn false when their target is destroyed, so they can be tested afterwards,
  // unlike the raw pointer.
  engine::Ref<NetworkObject> original(box), mirror(box->TargetMirror.get());
  BinaryWriter w;
  w.WriteUInt32(7);
  Deliver(Frame(0.2, ServerAction::ObjectDestroyed, w.bytes()));
  ReplayUntil(0.3);
  EXPECT_FALSE(original);
  EXPECT_FALSE(mirror);
  EXPECT_EQ(h->GetNetObject(7), nullptr);
  EXPECT_TRUE(h->netObjects.empty());
}

// Both boxes share a parent, and their steps must still be tracked per object: removing one may
// not drop the step methods of the other.
TEST_F(HandlerTest, DestroyingOneObjectKeepsTheStepsOfItsNeighbours) {
  engine::Object* root = engine::Object::Create("World");
  NetworkObject* gone = CreateBox(7, 2, 0.1);
  NetworkObject* kept = CreateBox(8, 2, 0.2);
  ASSERT_TRUE(gone && kept);
  gone->transform().SetParent(&root->transform());
  kept->transform().SetParent(&root->transform());
  BinaryWriter w;
  w.WriteUInt32(7);
  Deliver(Frame(0.3, ServerAction::ObjectDestroyed, w.bytes()));
  ReplayUntil(0.4);
  ASSERT_EQ(h->GetNetObject(7), nullptr);
  Turret* turret = kept->gameObject().GetComponent<Turret>();
  // Counted after the destruction, so steps made before it cannot satisfy the check.
  const int before = turret->steps;
  ReplayUntil(0.6);
  EXPECT_GT(turret->steps, before);
}

TEST_F(HandlerTest, DestroyRequestHasItsOwnAction) {
  NetworkObject* box = CreateBox(7, 1, 0.1);
  ASSERT_NE(box, nullptr);
  h->outputBuffer.clear();
  h->NetDestroy(*box);
  // No frame runs after the request, so the action is still in the buffer and can be read back.
  ASSERT_EQ(h->outputBuffer.size(), 1u);
  const ClientActionView action = NetWire::ReadClientAction(h->outputBuffer[0]);
  EXPECT_EQ(action.Type, ClientAction::Destroy);
  EXPECT_NE(action.Type, ClientAction::Ping);
  // The payload is the object's id alone, 7 as four bytes with the lowest first.
  EXPECT_EQ(Bytes(action.Payload.begin(), action.Payload.end()), (Bytes{7, 0, 0, 0}));
}

TEST_F(HandlerTest, WelcomeReplacesTheWorldAndABrokenOneReplacesNothing) {
  NetworkObject* old = CreateBox(7, 1, 0.1);
  ASSERT_NE(old, nullptr);
  NetSnapshot s;
  s.Time = 0.5;
  // Lists only player 2, leaving out the local player, who must be known after loading all the
  // same.
  s.Players = {{2, "other", 0.2}};
  NetSnapshot::ObjectEntry entry;
  entry.Id = 3;
  entry.ResourceHash = boxHash;
  entry.OwnerId = 2;
  BinaryWriter params;
  ParamStateRecord::Write(params, {{NetworkObject::NameToHash("position"), 0.4, Vector3(4, 0, 0)}});
  // The parameters travel inside the object's entry, so the position is set by the welcome without
  // a separate Parameters frame.
  entry.Params = params.bytes();
  s.Objects = {entry};

  Bytes broken = WelcomePayload(1, s);
  // Cuts the last four bytes, so the block is shorter than the length in front of it says. The
  // whole snapshot must be read before the old world is removed, or this frame would leave the
  // client with nothing.
  broken.resize(broken.size() - 4);
  Deliver(Frame(0.3, ServerAction::Welcome, broken));
  ReplayUntil(0.4);
  EXPECT_EQ(h->GetNetObject(7), old);
  EXPECT_TRUE(log->Contains("Dropped server action 1"));

  Deliver(Frame(0.5, ServerAction::Welcome, WelcomePayload(1, s)));
  ReplayUntil(0.55);
  // The old box is gone from here on, so its pointer must not be used again.
  EXPECT_EQ(h->GetNetObject(7), nullptr);
  NetworkObject* loaded = h->GetNetObject(3);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetVector3("position"), Vector3(4, 0, 0));
  ASSERT_NE(loaded->Owner, nullptr);
  EXPECT_EQ(loaded->Owner->AccountId, "other");
  ASSERT_NE(h->GetPlayer(1u), nullptr);  // the local player is known even when the snapshot omits it
  EXPECT_TRUE(h->GetPlayer(1u)->IsMe);
}

TEST_F(HandlerTest, BadServerActionsAreDroppedAndTheClientGoesOn) {
  Bytes truncated = CreatedPayload(7, boxHash, 1);
  // Twelve bytes hold the id, the hash and half of the eight-byte creation time.
  truncated.resize(12);
  Deliver(Frame(0.1, ServerAction::ObjectCreated, truncated));
  Deliver(Frame(0.1, 77, {1, 2, 3}));
  // Id 1, then a block length of 0x7FFFFFFF with no bytes behind it; the length must be checked
  // against what is left before it is used.
  Deliver(Frame(0.1, ServerAction::Parameters, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
  // Too short to be a frame at all, so it is refused before any action type is known.
  Deliver(Bytes{1, 2, 3});
  // Three bytes cannot hold even the four-byte object id.
  Deliver(Frame(0.1, ServerAction::RemoteCall, {1, 0, 0}));
  // A valid creation after all the bad input shows that the handler still replays.
  NetworkObject* box = CreateBox(8, 1, 0.2);
  EXPECT_NE(box, nullptr);
  EXPECT_TRUE(log->Contains("Dropped server action 11"));
  EXPECT_TRUE(log->Contains("unknown type 77"));
  EXPECT_TRUE(log->Contains("Dropped server action 20"));
  EXPECT_TRUE(log->Contains("Dropped a server frame"));
  EXPECT_TRUE(log->Contains("Dropped server action 15"));
}

// The key is held for one frame and released for one, so the second round is a new press. It then
// clears a handler that is already empty, which must do no harm.
TEST_F(HandlerTest, ClearingTwiceLeavesTheHandlerEmpty) {
  NetworkObject* box = CreateBox(7, 1, 0.1);
  ASSERT_NE(box, nullptr);
  for (int press = 0; press < 2; ++press) {
    engine::Input::SetKey("h", true);
    engine::Loop::Frame(dt);
    engine::Input::SetKey("h", false);
    engine::Loop::Frame(dt);
  }
  EXPECT_TRUE(h->netObjects.empty());
  // The local player is cleared along with the objects and the id lookup.
  EXPECT_TRUE(h->players_playerId.empty());
  EXPECT_TRUE(h->idToNetObjects.empty());
}
