// The in-process game server's session, driven through client batches and observed through the
// frames each player receives.
#include "sandbox/s_game_session.h"

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include "sandbox/binary_writer_util.h"
#include "sandbox/net_wire.h"
#include "sandbox/network_object.h"
#include "test_support.h"

using namespace Velmo::GameNetwork::General;
using Core::ServerSide::SGameSession;
using Core::ServerSide::SNetworkObject;
using Core::ServerSide::SPlayer;
using engine::Vector3;
using Bytes = std::vector<uint8_t>;

namespace {

// The payload is an owned copy, because the receiver is handed only a view of the frame and the
// tests read the actions long after that call has returned. The time is that of the whole frame,
// so actions that arrive together share it.
struct Received {
  uint8_t type;
  double time;
  Bytes payload;
};

// The frames a player got, as actions.
struct Inbox {
  std::vector<Received> actions;
  // The callback holds a pointer to this inbox, so the inbox must stay alive and in place for as
  // long as the session may send to the player.
  SPlayer::Receiver Receiver() {
    return [this](std::span<const uint8_t> frame) {
      const auto view = NetWire::ReadServerFrame(frame);
      // A failed assert here leaves just this callback: the frame adds no actions and the test
      // body runs on with the failure recorded.
      ASSERT_TRUE(view);
      for (const auto& a : view->Actions)
        actions.push_back({a.Type, view->Time, Bytes(a.Payload.begin(), a.Payload.end())});
    };
  }
  std::vector<Received> Of(uint8_t type) const {
    std::vector<Received> out;
    std::copy_if(actions.begin(), actions.end(), std::back_inserter(out),
                 [type](const Received& r) { return r.type == type; });
    return out;
  }
  void Clear() { actions.clear(); }
};

// Wraps the actions as a client would, in the order given and all with the same time stamp. The
// order matters to tests that send two values for one parameter and expect the later one to win.
Bytes Batch(std::initializer_list<std::pair<uint8_t, Bytes>> actions, double time = 0.0) {
  std::vector<Bytes> list;
  for (const auto& [type, payload] : actions) list.push_back(NetWire::MakeClientAction(type, time, payload));
  return NetWire::MakeClientBatch(list);
}

// The fields go out in the order the session reads them, so a change to the instantiate format has
// to be made here too. The fixed rotation (0, 90, 0) is what the first test looks for on the
// created object.
Bytes InstantiatePayload(const Vector3& position, int32_t resourceHash = 77) {
  BinaryWriter w;
  w.WriteInt32(resourceHash);
  BinaryWriterUtil::Write(w, position);
  BinaryWriterUtil::Write(w, Vector3(0, 90, 0));
  w.WriteInt32(5);
  w.WriteBoolean(false);
  w.WriteSingle(0);
  return w.Take();
}

// One record, preceded by a count of 1 and wrapped in a length-prefixed block. The record is
// written to its own writer first, since its size must be known before the block can be.
Bytes ParamsPayload(uint32_t objectId, std::vector<ParamChange> entries) {
  ParamChangeRecord record{objectId, std::move(entries)};
  BinaryWriter inner;
  record.Write(inner);
  BinaryWriter w;
  w.WriteUInt16(1);
  w.WriteBlock32(inner.bytes());
  return w.Take();
}

// The method travels as the hash of its name, which is why the tests compare against NameToHash
// and not against a string.
Bytes CallPayload(uint32_t objectId, const std::string& method, uint8_t mode, std::vector<NetValue> args = {}) {
  RemoteCallRecord call{objectId, NetworkObject::NameToHash(method), mode, std::move(args)};
  BinaryWriter w;
  call.Write(w);
  return w.Take();
}

Bytes U32(uint32_t v) {
  BinaryWriter w;
  w.WriteUInt32(v);
  return w.Take();
}

// Fixture that owns one session per test and plays the clients' side of it: Enter connects a
// player to an Inbox, Spawn creates an object through a client batch, and the tests then call
// OnData, ParamStep or TimeStep and look at what the inboxes hold. With no loop pass running in
// between, the number of frames depends on the test's own calls alone.
class GameServerTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The loops idle: the tests run each pass themselves.
    SGameSession::TimeLoopPeriod() = std::chrono::hours(1);
    // Both periods are static settings, so they are set before the session is created and Init is
    // called.
    SGameSession::ParamLoopPeriod() = std::chrono::hours(1);
    session = std::make_unique<SGameSession>();
    session->Init();
  }
  void TearDown() override {
    // The session goes before the base fixture takes the engine down, the reverse of the order in
    // SetUp.
    session.reset();
    EngineTest::TearDown();
  }

  // Returns what EnterPlayer returns, which is null if the account is already in the session. The
  // id is drawn before that is known, so a refused entry uses one up. The receiver has to be set
  // before entering, because the welcome is sent during EnterPlayer.
  SPlayer* Enter(const std::string& account, Inbox& inbox, const Vector3& viewPoint = Vector3(0.0f)) {
    auto p = std::make_unique<SPlayer>();
    p->AccountId = account;
    p->Id = session->GeneratePlayerId();
    p->ViewRadius = SGameSession::kDefaultViewRadius;
    p->ViewPoint = viewPoint;
    p->receiver = inbox.Receiver();
    return session->EnterPlayer(std::move(p));
  }

  SNetworkObject* Spawn(SPlayer& owner, const Vector3& position) {
    session->OnData(owner.Id, Batch({{ClientAction::Instantiate, InstantiatePayload(position)}}));
    // Despite its name, NextNetworkObjectId gives the id handed out last: after the first spawn it
    // is 1, the id of the new object. The lookup therefore has to follow the batch directly,
    // before anything else is created.
    return session->GetNetworkObject(session->NextNetworkObjectId());
  }

  static NetSnapshot WelcomeSnapshot(const Received& welcome) {
    BinaryReader r(welcome.payload);
    // The player's own id comes before the snapshot block and has to be read past.
    r.ReadUInt32();
    return NetSnapshot::Read(r.ReadBlock32());
  }

  std::unique_ptr<SGameSession> session;
};

}  // namespace

