// Parameters, change tracking, remote-call records and the helpers of network objects.
#include "sandbox/network_object.h"

#include <gtest/gtest.h>

#include "core/flex_data.h"
#include "sandbox/binary_writer_util.h"
#include "sandbox/game_network_handler.h"
#include "sandbox/network_object_util.h"
#include "sandbox/network_transform.h"
#include "test_support.h"

using namespace Velmo::GameNetwork::General;
using Core::GameNetworkHandler;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using Bytes = std::vector<uint8_t>;

namespace {

// The tests share GameNetworkHandler's single instance, so changes made through one object show up
// in the handler's lists. A test that counts entries after several steps clears the list between
// them.
class NetworkObjectTest : public testing_support::EngineTest {
 protected:
  // The id is set after AddComponent, so it is in place before a test sets any parameter. The
  // default 7 is also the number that the dropped-record log line in a later test expects.
  NetworkObject* Make(uint32_t id = 7) {
    engine::Object* o = engine::Object::Create("Box");
    auto* n = o->AddComponent<NetworkObject>();
    n->Id = id;
    return n;
  }
  // Returns a reference to the handler's live list, so clear() in a test empties the handler's own
  // list and the next change starts again from zero entries.
  std::vector<engine::Ref<NetworkObject>>& changed() { return GameNetworkHandler::Instance()->changedNetworksParam; }
};

}  // namespace

// The held type is compared before the number, so int32 1 and float 1.0 differ. Scalars must match
// exactly, while vectors get a small tolerance.
TEST(NetworkObjectIsEqual, ComparesByTypeWithTheirTolerances) {
  struct Case {
    const char* what;
    NetValue a, b;
    bool equal;
  };
  const Quaternion q = engine::Quat::Euler(10, 20, 30);
  // The literal's type picks the alternative inside NetValue, hence the explicit int32_t{...} and
  // uint8_t{...}. A bare 5 would be an int32 and the byte and uint32 rows would test something
  // else.
  const std::vector<Case> cases = {
      {"null, null", std::monostate{}, std::monostate{}, true},
      {"null, value", std::monostate{}, int32_t{0}, false},
      {"value, null", int32_t{0}, std::monostate{}, false},
      {"bools", true, true, true},
      {"ints", int32_t{3}, int32_t{4}, false},
      {"int and float", int32_t{1}, 1.0f, false},
      {"uint32", uint32_t{5}, uint32_t{5}, true},
      {"bytes", uint8_t{5}, uint8_t{5}, true},
      {"int64", int64_t{1} << 40, int64_t{1} << 40, true},
      {"doubles", 0.1, 0.1, true},
      {"floats", 1.5f, 1.5f, true},
      {"floats that differ", 1.5f, 1.5000001f, false},
      {"int16", int16_t{-3}, int16_t{-3}, true},
      {"texts", std::string("a"), std::string("a"), true},
      {"vectors within 1e-5", Vector3(1, 2, 3), Vector3(1.000005f, 2, 3), true},
      {"vectors 1e-4 apart", Vector3(1, 2, 3), Vector3(1.0001f, 2, 3), false},
      {"2-vectors", Vector2(1, 2), Vector2(1, 2), true},
      {"same rotation", q, q, true},
      {"rotations 1 degree apart", q, q * engine::Quat::Euler(1, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NetworkObject::IsEqual(c.a, c.b), c.equal);
  }
  // A tree may have changed in place, so it always counts as changed.
  const auto tree = Velmo::Data::FlexData::Parse("{}");
  EXPECT_FALSE(NetworkObject::IsEqual(tree, tree));
}

// The list holds objects, not parameters: it tells which objects have something to report, however
// many of their parameters moved.
TEST_F(NetworkObjectTest, SettingTheHeldValueIsNoChange) {
  NetworkObject* o = Make();
  o->SetFloat("speed", 2.5f);
  ASSERT_EQ(changed().size(), 1u);
  changed().clear();
  o->SetFloat("speed", 2.5f);
  o->SetInt("n", 0);  // new parameter: a change even at the type's zero
  o->SetInt("n", 0);
  ASSERT_EQ(changed().size(), 1u);
  changed().clear();
  o->SetVector3("position", Vector3(1, 2, 3));
  // z moves by about 1e-6, inside the 1e-5 tolerance, so this set does not count as a change of
  // position.
  o->SetVector3("position", Vector3(1, 2, 3.000001f));
  o->SetBool("flag", false);
  o->SetBool("flag", true);
  EXPECT_EQ(changed().size(), 1u);  // listed once however many sets
  EXPECT_TRUE(o->GetBool("flag"));
}

// Asking for a parameter by name creates it with the default, marked isDefault. GetParam with
// false only looks up, so "missing" exists after GetInt while "never", which no getter touched,
// stays null.
TEST_F(NetworkObjectTest, GettersGiveTheDefaultUntilAValueIsSet) {
  NetworkObject* o = Make();
  EXPECT_EQ(o->GetInt("missing", 42), 42);
  Core::NetObject_Param* p = o->GetParam("missing", false);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isDefault);
  EXPECT_EQ(o->GetQuaternion("rot"), engine::Quat::identity);
  EXPECT_EQ(o->GetVector3("v"), Vector3(0.0f));
  EXPECT_TRUE(o->active());
  EXPECT_EQ(o->GetParam("never", false), nullptr);
  // A value of another type than asked for gives the default.
  o->SetFloat("mixed", 1.0f);
  // "mixed" holds a float, so GetInt falls back to its own default of -1. The stored value is not
  // converted or replaced, and GetFloat still finds 1.0.
  EXPECT_EQ(o->GetInt("mixed", -1), -1);
  EXPECT_EQ(o->GetFloat("mixed"), 1.0f);
}

