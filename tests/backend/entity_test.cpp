#include <nlohmann/json.hpp>

#include "backend/entity.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_services.h"
#include "test_support.h"

using backend::VelmoServer;
using nlohmann::json;
using testing_support::EngineTest;
using Velmo::Entity;
using Velmo::Property;

namespace {

json EntityJson(const std::string& group, const std::string& name, json properties) {
  return {{"name", name}, {"group", group}, {"properties", std::move(properties)}};
}

json Prop(const std::string& name, const std::string& type, const json& data) {
  return {{"name", name}, {"type", type}, {"data", data}};
}

class EntityTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    VelmoServer::Instance()->entities.clear();  // not the shipped fallback entities
  }
  std::shared_ptr<Entity> List(const json& obj) {
    auto e = Entity::Parse(obj);
    VelmoServer::Instance()->entities.push_back(e);
    return e;
  }
};

}  // namespace

TEST_F(EntityTest, ParseAndJsonFormRoundTrip) {
  const json src =
      EntityJson("Global", "Params",
                 json::array({Prop("Speed", "Float", "1.5"), Prop("Name", "String", "x"), Prop("Odd", "NotAType", "1"),
                              Prop("Num", "7", "Global>Params"), Prop("Unset", "String", nullptr)}));
  const auto e = Entity::Parse(src);
  ASSERT_EQ(e->properties.size(), 5u);
  EXPECT_EQ(e->properties[0]->type, Property::Type::Float);
  EXPECT_EQ(e->properties[2]->type, Property::Type::None);
  EXPECT_EQ(e->properties[3]->type, Property::Type::Entity);
  EXPECT_FALSE(e->properties[4]->data());
  const json back = json::parse(e->ToJObject().dump());
  EXPECT_EQ(back["properties"][0], Prop("Speed", "Float", "1.5"));
  EXPECT_EQ(back["properties"][2]["type"], "None");
  EXPECT_EQ(back["properties"][4]["data"], nullptr);
  EXPECT_EQ(Entity::Parse(json{{"name", "n"}, {"group", "g"}})->properties.size(), 0u);
  EXPECT_THROW(Entity::Parse(json::array()), std::invalid_argument);
  EXPECT_THROW(Entity::Parse(json{{"name", "n"}, {"properties", {1}}}), std::invalid_argument);
}

TEST_F(EntityTest, ItemOfAMissingNameIsAPlaceholderNotAdded) {
  const auto e = Entity::Parse(EntityJson("g", "n", json::array({Prop("On", "Bool", "TRUE")})));
  const auto missing = e->Item("Off");
  EXPECT_TRUE(missing->notExist);
  EXPECT_EQ(missing->type, Property::Type::None);
  EXPECT_TRUE(missing->AsBoolDef(true));
  EXPECT_EQ(e->properties.size(), 1u);
  EXPECT_FALSE(e->HasProperty("Off"));
  EXPECT_TRUE((*e)["On"]->AsBool());
  EXPECT_FALSE(e->Item("On")->notExist);
}

TEST_F(EntityTest, TypedReadings) {
  const auto e = Entity::Parse(
      EntityJson("g", "n",
                 json::array({Prop("i", "Int", " -42 "), Prop("f", "Float", "2.25"), Prop("b", "Bool", "fAlSe"),
                              Prop("bad", "Int", "4x"), Prop("l", "LString", R"({"En":"hi [P0]"})"),
                              Prop("c", "Curve", "0,1,10,3,")})));
  EXPECT_EQ(e->Item("i")->AsInt(), -42);
  EXPECT_FLOAT_EQ(e->Item("f")->AsFloat(), 2.25f);
  EXPECT_FALSE(e->Item("b")->AsBool());
  EXPECT_THROW(e->Item("bad")->AsInt(), std::invalid_argument);
  EXPECT_THROW(e->Item("bad")->AsFloat(), std::invalid_argument);
  EXPECT_THROW(e->Item("bad")->AsBool(), std::invalid_argument);
  EXPECT_EQ(e->Item("l")->AsLString().English, "hi [P0]");
  EXPECT_EQ(&e->Item("l")->AsLString(), &e->Item("l")->AsLString());
  EXPECT_THROW(e->Item("i")->AsLString(), std::invalid_argument);
  const auto curve = e->Item("c")->AsCurve();
  EXPECT_EQ(curve, e->Item("c")->AsCurve());
  EXPECT_EQ(curve->count(), 2);
  EXPECT_FLOAT_EQ(curve->Evalulate(5), 2);
}

TEST_F(EntityTest, CurveReadingKeepsThePairsBeforeABadPart) {
  Property p("c", Property::Type::Curve, "0,1,10");
  EXPECT_EQ(p.AsCurve()->count(), 1);
  Property bad("c", Property::Type::Curve, "0,1,x,2");
  EXPECT_THROW(bad.AsCurve(), std::invalid_argument);
  EXPECT_EQ(bad.AsCurve()->count(), 1);  // cached with the pair read before the bad part
}

