// What the local backend changes on its own, over the wire: resources it sets, grants and resets,
// maintenance started and stopped, entities it changes, errors it reports, and the entity remote
// calls it answers. Each reaches the backend client's handler once and shows its effect.
#include <nlohmann/json.hpp>

#include "backend/backend_fixture.h"
#include "backend/entity.h"
#include "backend/velmo_server_resource.h"
#include "backend/velmo_server_services.h"

using backend::VelmoServer;
using backend_testing::BackendTest;
using nlohmann::json;
using Resource = VelmoServer::Resource;
using testing_support::PumpUntil;

namespace {

// One call of OnChangeValue as a test saw it. The defaulted equality lets a whole list be compared
// in one EXPECT_EQ. It compares floats exactly, which holds here because the amounts are whole
// numbers such as 500 and 525.
struct Change {
  float from, to;
  VelmoServer::Modifier by;
  bool operator==(const Change&) const = default;
};

class ServerPushesTest : public BackendTest {
 protected:
  korvask::server::LocalBackendOptions Options() override {
    auto o = BackendTest::Options();
    // The reset test needs this entry and first asserts that the client sees it as a weekly
    // resource.
    o.backend.periodicResources["WeeklyScore"] = {2, 0};
    return o;
  }
  // A failed login is a fatal failure here, so the test bodies do not run without a session. The
  // account id is read only after the login has succeeded.
  void SetUp() override {
    BackendTest::SetUp();
    ASSERT_TRUE(ConnectAndLogin());
    account = VelmoServer::AccountId();
  }
  // Records the changes of one resource from now on; earlier ones are not seen. The returned
  // pointer stays good while other names are added, because a std::map does not move its elements.
  // The resource must already exist, since the result of GetResource is used unchecked.
  std::vector<Change>* Listen(const std::string& name) {
    auto* list = &changes[name];
    Resource::GetResource(name)->OnChangeValue.Subscribe(
        [list](float a, float b, VelmoServer::Modifier m, const std::string&) { list->push_back({a, b, m}); });
    return list;
  }
  // Reads the server's own record, not the client's copy. An unknown account or an entry without
  // "Value" gives -1, which cannot be taken for the stored 0 that the reset test expects.
  double Stored(const std::string& name) {
    const auto a = service().AccountById(account);
    return a ? (*a)["Resources"][name].value("Value", -1.0) : -1.0;
  }
  std::string account;
  std::map<std::string, std::vector<Change>> changes;
};

}  // namespace

TEST_F(ServerPushesTest, ResourcesTheServerSetsAndGrantsChangeInTheGameAndAreStored) {
  auto* coin = Listen("Coin");
  // The opening balance comes from the content, so it is read and not assumed. It becomes the
  // "from" of the first expected change.
  const float start = Resource::Get("Coin");
  auto r = service().SetResource(account, "Coin", 500);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_TRUE(PumpUntil([&] { return coin->size() == 1; }));
  r = service().GrantResource(account, "Coin", 25);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_TRUE(PumpUntil([&] { return coin->size() == 2; }));
  // PumpUntil stops as soon as the second change is in. These extra frames give a repeated
  // delivery time to show up as a third entry, which the exact list below would then reject.
  engine::Loop::RunFrames(10, 0.02f);
  const auto s = VelmoServer::Modifier::Server;
  // Set replaces the balance and grant adds to it: start becomes 500, then 500 + 25 gives 525.
  // Both carry the Server modifier.
  EXPECT_EQ(*coin, (std::vector<Change>{{start, 500, s}, {500, 525, s}}));
  EXPECT_EQ(Resource::Get("Coin"), 525);
  // Changes that come from the server must not count as offline earnings.
  EXPECT_EQ(Resource::GetResource("Coin")->OfflineDelta(), 0);
  EXPECT_EQ(Stored("Coin"), 525);

  // A resource the account did not hold yet is made on both sides.
  ASSERT_TRUE(service().GrantResource(account, "Flag", 1).ok);
  ASSERT_TRUE(PumpUntil([&] { return Resource::Get("Flag") == 1; }));
  EXPECT_EQ(Stored("Flag"), 1);
}

