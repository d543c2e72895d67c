// Player resources: reads with fallbacks, changes with their events, offline deltas and pushes.
#include <nlohmann/json.hpp>

#include "backend/velmo_server_resource.h"
#include "test_support.h"

using backend::VelmoServer;
using nlohmann::json;
using Resource = VelmoServer::Resource;
using testing_support::EngineTest;

namespace {

// The arguments of one change event. The defaulted comparison lets a test compare a whole list at
// once, including the order of the events.
struct Change {
  float from, to;
  VelmoServer::Modifier by;
  std::string desc;
  bool operator==(const Change&) const = default;
};

class ResourceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Application::version = "1.5";
    client = VelmoServer::Instance();
  }
  // The version is static and outlives the test, so it is put back for the tests that follow.
  void TearDown() override {
    engine::Application::version = "1.0.0";
    EngineTest::TearDown();
  }
  // Records the change events of one resource. The lambda keeps a pointer into the map, which
  // stays valid because std::map does not move its elements when others are added. The
  // subscription belongs to the resource object of this moment, so call this after
  // RebuildFromContent, not before.
  std::vector<Change>* Listen(const std::string& name) {
    auto* list = &changes[name];
    Resource::GetResource(name)->OnChangeValue.Subscribe(
        [list](float a, float b, VelmoServer::Modifier m, const std::string& d) {
          list->push_back({a, b, m, d});
        });
    return list;
  }
  // Hands a message straight to the client's receive handler, so pushes are tested without a
  // server or a connection.
  void Push(const json& m) { client->GameConnection_onRecievedString(m.dump()); }
  VelmoServer* client = nullptr;
  std::map<std::string, std::vector<Change>> changes;
};

}  // namespace

TEST_F(ResourceTest, GetNeverCreatesAndEarnCreatesWithItsEvent) {
  EXPECT_EQ(Resource::Get("Gem", 5), 5);
  EXPECT_TRUE(client->resources.empty());
  Resource::Earn("Gem", 5, "gift");
  ASSERT_EQ(client->resources.size(), 1u);
  // The fallback of 99 is ignored because the resource exists now, unlike in the first Get.
  EXPECT_EQ(Resource::Get("Gem", 99), 5);
  Resource::Inc("Gem");
  Resource::Dec("Gem");
  Resource::Drain("Gem", 2);
  // 5 + 1 - 1 - 2 = 3.
  EXPECT_EQ(Resource::Get("Gem"), 3);
  EXPECT_EQ(Resource::GetResource("gem")->Value(), 0);  // names are exact: another resource
}

TEST_F(ResourceTest, OfflineChangesSumIntoTheDeltaAndEveryChangeIsHeard) {
  Resource::RebuildFromContent(json::array({{{"Name", "Coin"}, {"Value", 100}, {"TimeLife", 0}}}));
  auto* heard = Listen("Coin");
  // Cleared so that the check below sees only what the three changes do.
  client->SaveData_needForSave = false;
  Resource::Set("Coin", 30, "buy");
  Resource::Earn("Coin", 10, "race");
  Resource::Set("Coin", 40, "same");
  EXPECT_EQ(Resource::Get("Coin"), 40);
  // Set adds the difference to the old value: 30 - 100 = -70, then +10 from the earn, then 40 - 40
  // = 0, which gives -60.
  EXPECT_EQ(Resource::GetResource("Coin")->OfflineDelta(), -60);
  EXPECT_TRUE(client->SaveData_needForSave);
  // Setting the value it already has still raises an event, here from 40 to 40.
  EXPECT_EQ(*heard, (std::vector<Change>{{100, 30, VelmoServer::Modifier::Clinet, "buy"},
                                         {30, 40, VelmoServer::Modifier::Clinet, "race"},
                                         {40, 40, VelmoServer::Modifier::Clinet, "same"}}));
  // Comparing the dumped text also pins the key order and that the numbers are written as floats.
  EXPECT_EQ(Resource::GetResource("Coin")->ToJObject().dump(), R"({"Name":"Coin","OfflineDelta":-60.0,"Value":40.0})");
}