TEST_F(EntityTest, ManagerLooksUpIgnoringCaseWhileEqualityIsExact) {
  const auto params = List(EntityJson("Global", "Params", json::array()));
  List(EntityJson("Global", "System", json::array()));
  List(EntityJson("Shop", "Pack1", json::array()));
  using M = VelmoServer::EntityManager;
  EXPECT_EQ(M::GetEntity("global>params"), params);
  EXPECT_EQ(M::GetEntity("PARAMS", "GLOBAL"), params);
  EXPECT_EQ(M::GetEntity("GlobalParams"), nullptr);
  EXPECT_EQ(M::GetEntity("Global>Missing"), nullptr);
  EXPECT_EQ(M::GetEntities("global").size(), 2u);
  EXPECT_EQ(M::GetEntities().size(), 3u);
  const auto other = Entity::Parse(EntityJson("global", "params", json::array()));
  EXPECT_FALSE(*other == *params);
  EXPECT_TRUE(*Entity::Parse(EntityJson("Global", "Params", json::array({Prop("x", "Int", "1")}))) == *params);
}

TEST_F(EntityTest, EntityReadingsOfReferencesAndEmbeddedEntities) {
  const auto params = List(EntityJson("Global", "Params", json::array()));
  const std::string embedded = EntityJson("Sub", "Inner", json::array({Prop("v", "Int", "3")})).dump();
  auto e = Entity::Parse(
      EntityJson("g", "n",
                 json::array({Prop("ref", "Entity", "Global>Params"), Prop("emb", "Entity", embedded),
                              Prop("later", "Entity", "Global>Later"), Prop("junk", "Entity", "not json"),
                              Prop("list", "ArrayEntity", "Global>Params,Global>Nope,NoArrow,Global>Later")})));
  EXPECT_EQ(e->Item("ref")->AsEntity(), params);
  const auto inner = e->Item("emb")->AsEntity();
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->name, "Inner");
  EXPECT_EQ(e->Item("emb")->AsEntity(), inner);
  EXPECT_EQ(e->Item("junk")->AsEntity(), nullptr);
  EXPECT_EQ(e->Item("list")->AsArrayEntity(), (std::vector<std::shared_ptr<Entity>>{params}));
  // A reference to an entity not listed yet is looked up again at every reading.
  auto later = e->Item("later");
  EXPECT_EQ(later->AsEntity(), nullptr);
  const auto made = List(EntityJson("Global", "Later", json::array()));
  EXPECT_EQ(later->AsEntity(), made);
  EXPECT_EQ(e->Item("list")->AsArrayEntity().size(), 2u);
}

TEST_F(EntityTest, RemoteCallMessageBytes) {
  const auto e = Entity::Parse(EntityJson("G", "N", json::array()));
  const auto bytes =
      Entity::BuildRpcMessage(*e, "abcd1234", "Buy", {int32_t{5}, 1.5f, true, std::string("ab"), std::monostate{}});
  const std::vector<uint8_t> expected = {1,   1,   'G', 1,    'N',  8,   'a', 'b', 'c', 'd', '1', '2',
                                         '3', '4', 3,   'B',  'u',  'y', 1,   5,   0,   0,   0,  // int 5
                                         2,   0,   0,   0xC0, 0x3F,                              // float 1.5
                                         3,   1,                                                 // true
                                         4,   2,   0,   0,    0,    'a', 'b',                    // text "ab"
                                         0};  // the null wrote nothing; end byte
  EXPECT_EQ(bytes, expected);
}

TEST_F(EntityTest, RemoteCallRepliesFindTheirCallbackOnce) {
  int calls = 0;
  Velmo::RPCCallBack got;
  const auto e = List(EntityJson("G", "N", json::array()));
  const std::string silent = e->RPC("M");
  EXPECT_FALSE(Entity::HasPendingRpc(silent));
  const std::string id = e->RPC("M", [&](const Velmo::RPCCallBack& r) {
    ++calls;
    got = r;
  });
  ASSERT_EQ(id.size(), 8u);
  EXPECT_TRUE(Entity::HasPendingRpc(id));
  auto reply = [](const std::string& callId, bool ok, const std::string& error, const std::string& value) {
    std::vector<uint8_t> b = {2, static_cast<uint8_t>(callId.size())};
    b.insert(b.end(), callId.begin(), callId.end());
    b.push_back(ok ? 1 : 0);
    b.push_back(static_cast<uint8_t>(error.size()));
    b.insert(b.end(), error.begin(), error.end());
    const auto n = static_cast<uint32_t>(value.size());
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
    b.insert(b.end(), value.begin(), value.end());
    return b;
  };
  VelmoServer* client = VelmoServer::Instance();
  client->GameConnection_onRecievedBytes(reply("zzzzzzzz", true, "", "x"));  // unknown id: ignored
  std::vector<uint8_t> truncated = reply(id, true, "", "value");
  truncated.resize(truncated.size() - 2);
  client->GameConnection_onRecievedBytes(truncated);  // logged, the callback still waits
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Entity::HasPendingRpc(id));
  client->GameConnection_onRecievedBytes(reply(id, true, "", "{\"ok\":1}"));
  client->GameConnection_onRecievedBytes(reply(id, false, "late", ""));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(got.Success);
  EXPECT_EQ(got.Value, "{\"ok\":1}");
  EXPECT_FALSE(Entity::HasPendingRpc(id));
  EXPECT_EQ(log->Count("Bad binary message", engine::LogLevel::Error), 1u);
}

TEST_F(EntityTest, DataTreeReferencesResolveThroughTheClientsEntities) {
  const auto params = List(EntityJson("Global", "Params", json::array()));
  auto tree = Velmo::Data::FlexData::New();
  (*tree)["ref"].asEntity("Global", "Params");
  (*tree)["gone"].asEntity("Global", "Gone");
  EXPECT_EQ((*tree)["ref"].asEntity(), params);
  EXPECT_EQ((*tree)["gone"].asEntity(), nullptr);
}
