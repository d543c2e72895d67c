// Built-in cars and track, refused records, and a deterministic race over 10,000 steps.
#include <cmath>

#include <nlohmann/json.hpp>

#include "fixtures.h"
#include "race_trace.h"
#include "vehicle/track_builder.h"

using namespace engine;
using namespace vehicle;
using nlohmann::json;

namespace {

// A small valid record for the refusal tests to spoil. A new one is parsed on each call, so the
// change of one case cannot reach the next. The two gear bands overlap between 19 and 20, which is
// accepted.
json GoodCar() {
  return json::parse(R"({
    "minCarStatus": {"topSpeed": 50, "acceleration": 50, "handeling": 60, "nitro": 6},
    "maxCarStatus": {"topSpeed": 60, "acceleration": 70, "handeling": 80, "nitro": 17},
    "gears": [[0, 20, 1, 900, 6000], [19, 60, 1, 3000, 7000]]})");
}

class ContentTest : public vehicle_test::CarWorld {};

TEST_F(ContentTest, BuiltInCarsAndTrackLoadAndDrive) {
  for (const char* name : {"pejvak", "tondar", "simorgh"}) {
    const auto tuning = CarFactory::Load(name);
    ASSERT_TRUE(tuning.Success) << tuning.ErrorMessage;
    EXPECT_GE(tuning.Item.gears.size(), 5u);
    EXPECT_FALSE(tuning.Item.engineClip.empty());
  }
  const auto track = TrackBuilder::Load("kavir");
  ASSERT_TRUE(track.Success) << track.ErrorMessage;
  const Track t = TrackBuilder::Build(track.Item);
  EXPECT_GT(t.mainWay->lenght, 1000.0f);
  EXPECT_EQ(t.pickups.size(), 3u);
  EXPECT_EQ(t.layout.checkpoints.size(), 10u);
  // The start grid lies on the road, facing along it.
  for (int slot = 0; slot < 8; ++slot) {
    const auto [pos, heading] = t.StartPose(slot);
    const WayPointData d = t.mainWay->GetPointData(pos);
    // extrude is the offset across the road, so less than 4 m to either side puts the slot on it.
    EXPECT_LT(std::fabs(d.extrude), 4.0f) << slot;
    const Vector3 dir = t.mainWay->ProgressToDir(d.progress);
    // A heading of 0 looks along +z, so the angle is atan2(x, z): a road along +x gives 90
    // degrees.
    EXPECT_NEAR(heading, std::atan2(dir.x, dir.z) * Mathf::Rad2Deg, 1.0f) << slot;
  }
  EXPECT_FALSE(CarFactory::Load("nosuchcar").Success);
  // A name with path parts fails even though it ends in the name of a car that loads.
  EXPECT_FALSE(CarFactory::Load("../cars/pejvak").Success);
}

TEST_F(ContentTest, TheBuiltInRampThrowsACarIntoTheAirLongEnoughForTheNotice) {
  const Track t = TrackBuilder::Build(TrackBuilder::Load("kavir").Item);
  const auto [pos, heading] = t.StartPose(0);
  // The car starts 100 m along the road, and at 33 m/s the 80 m to the ramp's end take about 2.4 s
  // of the 3 s the loop below allows. The gas is given to the car directly, not through the shared
  // input.
  Car* car = MakeCar(CarFactory::Load("pejvak").Item, t.mainWay->ProgressToSidePos(100, 0), heading, false);
  RaceServices::hooks().getCurrentCar = [car] { return car; };
  std::vector<std::string> notices;
  RaceServices::hooks().showNotif = [&](const std::string& a, const std::string& b) { notices.push_back(a + b); };
  float flight = 0, landing = 0;
  car->onAirEnd += [&](float s) { flight = std::max(flight, s); };
  car->onCollidGround += [&](float v) { landing = std::min(landing, v); };
  car->canMove = true;
  car->speed = 33;
  car->SetInputMove(1);
  for (int i = 0; i < 150 && flight == 0; ++i) Step();
  // With the car's own gravity of 20 m/s^2 a level start 2.4 m up would last sqrt(2 * 2.4 / 20) =
  // 0.49 s. The climb speed off the ramp has to bring the rest.
  EXPECT_GT(flight, 0.6f);  // the ramp's drop is 2.4 m
  EXPECT_LT(landing, -4.0f);
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_GT(t.mainWay->PosToProgress(car->GetPosition()), 180.0f);  // landed past the ramp's end
}