TEST_F(GameServerTest, IdsStartAtOneAndObjectIdsRestartAfterClear) {
  Inbox a;
  SPlayer* first = Enter("a", a);
  EXPECT_EQ(first->Id, 1u);
  SNetworkObject* o = Spawn(*first, Vector3(0.0f));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Id, 1u);
  EXPECT_EQ(o->Rotation, Vector3(0, 90, 0));
  session->Clear();
  // Clear restarts the object ids but not the player ids: object 1 was in use before and is given
  // again, while the next player gets 2 because player 1 has been handed out.
  EXPECT_EQ(session->GenerateNetworkId(), 1u);
  EXPECT_EQ(session->GeneratePlayerId(), 2u);
  EXPECT_EQ(session->NetworkObjectCount(), 0u);
}

TEST_F(GameServerTest, EnteringWelcomesOnceWithTheViewSnapshot) {
  Inbox a, b, again;
  SPlayer* owner = Enter("a", a);
  ASSERT_EQ(a.Of(ServerAction::Welcome).size(), 1u);
  // Of returns a temporary list, so the payload is copied to a local that outlives the reader
  // working on it. The same pattern recurs in the tests below.
  const Bytes rBytes = a.Of(ServerAction::Welcome).at(0).payload;
  BinaryReader r(rBytes);
  EXPECT_EQ(r.ReadUInt32(), owner->Id);

  Spawn(*owner, Vector3(10, 0, 0));
  // The object at x = 10 is 40 away from this view point, which is within the default view radius,
  // so it belongs in the welcome.
  Enter("b", b, Vector3(50, 0, 0));
  const auto bWelcomes = b.Of(ServerAction::Welcome);
  const NetSnapshot seen = WelcomeSnapshot(bWelcomes.at(0));
  ASSERT_EQ(seen.Objects.size(), 1u);
  ASSERT_EQ(seen.Players.size(), 1u);  // owners of what is in view only
  EXPECT_EQ(seen.Players[0].AccountId, "a");
  EXPECT_EQ(seen.LastObjectId, 1u);
  EXPECT_EQ(seen.SendRateMs, 100);

  // The same account again: nothing changes, nothing is sent.
  EXPECT_EQ(Enter("a", again), nullptr);
  EXPECT_TRUE(again.actions.empty());
  EXPECT_EQ(session->playersList().size(), 2u);

  // Players present but no object in range: an empty snapshot.
  const NetSnapshot empty = NetSnapshot::Read(session->Snapshot(Vector3(5000, 0, 0), 10));
  EXPECT_TRUE(empty.Players.empty());
  EXPECT_TRUE(empty.Objects.empty());
}