TEST_F(NetworkObjectTest, ChangeRecordCarriesEveryParameterEverSet) {
  NetworkObject* o = Make(7);
  // An object with no parameter set yields an empty result, so there is no record to send.
  EXPECT_FALSE(o->GetChangeNetParamsData());
  o->SetVector3("position", Vector3(1, 0, 0));
  o->SetQuaternion("rotation", engine::Quat::identity);
  const auto record = o->GetChangeNetParamsData();
  ASSERT_TRUE(record);
  BinaryReader r(*record);
  const ParamChangeRecord back = ParamChangeRecord::Read(r);
  EXPECT_EQ(back.ObjectId, 7u);
  // Entries come in the order in which the parameters were first set, and the later check of
  // Entries[2] relies on that. Names do not travel; the hash stands in for them.
  ASSERT_EQ(back.Entries.size(), 2u);
  EXPECT_EQ(back.Entries[0].Hash, 134108999);
  EXPECT_EQ(back.Entries[0].Value, NetValue(Vector3(1, 0, 0)));
  EXPECT_EQ(back.Entries[1].Hash, 992657573);
  // A 2-vector or an unsigned value is tracked like any other but travels as null.
  o->SetVector2("v2", Vector2(1, 2));
  // Building a record does not use up the parameters: position and rotation are in this second one
  // too, which puts v2 at index 2.
  const auto withVector2 = o->GetChangeNetParamsData();
  BinaryReader r2(*withVector2);
  EXPECT_TRUE(IsNull(ParamChangeRecord::Read(r2).Entries[2].Value));
}