TEST_F(ContentTest, BadCarRecordsAreRefusedWithAReason) {
  struct Case {
    const char* what;
    // Spoils one thing in a good record, so the refusal can come from nothing else.
    std::function<void(json&)> spoil;
    const char* reason;
  } cases[] = {
      {"no top speed", [](json& j) { j["minCarStatus"].erase("topSpeed"); }, "minCarStatus.topSpeed is missing"},
      {"zero top speed", [](json& j) { j["maxCarStatus"]["topSpeed"] = 0; }, "maxCarStatus.topSpeed is out of range"},
      {"negative top speed", [](json& j) { j["minCarStatus"]["topSpeed"] = -5; }, "topSpeed is out of range"},
      {"not a number", [](json& j) { j["minCarStatus"]["acceleration"] = "NaN"; },
       "acceleration is missing or not a number"},
      {"absurd handling", [](json& j) { j["minCarStatus"]["handeling"] = 1e30; }, "handeling is out of range"},
      {"no stats", [](json& j) { j.erase("maxCarStatus"); }, "maxCarStatus is missing"},
      {"empty gear table", [](json& j) { j["gears"] = json::array(); }, "gear table is missing or empty"},
      {"no gear table", [](json& j) { j.erase("gears"); }, "gear table is missing or empty"},
      {"short gear row",
       [](json& j) {
         j["gears"][0] = {0, 10, 1};
       },
       "not five numbers"},
      {"empty gear band", [](json& j) { j["gears"][1][0] = 60; }, "minSpeed is not below its maxSpeed"},
      {"null in a gear row", [](json& j) { j["gears"][1][4] = nullptr; }, "a gear row holds null"},
      {"not an object", [](json& j) { j = json::array(); }, "the record is not an object"},
  };
  for (const auto& c : cases) {
    json j = GoodCar();
    c.spoil(j);
    const auto r = CarFactory::Parse(j, "bad");
    EXPECT_FALSE(r.Success) << c.what;
    EXPECT_NE(r.ErrorMessage.find(c.reason), std::string::npos) << c.what << ": " << r.ErrorMessage;
    // rfind with position 0 can match at the start alone, so the message must begin with the car's
    // name.
    EXPECT_EQ(r.ErrorMessage.rfind("Car 'bad': ", 0), 0u) << r.ErrorMessage;
  }
}

TEST_F(ContentTest, AbsurdTuningFallsBackToTheDefaults) {
  json j = GoodCar();
  j["collisionForce"] = -3;
  j["collisionRotationForce"] = "x";
  j["skipFrameCount"] = 0;
  j["upgrade"] = {{"topSpeed", 7}, {"nitro", 0.5}};
  // One negative side makes the whole size fall back, not just that side: three default values are
  // expected below.
  j["model"] = {{"sphereRadius", 0}, {"collider", {1, -2, 3}}};
  const auto r = CarFactory::Parse(j, "odd");
  ASSERT_TRUE(r.Success) << r.ErrorMessage;
  EXPECT_EQ(r.Item.collisionForce, 2.0f);
  EXPECT_EQ(r.Item.collisionRotationForce, 10.0f);
  EXPECT_EQ(r.Item.skipFrameCount, 5);
  EXPECT_EQ(r.Item.upgrade.topSpeed, 0.0f);
  EXPECT_EQ(r.Item.upgrade.nitro, 0.5f);
  EXPECT_EQ(r.Item.sphereRadius, 1.1f);
  EXPECT_EQ(r.Item.colliderSize, Vector3(1.8f, 1.3f, 4.2f));
  // Six values are unusable: the two forces, the frame count, the top speed upgrade, the radius
  // and the collider. The nitro upgrade of 0.5 is accepted and gives no warning.
  EXPECT_EQ(log->Count("is not usable; the default is kept", LogLevel::Warning), 6u);
  // The car made from it drives without NaN.
  Car* car = MakeCar(r.Item);
  car->canMove = true;
  input->inputMove = 1;
  input->inputSteer = 0.8f;
  Step(200);
  const Vector3 p = car->GetPosition();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(car->RotationY));
}