// The inboxes are cleared after both players have entered; otherwise the frames sent on entry
// would spoil the check that the other player receives nothing.
TEST_F(GameServerTest, PingIsAnsweredToTheSenderWithItsTime) {
  Inbox a, b;
  SPlayer* pa = Enter("a", a);
  Enter("b", b);
  a.Clear();
  b.Clear();
  BinaryWriter w;
  w.WriteSingle(1.5f);
  session->OnData(pa->Id, Batch({{ClientAction::Ping, w.bytes()}}));
  ASSERT_EQ(a.Of(ServerAction::Pong).size(), 1u);
  const Bytes rBytes = a.Of(ServerAction::Pong).at(0).payload;
  BinaryReader r(rBytes);
  EXPECT_EQ(r.ReadSingle(), 1.5f);
  EXPECT_TRUE(b.actions.empty());
}

TEST_F(GameServerTest, OwnerUpdatesReachViewersOncePerStepWithTheLastValue) {
  Inbox a, b;
  SPlayer* owner = Enter("a", a);
  SPlayer* other = Enter("b", b, Vector3(20, 0, 0));
  SNetworkObject* o = Spawn(*owner, Vector3(0.0f));
  ASSERT_EQ(b.Of(ServerAction::ObjectCreated).size(), 1u);

  // The session's time is set apart from the batch's 0.75 so that the two can be told apart below:
  // the frame carries 1.0 and the parameter entry 0.75.
  session->Time = 1.0;
  session->OnData(
      owner->Id,
      Batch({{ClientAction::ParamChanges, ParamsPayload(o->Id, {{SNetworkObject::PositionHash, Vector3(3, 0, 0)}})},
             {ClientAction::ParamChanges, ParamsPayload(o->Id, {{SNetworkObject::PositionHash, Vector3(4, 0, 0)}})}},
            0.75));
  // The position is applied while the batch is handled, before any ParamStep. The step governs
  // just the sending, and by then the 3 has been overwritten by the 4.
  EXPECT_EQ(o->Position, Vector3(4, 0, 0));
  // Not the owner: ignored.
  session->OnData(
      other->Id,
      Batch({{ClientAction::ParamChanges, ParamsPayload(o->Id, {{SNetworkObject::PositionHash, Vector3(9, 0, 0)}})}}));
  EXPECT_EQ(o->Position, Vector3(4, 0, 0));
  EXPECT_TRUE(log->Contains("which it does not own"));

  a.Clear();
  b.Clear();
  session->ParamStep();
  // The owner is sent its own change as well, so both inboxes must hold exactly one update.
  for (Inbox* inbox : {&a, &b}) {
    const auto updates = inbox->Of(ServerAction::Parameters);
    ASSERT_EQ(updates.size(), 1u);
    BinaryReader r(updates[0].payload);
    EXPECT_EQ(r.ReadUInt32(), o->Id);
    BinaryReader rr(r.ReadBlock32());
    const auto entries = ParamStateRecord::Read(rr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Value, NetValue(Vector3(4, 0, 0)));
    EXPECT_EQ(entries[0].UpdateTime, 0.75);  // the owner's stamp
    EXPECT_EQ(updates[0].time, 1.0);
  }
  a.Clear();
  // The first step used up the pending change, so a second one with nothing new sends nothing.
  session->ParamStep();
  EXPECT_TRUE(a.actions.empty());
}