TEST_F(ServerPushesTest, APeriodicResourceIsResetWhenTheServersClockPassesItsResetTime) {
  ASSERT_EQ(VelmoServer::Resource::GetResource("WeeklyScore")->ResetTimeLife, VelmoServer::Resource::TimeLife::Weekly);
  // Kept before any reset, so that the step to the next due time can be measured at the end.
  const auto firstReset = Resource::GetResource("WeeklyScore")->ResetAtDateTime;
  Resource::Earn("WeeklyScore", 40, "race");
  // The earned 40 must have reached the server before the clock moves, or the reset would start
  // from another value. Listening begins only afterwards, so the earning itself is not in the
  // list.
  ASSERT_TRUE(PumpUntil([&] { return Stored("WeeklyScore") == 40; }));
  auto* weekly = Listen("WeeklyScore");

  // Six days are 518400 seconds, short of the weekly reset. The second move adds a day and a
  // minute, which makes 604860 seconds in all, 60 more than a full week.
  ASSERT_TRUE(service().MoveClockAhead(6 * 86400).ok);  // not yet due
  engine::Loop::RunFrames(20, 0.02f);
  EXPECT_TRUE(weekly->empty());

  ASSERT_TRUE(service().MoveClockAhead(86400 + 60).ok);
  ASSERT_TRUE(PumpUntil([&] { return weekly->size() == 1; }));
  engine::Loop::RunFrames(60, 0.02f);  // the once-a-second check finds nothing more to reset
  EXPECT_EQ(*weekly, (std::vector<Change>{{40, 0, VelmoServer::Modifier::Server}}));
  const auto resource = Resource::GetResource("WeeklyScore");
  // The value held just before the reset stays readable after the resource itself has gone from 40
  // to 0.
  EXPECT_EQ(resource->ResetFromValue(), 40);
  // The next due time is one week after the previous one, not one week after the moment the reset
  // was noticed.
  EXPECT_EQ((resource->ResetAtDateTime - firstReset).TotalDays(), 7);
  EXPECT_EQ(Stored("WeeklyScore"), 0);
}

TEST_F(ServerPushesTest, MaintenanceStartsAndStopsWithItsTextAndEnd) {
  int starts = 0, stops = 0;
  VelmoServer::Maintenance::OnStart().Subscribe([&] { ++starts; });
  VelmoServer::Maintenance::OnStop().Subscribe([&] { ++stops; });
  // The text is itself JSON keyed by language, so "En" ends up in LDesc().English. The end time is
  // parsed into a DateTime.
  ASSERT_TRUE(service().StartMaintenance(R"({"En":"back soon"})", "2099-01-02T03:04:05Z").ok);
  ASSERT_TRUE(PumpUntil([&] { return starts == 1; }));
  EXPECT_TRUE(VelmoServer::Maintenance::InMaintenance());
  EXPECT_EQ(VelmoServer::Maintenance::LDesc().English, "back soon");
  EXPECT_EQ(VelmoServer::Maintenance::EndDateTime(), Velmo::Core::DateTime(2099, 1, 2, 3, 4, 5));

  // A text that is no seven-language text is kept as sent; the parsed one stays.
  ASSERT_TRUE(service().StartMaintenance("plain words", "2099-01-03T00:00:00Z").ok);
  // A start sent while maintenance is already on raises OnStart again, so the count goes to 2
  // without a stop between.
  ASSERT_TRUE(PumpUntil([&] { return starts == 2; }));
  EXPECT_EQ(VelmoServer::Maintenance::Desc(), "plain words");
  EXPECT_EQ(VelmoServer::Maintenance::LDesc().English, "back soon");

  ASSERT_TRUE(service().StopMaintenance().ok);
  ASSERT_TRUE(PumpUntil([&] { return stops == 1; }));
  engine::Loop::RunFrames(10, 0.02f);
  EXPECT_FALSE(VelmoServer::Maintenance::InMaintenance());
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(stops, 1);
}