TEST_F(ContentTest, BadTracksAreRefused) {
  struct Case {
    const char* what;
    const char* record;
    // A part of the message is enough. Equal nodes count as one, hence the same reason for two
    // nodes in one place as for a single node; 1e9 is finite yet refused, so the coordinates have
    // a limit too.
    const char* reason;
  } cases[] = {
      {"no nodes", R"({})", "the nodes are missing"},
      {"one node", R"({"nodes": [[0, 0, 0]]})", "at least two nodes"},
      {"two nodes in one place", R"({"nodes": [[5, 0, 5], [5, 0, 5]]})", "at least two nodes"},
      {"a bad node", R"({"nodes": [[0, 0, 0], [0, "a", 9]]})", "a node is not three finite coordinates"},
      {"far away", R"({"nodes": [[0, 0, 0], [1e9, 0, 0]]})", "a node is not three finite coordinates"},
      {"no road", R"({"nodes": [[0, 0, 0], [0, 0, 90]], "roadWidth": 0})", "roadWidth is out of range"},
      {"a ramp past the end",
       R"({"nodes": [[0, 0, 0], [0, 0, 90]], "ramps": [{"progress": 500, "length": 5, "height": 1}]})",
       "progress is out of range"},
      {"lanes off the road", R"({"nodes": [[0, 0, 0], [0, 0, 90]], "start": {"lanes": [30]}})", "start lanes"},
  };
  for (const auto& c : cases) {
    const auto r = TrackBuilder::Parse(json::parse(c.record), "bad");
    EXPECT_FALSE(r.Success) << c.what;
    EXPECT_NE(r.ErrorMessage.find(c.reason), std::string::npos) << c.what << ": " << r.ErrorMessage;
  }
  // The smallest acceptable track: two nodes; a loop is closed back to its first node.
  const auto ok = TrackBuilder::Parse(json::parse(R"({"nodes": [[0, 0, 0], [0, 0, 90]], "loop": false})"), "line");
  ASSERT_TRUE(ok.Success) << ok.ErrorMessage;
  EXPECT_EQ(ok.Item.nodes.size(), 2u);
  const auto closed = TrackBuilder::Parse(json::parse(R"({"nodes": [[0, 0, 0], [0, 0, 90], [50, 0, 40]]})"), "tri");
  // Three nodes become four because the first is repeated to close the loop, which is the default
  // when the record does not say.
  EXPECT_EQ(closed.Item.nodes.size(), 4u);
}

TEST_F(ContentTest, TheSameRaceTwiceGivesTheSameTraceBitForBit) {
  using vehicle_test::RaceTrace;
  const uint64_t a = RaceTrace(1234, 10000);
  // The second race runs in the same process after the first, so state left over from it that
  // affects the race would also show as a difference.
  const uint64_t b = RaceTrace(1234, 10000);
  EXPECT_NE(a, 0u);  // no NaN pose on the way
  EXPECT_EQ(a, b);
  // A different first argument must change the trace; otherwise the match above could come from a
  // value that ignores the race.
  EXPECT_NE(RaceTrace(99, 300), RaceTrace(1234, 300));
}

}  // namespace