TEST_F(NetworkObjectTest, StateRecordAppliesKnownParametersAndSkipsOthers) {
  NetworkObject* o = Make();
  // A received record only fills parameters that the object already has, so "a" and "c" are
  // created first. "b" is left out on purpose and must not come into being.
  o->GetParam("a", true);
  o->GetParam("c", true);
  // The enter time is subtracted from the update time in a record to give LocalSetTime: for "c",
  // 4.5 - 1.0 = 3.5. The setting is shared static state, not a field of the object.
  GameNetworkHandler::MyEnterTime() = 1.0;
  BinaryWriter w;
  ParamStateRecord::Write(w, {{NetworkObject::NameToHash("a"), 3.0, int32_t{1}},
                              {NetworkObject::NameToHash("b"), 3.0, int32_t{2}},
                              {NetworkObject::NameToHash("c"), 4.5, std::string("x")}});
  o->SetNetParamData(w.bytes(), 0);
  EXPECT_EQ(o->GetInt("a"), 1);
  EXPECT_EQ(o->GetParam("b", false), nullptr);
  EXPECT_EQ(o->GetParam("c", false)->LocalSetTime, 3.5f);
  EXPECT_FALSE(o->GetParam("c", false)->isDefault);

  // A broken record applies nothing.
  Bytes cut = w.Take();
  // The lost byte belongs to the last entry, the text of "c". "a" stands whole before it, so this
  // shows that the record is read to its end before anything is applied.
  cut.resize(cut.size() - 1);
  // 9 differs from the 1 that the record holds for "a", so a partly applied record would show.
  o->SetInt("a", 9);
  o->SetNetParamData(cut, 0);
  EXPECT_EQ(o->GetInt("a"), 9);
  EXPECT_TRUE(log->Contains("Dropped parameters of object 7"));
}

// RPC does not call the method here; it appends one client action per call to the handler's output
// buffer, with the remote-call record as the payload.
TEST_F(NetworkObjectTest, RemoteCallQueuesItsRecord) {
  NetworkObject* o = Make(7);
  auto& out = GameNetworkHandler::Instance()->outputBuffer;
  o->RPC("Fire", NetRPCMode::ToOwner, {int32_t{3}, 1.5f});
  o->RPC("Reset");
  ASSERT_EQ(out.size(), 2u);
  const ClientActionView call = NetWire::ReadClientAction(out[0]);
  EXPECT_EQ(call.Type, ClientAction::RemoteCall);
  BinaryReader r(call.Payload);
  const RemoteCallRecord record = RemoteCallRecord::Read(r);
  EXPECT_EQ(record.ObjectId, 7u);
  EXPECT_EQ(record.MethodHash, NetworkObject::NameToHash("Fire"));
  // The byte on the wire is the numeric value of NetRPCMode::ToOwner, so reordering that enum
  // would change the protocol.
  EXPECT_EQ(record.Mode, 1);
  EXPECT_EQ(record.Arguments, (std::vector<NetValue>{int32_t{3}, 1.5f}));
  const ClientActionView reset = NetWire::ReadClientAction(out[1]);
  // 4 bytes of id, 4 of hash, 1 of mode and 1 of argument count make 10. A call without arguments
  // still writes its count.
  EXPECT_EQ(reset.Payload.size(), 10u);  // id, hash, mode, count 0
}

TEST_F(NetworkObjectTest, ActiveParameterFollowsTheOwnersObject) {
  NetworkObject* o = Make();
  // An owner with IsMe set makes this the local player's object, whose "active" is taken from the
  // engine object.
  o->Owner = std::make_shared<Player>();
  o->Owner->IsMe = true;
  o->gameObject().SetActive(false);
  // The fallback is the opposite of the expected result here and two lines below, so a getter that
  // merely returned its default would fail.
  EXPECT_FALSE(o->GetBool("active", true));
  o->gameObject().SetActive(true);
  EXPECT_TRUE(o->GetBool("active", false));

  // On another player's object, a received "active" switches the object.
  NetworkObject* remote = Make(8);
  BinaryWriter w;
  ParamStateRecord::Write(w, {{NetworkObject::NameToHash("active"), 0.0, false}});
  remote->SetNetParamData(w.bytes(), 0);
  EXPECT_FALSE(remote->gameObject().activeSelf());
}