TEST_F(ServerPushesTest, AnEntityTheServerChangesIsUpdatedInPlaceAndItsCallsAreAnswered) {
  const auto params = VelmoServer::EntityManager::GetEntity("Global>Params");
  ASSERT_TRUE(params);
  ASSERT_EQ(params->Item("FuelMax")->AsInt(), 10);
  int updates = 0;
  params->OnUpdate.Subscribe([&](Velmo::Entity&) { ++updates; });
  ASSERT_TRUE(service().ChangeEntity("Global", "Params", "FuelMax", "12").ok);
  ASSERT_TRUE(PumpUntil([&] { return updates == 1; }));
  // The same object is compared by pointer: code that holds the entity, and handlers subscribed to
  // it, keep working after a change from the server.
  EXPECT_EQ(VelmoServer::EntityManager::GetEntity("Global>Params"), params);
  EXPECT_EQ(params->Item("FuelMax")->AsInt(), 12);
  // Changing one property leaves the others as they were.
  EXPECT_EQ(params->Item("RaceCoinMax")->AsInt(), 7000);

  // One remote call and its one expected answer. The braces of "expected" fill Error, Success and
  // Value in that order.
  struct Case {
    std::shared_ptr<Velmo::Entity> entity;
    std::string method;
    std::vector<Velmo::Entity::Argument> args;
    Velmo::RPCCallBack expected;
  };
  // Built by hand and not fetched from the EntityManager, so the call really goes out under a name
  // the server does not have in that group.
  auto missing = std::make_shared<Velmo::Entity>();
  missing->name = "Nope";
  missing->group = "Global";
  const std::vector<Case> cases = {
      {params, "Get", {std::string("FuelMax")}, {"", true, "12"}},  // the server's copy, changed
      {params, "Get", {std::string("NoSuch")}, {"NotFoundProperty", false, ""}},
      {params, "Get", {int32_t{3}}, {"BadArguments", false, ""}},
      {params, "Delete", {}, {"NotFoundMethod", false, ""}},
      {missing, "Get", {std::string("FuelMax")}, {"NotFoundEntity", false, ""}},
  };
  // Sized once before the calls, because each callback writes to its own slot by index. Answers
  // may then come in any order without being mixed up.
  std::vector<std::vector<Velmo::RPCCallBack>> replies(cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    cases[i].entity->RPC(cases[i].method, [&replies, i](const Velmo::RPCCallBack& r) { replies[i].push_back(r); },
                         cases[i].args);
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& r : replies)
      if (r.empty()) return false;
    return true;
  }));
  engine::Loop::RunFrames(10, 0.02f);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // Each call gets exactly one answer. The check is fatal because the lines below read element
    // 0.
    ASSERT_EQ(replies[i].size(), 1u);
    EXPECT_EQ(replies[i][0].Success, cases[i].expected.Success);
    EXPECT_EQ(replies[i][0].Error, cases[i].expected.Error);
    EXPECT_EQ(replies[i][0].Value, cases[i].expected.Value);
  }
}

// Entity calls are outside bytes to the server: one it cannot read to its call id is dropped, one
// readable that far but not beyond (here more arguments than a call may carry) is answered
// "BadCall", and the session goes on answering.
TEST_F(ServerPushesTest, BadEntityCallsAreDroppedOrRefusedAndTheNextIsAnswered) {
  const auto params = VelmoServer::EntityManager::GetEntity("Global>Params");
  ASSERT_TRUE(params);
  const std::vector<uint8_t> cut = {1, 6, 'G', 'l', 'o'};  // ends inside the group's name
  // Sent as raw bytes and not through RPC, so no callback waits for it. That it did no harm shows
  // only in the calls that follow.
  VelmoServer::Send(cut, false, true);
  std::vector<Velmo::RPCCallBack> many, next;
  params->RPC("Get", [&](const Velmo::RPCCallBack& r) { many.push_back(r); },
              std::vector<Velmo::Entity::Argument>(33, int32_t{1}));
  // Sent without waiting for the refusal, so the good call is already on its way while the bad
  // ones are handled.
  params->RPC("Get", [&](const Velmo::RPCCallBack& r) { next.push_back(r); }, {std::string("RaceCoinMax")});
  ASSERT_TRUE(PumpUntil([&] { return !many.empty() && !next.empty(); }));
  engine::Loop::RunFrames(10, 0.02f);
  ASSERT_EQ(many.size(), 1u);
  EXPECT_FALSE(many[0].Success);
  EXPECT_EQ(many[0].Error, "BadCall");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_TRUE(next[0].Success);
  EXPECT_EQ(next[0].Value, "7000");
  EXPECT_TRUE(VelmoServer::IsOnline());
}

TEST_F(ServerPushesTest, AKickIsReportedAsAServerErrorWithItsReasonBeforeTheLinkCloses) {
  std::vector<std::string> errors;
  // Joins code and message, so that one comparison covers both. The third argument is ignored.
  VelmoServer::OnServerError().Subscribe(
      [&](const std::string& e, const std::string& m, const std::string&) { errors.push_back(e + "|" + m); });
  std::vector<Velmo::Core::DisconnectReason> reasons;
  VelmoServer::OnDisconnect().Subscribe([&](Velmo::Core::DisconnectReason r) { reasons.push_back(r); });
  ASSERT_TRUE(service().Kick(account, "too many reports").ok);
  // Waits only for the disconnect. The error must have come by then or within the ten frames after
  // it, and exactly once.
  ASSERT_TRUE(PumpUntil([&] { return !reasons.empty(); }));
  engine::Loop::RunFrames(10, 0.02f);
  EXPECT_EQ(errors, std::vector<std::string>{"Kicked|too many reports"});
  EXPECT_EQ(reasons, std::vector<Velmo::Core::DisconnectReason>{Velmo::Core::DisconnectReason::RemoteDisconnect});
  EXPECT_FALSE(VelmoServer::IsOnline());
  // The same error is also written to the log, once and at Info level.
  EXPECT_EQ(log->Count("On server error : \n Message :too many reports\n StackTrace :", engine::LogLevel::Info), 1u);
}