// The caller does not own the object, and the call is still accepted. With these two players, mode
// 0 reaches both, mode 1 the owner but not the caller, and mode 2 neither.
TEST_F(GameServerTest, RemoteCallModes) {
  Inbox a, b;
  SPlayer* owner = Enter("a", a);
  SPlayer* caller = Enter("b", b);
  SNetworkObject* o = Spawn(*owner, Vector3(0.0f));
  struct Case {
    uint8_t mode;
    size_t toOwner, toCaller;
  };
  for (const Case c : {Case{0, 1, 1}, Case{1, 1, 0}, Case{2, 0, 0}}) {
    SCOPED_TRACE(int(c.mode));
    a.Clear();
    b.Clear();
    const Bytes call = CallPayload(o->Id, "Hit", c.mode, {int32_t{3}});
    session->OnData(caller->Id, Batch({{ClientAction::RemoteCall, call}}));
    EXPECT_EQ(a.Of(ServerAction::RemoteCall).size(), c.toOwner);
    EXPECT_EQ(b.Of(ServerAction::RemoteCall).size(), c.toCaller);
    if (c.toOwner) {
      // The forwarded frame repeats the object, the method and the mode and adds the caller's id,
      // followed by the client's original call as a block.
      const Bytes rBytes = a.Of(ServerAction::RemoteCall).at(0).payload;
      BinaryReader r(rBytes);
      EXPECT_EQ(r.ReadUInt32(), o->Id);
      EXPECT_EQ(r.ReadInt32(), NetworkObject::NameToHash("Hit"));
      EXPECT_EQ(r.ReadUInt32(), caller->Id);
      EXPECT_EQ(r.ReadByte(), c.mode);
      const auto forwarded = r.ReadBlock32();
      EXPECT_EQ(Bytes(forwarded.begin(), forwarded.end()), call);  // unchanged
    }
  }
}

// Walks one viewer from out of range to in range and out again, with a change of "hp" at each
// stage: 7 is missed as an update, 6 is delivered, 5 is missed.
TEST_F(GameServerTest, FarPlayerGetsNothingUntilItComesNear) {
  Inbox a, far;
  SPlayer* owner = Enter("a", a);
  SPlayer* viewer = Enter("far", far, Vector3(5000, 0, 0));
  SNetworkObject* o = Spawn(*owner, Vector3(0.0f));
  session->OnData(
      owner->Id,
      Batch({{ClientAction::ParamChanges, ParamsPayload(o->Id, {{NetworkObject::NameToHash("hp"), int32_t{7}}})}}));
  session->ParamStep();
  session->OnData(viewer->Id, Batch({{ClientAction::RemoteCall, CallPayload(o->Id, "Hit", 0)}}));
  EXPECT_TRUE(far.Of(ServerAction::ObjectCreated).empty());
  EXPECT_TRUE(far.Of(ServerAction::Parameters).empty());
  EXPECT_TRUE(far.Of(ServerAction::RemoteCall).empty());
  EXPECT_EQ(a.Of(ServerAction::Parameters).size(), 1u);

  // Coming into range brings a second welcome, after the one on entry. Its snapshot carries the 7
  // set while the viewer was away, so the missed update does not have to be sent again.
  session->SetViewPoint(*viewer, Vector3(30, 0, 0));
  const auto welcomes = far.Of(ServerAction::Welcome);
  ASSERT_EQ(welcomes.size(), 2u);
  const NetSnapshot near = WelcomeSnapshot(welcomes[1]);
  ASSERT_EQ(near.Objects.size(), 1u);
  BinaryReader pr(near.Objects[0].Params);
  const auto params = ParamStateRecord::Read(pr);
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0].Value, NetValue(int32_t{7}));

  session->OnData(
      owner->Id,
      Batch({{ClientAction::ParamChanges, ParamsPayload(o->Id, {{NetworkObject::NameToHash("hp"), int32_t{6}}})}}));
  session->ParamStep();
  EXPECT_EQ(far.Of(ServerAction::Parameters).size(), 1u);

  // Leaving again stops the updates.
  session->SetViewPoint(*viewer, Vector3(-5000, 0, 0));
  session->OnData(
      owner->Id,
      Batch({{ClientAction::ParamChanges, ParamsPayload(o->Id, {{NetworkObject::NameToHash("hp"), int32_t{5}}})}}));
  session->ParamStep();
  // The count still stands at the one update for 6; the 5 was not delivered.
  EXPECT_EQ(far.Of(ServerAction::Parameters).size(), 1u);
}