// NetworkTransform copies in one of two directions during a frame: from the engine transform into
// parameters when the local player has control, from parameters into the transform otherwise.
// Hence a frame runs before each check.
TEST_F(NetworkObjectTest, TransformWritesWithControlAndFollowsWithout) {
  NetworkObject* mine = Make(1);
  mine->Owner = std::make_shared<Player>();
  mine->Owner->IsMe = true;
  auto* t = mine->gameObject().AddComponent<NetworkTransform>();
  mine->transform().set_position(Vector3(3, 0, 0));
  engine::Loop::Frame(1.0f / 60.0f);
  EXPECT_EQ(t->position(), Vector3(3, 0, 0));
  EXPECT_EQ(t->scale(), Vector3(1.0f));

  NetworkObject* theirs = Make(2);
  theirs->gameObject().AddComponent<NetworkTransform>();
  // A start away from the origin makes sure that the zero position checked below was written by
  // the frame and not simply left over.
  theirs->transform().set_position(Vector3(5, 5, 5));
  engine::Loop::Frame(1.0f / 60.0f);
  // No parameters came: origin, identity, zero scale.
  EXPECT_EQ(theirs->transform().position(), Vector3(0.0f));
  EXPECT_EQ(theirs->transform().localScale(), Vector3(0.0f));
  BinaryWriter w;
  // The received values are in the transform after a single frame, with no easing towards them.
  // Rotation is not in this record.
  ParamStateRecord::Write(w, {{NetworkObject::NameToHash("position"), 0.0, Vector3(1, 2, 3)},
                              {NetworkObject::NameToHash("scale"), 0.0, Vector3(1.0f)}});
  theirs->SetNetParamData(w.bytes(), 0);
  engine::Loop::Frame(1.0f / 60.0f);
  EXPECT_EQ(theirs->transform().position(), Vector3(1, 2, 3));
  EXPECT_EQ(theirs->transform().localScale(), Vector3(1.0f));
}

TEST_F(NetworkObjectTest, PathsAndInterpolation) {
  engine::Object* root = engine::Object::Create("Car");
  engine::Object* body = engine::Object::Create("Body");
  engine::Object* wheel = engine::Object::Create("Wheel");
  body->transform().SetParent(&root->transform());
  wheel->transform().SetParent(&body->transform());
  // The given root is left out of the path. With a null root the walk goes up to the topmost
  // object and includes its name, as in "Car/Body/Wheel".
  EXPECT_EQ(NetworkObjectUtil::GetPath(body->transform(), &root->transform()), "Body");
  EXPECT_EQ(NetworkObjectUtil::GetPath(wheel->transform(), &root->transform()), "Body/Wheel");
  EXPECT_EQ(NetworkObjectUtil::GetPath(wheel->transform(), nullptr), "Car/Body/Wheel");

  // An empty range gives 0 instead of a division by zero. The arguments are start, end and the
  // value to place between them.
  EXPECT_EQ(NetworkObjectUtil::InverseLerp(2, 2, 5), 0.0);
  EXPECT_EQ(NetworkObjectUtil::InverseLerp(0, 10, 2.5), 0.25);
  // The fraction is clamped to 0..1 first, so 1.5 counts as 1 and the result stops at 10.
  EXPECT_EQ(NetworkObjectUtil::Lerp(0, 10, 1.5), 10.0);
  EXPECT_EQ(NetworkObjectUtil::Clamp01(-1), 0.0);
  // Arguments are a value and its time, a second value and its time, then the time wanted: (2 - 1)
  // / (3 - 1) = 0.5, and half of the way from 0 to 10 is 5.
  EXPECT_EQ(NetworkObjectUtil::Interpolate(0.0f, 1.0, 10.0f, 3.0, 2.0), 5.0f);
  // With equal times the fraction is 0, so the first value wins. In the next case time 5 lies past
  // the end at 1, and the second value is held, not extrapolated.
  EXPECT_EQ(NetworkObjectUtil::Interpolate(0.0f, 1.0, 10.0f, 1.0, 2.0), 0.0f);
  EXPECT_EQ(NetworkObjectUtil::Interpolate(Vector3(0.0f), 0.0, Vector3(4.0f), 1.0, 5.0), Vector3(4.0f));
  const Quaternion half =
      NetworkObjectUtil::Interpolate(engine::Quat::identity, 0.0, engine::Quat::Euler(0, 90, 0), 1.0, 0.5);
  // Half of a 90-degree turn is 45 degrees. The comparison allows a small angle because the float
  // arithmetic of the rotation is not exact.
  EXPECT_NEAR(engine::Quat::Angle(half, engine::Quat::Euler(0, 45, 0)), 0.0f, 0.05f);
}