TEST_F(ResourceTest, PushesChangeValuesWithoutTouchingTheDelta) {
  Resource::RebuildFromContent(json::array({{{"Name", "Trophy"}, {"Value", 10}, {"TimeLife", 0}},
                                            {{"Name", "Weekly"},
                                             {"Value", 50},
                                             {"TimeLife", 2},
                                             {"ResetFrom", 40},
                                             {"ResetTo", 0},
                                             {"ResetAtDatetime", "2030-01-01T00:00:00Z"}}}));
  auto* trophy = Listen("Trophy");
  auto* weekly = Listen("Weekly");
  Push({{"type", "Resource.Set"}, {"ResourceName", "Trophy"}, {"BeforValue", 9}, {"AfterValue", 20}});
  // BeforValue only feeds the event. The sum starts from the local 20 left by the push before it,
  // so the value becomes 25 and not 105.
  Push({{"type", "Resource.Earn"}, {"ResourceName", "Trophy"}, {"BeforValue", 100}, {"Value", 5}});
  Push({{"type", "Resource.Reset"}, {"Data", {{"Name", "Trophy"}, {"ResetTo", 1}, {"ResetFrom", 77}}}});
  Push(
      {{"type", "Resource.Reset"},
       {"Data", {{"Name", "Weekly"}, {"ResetTo", 3}, {"ResetFrom", 60}, {"ResetAtDatetime", "2030-01-08T00:00:00Z"}}}});
  const auto s = VelmoServer::Modifier::Server;
  // The earn's from value is the server's, its to value the local sum; a permanent resource's reset
  // raises from its stored reset-from value (0) and keeps its reset fields.
  EXPECT_EQ(*trophy, (std::vector<Change>{{9, 20, s, ""}, {100, 25, s, ""}, {0, 1, s, ""}}));
  EXPECT_EQ(Resource::GetResource("Trophy")->ResetFromValue(), 0);
  // Unlike Trophy, this resource has a TimeLife other than 0, so the event takes its from value
  // from the push (60), not the local 50 or the stored 40.
  EXPECT_EQ(*weekly, (std::vector<Change>{{60, 3, s, ""}}));
  EXPECT_EQ(Resource::GetResource("Weekly")->ResetToValue(), 3);
  EXPECT_EQ(Resource::GetResource("Weekly")->ResetAtDateTime, Velmo::Core::DateTime(2030, 1, 8));
  EXPECT_EQ(Resource::GetResource("Trophy")->OfflineDelta(), 0);
}

// Handlers run in the order they subscribed. The first one throws, so the second is not called,
// but Earn itself returns normally, keeps the new value and logs the exception text.
TEST_F(ResourceTest, AFailingHandlerEndsTheRaisingButNotTheChange) {
  bool later = false;
  auto coin = Resource::GetResource("Coin");
  coin->OnChangeValue.Subscribe(
      [](float, float, VelmoServer::Modifier, const std::string&) { throw std::runtime_error("handler broke"); });
  coin->OnChangeValue.Subscribe([&](float, float, VelmoServer::Modifier, const std::string&) { later = true; });
  Resource::Earn("Coin", 3);
  EXPECT_EQ(Resource::Get("Coin"), 3);
  EXPECT_FALSE(later);
  EXPECT_EQ(log->Count("handler broke", engine::LogLevel::Info), 1u);
}

TEST_F(ResourceTest, ARebuiltListLeavesOldSubscribersBehind) {
  // Subscribes to the object that exists before the rebuild. The rebuild puts a new one in its
  // place, so the earn below reaches no listener.
  auto* heard = Listen("Xp");
  Resource::RebuildFromContent(json::array({{{"Name", "Xp"}, {"Value", 1}, {"TimeLife", 0}}}));
  Resource::Earn("Xp", 1);
  EXPECT_TRUE(heard->empty());
  // The entry has no Value or TimeLife. The list is rejected as a whole, and the current value, 1
  // + 1 = 2, stays.
  EXPECT_THROW(Resource::RebuildFromContent(json::array({{{"Name", "Xp"}}})), std::invalid_argument);
  EXPECT_EQ(Resource::Get("Xp"), 2);  // a bad list replaces nothing
}