TEST_F(GameServerTest, ObjectMovingIntoAViewIsIntroducedThere) {
  Inbox a, b;
  SPlayer* owner = Enter("a", a);
  Enter("b", b, Vector3(1000, 0, 0));
  SNetworkObject* o = Spawn(*owner, Vector3(0.0f));
  EXPECT_TRUE(b.Of(ServerAction::ObjectCreated).empty());
  session->OnData(owner->Id, Batch({{ClientAction::ParamChanges,
                                     ParamsPayload(o->Id, {{SNetworkObject::PositionHash, Vector3(950, 0, 0)}})}}));
  // The object is now 50 from the viewer, against 1000 before. The introduction and the parameters
  // that go with it arrive while the batch is handled, with no ParamStep run.
  ASSERT_EQ(b.Of(ServerAction::ObjectCreated).size(), 1u);
  const Bytes rBytes = b.Of(ServerAction::ObjectCreated).at(0).payload;
  BinaryReader r(rBytes);
  EXPECT_EQ(r.ReadUInt32(), o->Id);
  ASSERT_EQ(b.Of(ServerAction::Parameters).size(), 1u);
  // Moving within the view introduces nothing again.
  session->OnData(owner->Id, Batch({{ClientAction::ParamChanges,
                                     ParamsPayload(o->Id, {{SNetworkObject::PositionHash, Vector3(960, 0, 0)}})}}));
  EXPECT_EQ(b.Of(ServerAction::ObjectCreated).size(), 1u);
}

TEST_F(GameServerTest, OnlyTheOwnerDestroysAndViewersAreTold) {
  Inbox a, b;
  SPlayer* owner = Enter("a", a);
  SPlayer* other = Enter("b", b);
  SNetworkObject* o = Spawn(*owner, Vector3(0.0f));
  // The id is copied because o must not be read once the object has been destroyed.
  const uint32_t id = o->Id;
  session->OnData(other->Id, Batch({{ClientAction::Destroy, U32(id)}}));
  EXPECT_NE(session->GetNetworkObject(id), nullptr);
  EXPECT_TRUE(log->Contains("Refused to destroy object"));

  session->OnData(owner->Id, Batch({{ClientAction::Destroy, U32(id)}}));
  EXPECT_EQ(session->GetNetworkObject(id), nullptr);
  EXPECT_EQ(a.Of(ServerAction::ObjectDestroyed).size(), 1u);
  EXPECT_EQ(b.Of(ServerAction::ObjectDestroyed).size(), 1u);
  EXPECT_TRUE(NetSnapshot::Read(session->Snapshot()).Objects.empty());
  // A ping (the type the destroy request once shared) still only pings.
  EXPECT_TRUE(a.Of(ServerAction::Pong).empty());
}

TEST_F(GameServerTest, BadActionsAreDroppedAndTheRestOfTheBatchRuns) {
  Inbox a;
  SPlayer* owner = Enter("a", a);
  SNetworkObject* o = Spawn(*owner, Vector3(0.0f));
  a.Clear();
  BinaryWriter ping;
  ping.WriteSingle(2.5f);
  Bytes truncatedInstantiate = InstantiatePayload(Vector3(0.0f));
  // Ten bytes hold the four-byte hash and six bytes of what follows, so reading the payload runs
  // out before its fields are complete.
  truncatedInstantiate.resize(10);
  Bytes lengthPastTheEnd = NetWire::MakeClientAction(ClientAction::Ping, 0, ping.bytes());
  // Alters one byte of an otherwise good ping. Just one Pong is expected although the batch holds
  // two pings, so this one must be dropped without losing the actions behind it.
  lengthPastTheEnd[9] = 0x7F;

  // The good ping comes last on purpose: its answer shows that none of the five bad actions before
  // it ended the batch. The parameter action fails on value types, with a float for the position
  // and a Vector3 for the rotation.
  std::vector<Bytes> actions = {
      NetWire::MakeClientAction(ClientAction::Instantiate, 0, truncatedInstantiate),
      NetWire::MakeClientAction(99, 0, {}),
      lengthPastTheEnd,
      NetWire::MakeClientAction(
          ClientAction::ParamChanges, 0,
          ParamsPayload(o->Id, {{SNetworkObject::PositionHash, 1.5f}, {SNetworkObject::RotaionHash, Vector3(1.0f)}})),
      NetWire::MakeClientAction(ClientAction::Instantiate, 0, InstantiatePayload(Vector3(NAN, 0, 0))),
      NetWire::MakeClientAction(ClientAction::Ping, 0, ping.bytes()),
  };
  session->OnData(owner->Id, NetWire::MakeClientBatch(actions));
  // Still the one object from Spawn, so neither the truncated instantiate nor the one with a NaN
  // position created anything.
  EXPECT_EQ(session->NetworkObjectCount(), 1u);
  EXPECT_EQ(o->Position, Vector3(0.0f));
  // The refused value is not kept as a parameter either, so it cannot reach viewers or a snapshot
  // later.
  EXPECT_EQ(o->FindParam(SNetworkObject::PositionHash), nullptr);
  ASSERT_EQ(a.Of(ServerAction::Pong).size(), 1u);
  EXPECT_TRUE(log->Contains("Dropped an action from player 1"));
  EXPECT_TRUE(log->Contains("unknown type 99"));
  EXPECT_TRUE(log->Contains("Dropped \"position\" of object 1: a float"));
  EXPECT_TRUE(log->Contains("Dropped \"rotation\" of object 1: a Vector3"));
  EXPECT_TRUE(log->Contains("Refused an instantiate out of range"));

  // Batches from players the session does not know.
  session->OnData(42, Batch({{ClientAction::Ping, ping.bytes()}}));
  EXPECT_TRUE(log->Contains("unknown player 42"));
}

TEST_F(GameServerTest, SnapshotLoadRestoresObjectsAndRefusesBrokenData) {
  Inbox a;
  SPlayer* owner = Enter("a", a);
  SNetworkObject* o = Spawn(*owner, Vector3(10, 0, 0));
  session->OnData(
      owner->Id,
      Batch({{ClientAction::ParamChanges, ParamsPayload(o->Id, {{NetworkObject::NameToHash("hp"), int32_t{7}}})}},
            0.5));
  session->Time = 3.0;
  const Bytes saved = session->Snapshot();

  Bytes broken = saved;
  broken.resize(broken.size() - 3);
  EXPECT_THROW(session->LoadSnapshot(broken), NetReadError);
  // The load that threw has left the existing object in place.
  EXPECT_EQ(session->NetworkObjectCount(), 1u);

  session->Clear();
  // Resetting the time makes sure that the 3.0 seen after loading comes from the snapshot. The old
  // owner and o pointers are not used again; the restored ones are looked up afresh.
  session->Time = 0;
  session->LoadSnapshot(saved);
  EXPECT_EQ(session->Time, 3.0);
  // The id counter is restored as well, so new objects will not reuse the id of a loaded one.
  EXPECT_EQ(session->NextNetworkObjectId(), 1u);
  SNetworkObject* back = session->GetNetworkObject(1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Position, Vector3(10, 0, 0));
  ASSERT_NE(back->Owner, nullptr);
  // The object is tied to its restored owner again, recognised here by the account.
  EXPECT_EQ(back->Owner->AccountId, "a");
  const auto* hp = back->FindParam(NetworkObject::NameToHash("hp"));
  ASSERT_NE(hp, nullptr);
  EXPECT_EQ(hp->Value, NetValue(int32_t{7}));
  EXPECT_EQ(hp->UpdateTime, 0.5);
  // The restored player sees from the origin again.
  SPlayer* restored = session->GetPlayer("a");
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->ViewRadius, SGameSession::kDefaultViewRadius);
  EXPECT_EQ(NetSnapshot::Read(session->Snapshot(restored->ViewPoint, restored->ViewRadius)).Objects.size(), 1u);
}

TEST_F(GameServerTest, ExitTellsTheOthersAndStopsTheBatches) {
  Inbox a, b;
  SPlayer* leaving = Enter("a", a);
  Enter("b", b);
  // The test reads leaving->Id after this call, so it relies on ExitPlayer keeping the player
  // object alive.
  session->ExitPlayer(*leaving);
  ASSERT_EQ(b.Of(ServerAction::PlayerLeft).size(), 1u);
  const Bytes rBytes = b.Of(ServerAction::PlayerLeft).at(0).payload;
  BinaryReader r(rBytes);
  EXPECT_EQ(r.ReadUInt32(), leaving->Id);
  EXPECT_EQ(r.ReadString(), "a");
  a.Clear();
  BinaryWriter ping;
  ping.WriteSingle(1);
  session->OnData(leaving->Id, Batch({{ClientAction::Ping, ping.bytes()}}));
  EXPECT_TRUE(a.actions.empty());
  // The time goes to the player who stayed and no longer to the one who left. It is the first Time
  // action in b's inbox, since the session's own loop is idle.
  session->TimeStep();
  EXPECT_EQ(b.Of(ServerAction::Time).size(), 1u);
  EXPECT_TRUE(a.actions.empty());
}
