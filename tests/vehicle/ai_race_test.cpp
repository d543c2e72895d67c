// AI drivers racing on the built-in track.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fixtures.h"
#include "vehicle/car_collider_physics.h"
#include "vehicle/share_resource.h"
#include "vehicle/sphere_collider.h"

using namespace engine;
using namespace vehicle;

namespace {

// What one race leaves behind once its world is gone. Two runs with the same seed have to agree on
// trace and steps; the other fields tell whether the race was a believable one.
struct RaceResult {
  uint64_t trace = 1469598103934665603ull;
  std::vector<int> laps;
  int steps = 0;
  float worstOffset = 0;
  int overtakes = 0;
  int carHits = 0;
  bool finite = true;
};

// Runs one race in a fresh world and tears it down again. It ends when each car has its laps or
// after maxSteps, so callers check laps to tell the two apart.
RaceResult RunRace(int32_t seed, int lapsToRun, int maxSteps) {
  Runtime::Reset();
  Object::Create("Util_old")->AddComponent<Velmo::Core::Util_old>();
  // Seeded before the track and the cars are built, so that random draws made while building
  // repeat as well.
  Random::InitState(seed);
  auto book = std::make_unique<vehicle_test::RaceBook>(TrackBuilder::Build(TrackBuilder::Load("kavir").Item));
  const char* models[] = {"pejvak", "tondar", "simorgh"};
  std::vector<Car*> cars;
  RaceResult r;
  for (int i = 0; i < 3; ++i) {
    const auto [pos, heading] = book->track.StartPose(i);
    Car* car = CarFactory::Create(CarFactory::Load(models[i]).Item, pos, heading);
    auto* ai = car->GetComponent<AICAR>();
    ai->aiType = AIType::Opponent;
    // No player takes part, so the gap is measured from a fixed 200: a car with a score of 230
    // drives as one 30 points stronger than the player.
    ai->SetDeltaPowerThanPlayer(car->score - 200);
    // Adds one for each report of contact, so a long push counts many times. Only spheres of
    // dynamic bodies count, which leaves out walls and the road. The handler refers to r, which
    // therefore has to outlive the cars.
    car->frontCollider->onCollisionStay += [&r](CustomCollisionData d) {
      r.carHits += d.collisionType == collision_type::toSphere && d.otherPhysics->isDynanic;
    };
    book->Add(car);
    cars.push_back(car);
  }
  // One frame passes before GO, so the cars and drivers have been through an update when the
  // message arrives.
  Loop::Frame(Time::fixedDeltaTime());
  for (Car* car : cars) car->gameObject().SendMessage("GO");
  std::vector<int> order;
  // Folds in the raw bits of the number, so a difference in the last bit, or in the order of the
  // values, gives another trace.
  auto mix = [&r](float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    r.trace = (r.trace ^ bits) * 1099511628211ull;
  };
  for (; r.steps < maxSteps; ++r.steps) {
    Loop::Frame(Time::fixedDeltaTime());
    book->Update();
    bool done = true;
    std::vector<int> now;
    for (size_t i = 0; i < cars.size(); ++i) {
      Car* car = cars[i];
      const Vector3 p = car->GetPosition();
      mix(p.x), mix(p.y), mix(p.z), mix(car->RotationY);
      // One NaN or infinity among the four makes the sum non-finite, so a single test covers them
      // all.
      r.finite = r.finite && std::isfinite(p.x + p.y + p.z + car->RotationY);
      const WayPointData wd = book->track.mainWay->GetPointData(p);
      // std::max keeps the old value when the new one is NaN, so a broken position would not show
      // here; the finite flag has to catch it.
      r.worstOffset = std::max(r.worstOffset, std::fabs(wd.extrude));
      if (book->Laps(*car) < lapsToRun) done = false;
      now.push_back(RaceServices::getRankByCar(*car));
      // A finished car is told to stop but stays in the world, where it still feeds the trace and
      // can still be hit.
      if (book->Laps(*car) >= lapsToRun && car->GetComponent<AICAR>()->go) car->gameObject().SendMessage("STOP");
    }
    // Compares each car's rank with the step before, so two cars swapping places count once. The
    // first steps are left out because ranks shift while the grid sorts itself out.
    if (!order.empty() && now != order && r.steps > 100) ++r.overtakes;
    order = now;
    // Leaving here skips the increment, so steps is one less than the frames run in this loop; it
    // equals maxSteps only when the race was cut off.
    if (done) break;
  }
  for (Car* car : cars) r.laps.push_back(book->Laps(*car));
  // The cars go with the world, so their laps are read first.
  Runtime::Reset();
  return r;
}

TEST(AiRace, ThreeDriversRunThreeLapsOnTheRoadAndRaceEachOther) {
  const RaceResult a = RunRace(2024, 3, 12000);
  EXPECT_TRUE(a.finite);
  EXPECT_EQ(a.laps, (std::vector<int>{3, 3, 3})) << "after " << a.steps << " steps";
  // Half the road is 7 m, so a car's position may stray at most 0.6 m beyond the edge.
  EXPECT_LT(a.worstOffset, 7.6f);  // the road is 14 m wide
  EXPECT_GT(a.overtakes, 0);
  EXPECT_GT(a.carHits, 0);
  // The repeat runs in the same process, so it also shows that nothing left over from the first
  // race influences the second.
  const RaceResult b = RunRace(2024, 3, 12000);
  EXPECT_EQ(a.trace, b.trace);
  EXPECT_EQ(a.steps, b.steps);
}

}  // namespace

namespace {

// An open, straight way along z, 1000 m from -200 to 800, on flat ground. Tests put drivers on it,
// call Step once, and then mostly write the drivers' fields by hand to try a single decision.
class AiDriverTest : public vehicle_test::CarWorld {
 protected:
  void SetUp() override {
    CarWorld::SetUp();
    TrackLayout layout;
    layout.name = "straight";
    layout.loop = false;
    layout.nodes = {{0, 10, -200}, {0, 10, 0}, {0, 10, 800}};
    // Centred at 9.5 and 1 m thick, the ground has its top at y 10, the height of the way and of
    // the drivers' starting points.
    Ground({0, 9.5f, 0}, {4000, 1, 4000});
    book = std::make_unique<vehicle_test::RaceBook>(TrackBuilder::Build(layout));
  }
  // The type goes to both the car and its driver, before the first Step. Call Step after adding
  // the last driver and before testing how they see each other.
  AICAR* Driver(Vector3 pos, AIType type) {
    Car* car = MakeCar(vehicle_test::PlainTuning(), pos, 0, type == AIType::Player);
    auto* ai = car->GetComponent<AICAR>();
    ai->aiType = type;
    book->Add(car);
    return ai;
  }
  std::unique_ptr<vehicle_test::RaceBook> book;
};

TEST_F(AiDriverTest, RubberBandGasFollowsTheGapToThePlayer) {
  AICAR* player = Driver({0, 10, 0}, AIType::Player);
  AICAR* ai = Driver({3, 10, 20}, AIType::Opponent);
  Step();
  const auto& curve = ShareResource::instance().aiDeltaDistanceToAdditiveGas;
  for (float ahead : {500.0f, -200.0f}) {
    // Answers only for the pair asked in the order from driver to player. Swapped cars would get 0
    // and so the wrong point of the curve.
    RaceServices::hooks().getDeltaPos = [=](const Car& from, const Car& to) {
      return &from == ai->car && &to == player->car ? ahead : 0.0f;
    };
    // A due time of 0 makes the periodic check run in the next Step, and working is set by hand
    // because GO is not sent.
    ai->nextChecktime_0_1F = 0;
    ai->working = true;
    Step();
    EXPECT_FLOAT_EQ(ai->gassMul, curve.Evaluate(ahead)) << ahead;
  }
  ai->SetDeltaPowerThanPlayer(-10);
  EXPECT_FLOAT_EQ(ai->difficultyGassIntencity, ShareResource::instance().ai_deltaPowerToMul.Evaluate(-10));
  ai->ACT_Gas_On();
  EXPECT_FLOAT_EQ(ai->car->InputMove, ai->difficultyGassIntencity * ai->gassMul);
  EXPECT_EQ(ai->GetPlayer(), player);
}

TEST_F(AiDriverTest, LookAheadAndTheDriftBackToTheCentre) {
  AICAR* ai = Driver({5, 10, 0}, AIType::Opponent);  // 5 m right of the centre line
  Step();
  // The look-ahead in metres is the speed in km/h held within 8 to 40: 5 km/h gives 8 m and 120
  // km/h gives 40 m.
  for (float kmh : {5.0f, 120.0f}) {
    ai->car->speed = kmh / 3.6f;
    ai->nextChecktime_0_1F = 0;
    // Already the value the drift settles at, 5 m / 5, so one Sense shows the target without
    // waiting for it to get there.
    ai->inputExtrude = 1.0f;
    ai->Sense();
    const WayPointData target = book->track.mainWay->GetPointData(ai->moveTargetPoint_bySpeed);
    EXPECT_NEAR(target.progress - ai->wayProgress, std::clamp(kmh, 8.0f, 40.0f), 0.05f) << kmh;
    EXPECT_NEAR(target.extrude, -1.0f, 0.01f);   // 1 m to the right (extrude counts left)
    EXPECT_NEAR(ai->inputExtrude, 1.0f, 0.01f);  // a fifth of the 5 m
  }
  // After the 120 km/h round the target is 40 m ahead and 4 m to the left, from 5 m right to 1 m
  // right, so the angle is roughly -6 degrees.
  EXPECT_GT(ai->roadAngle_bySpeed, -90.0f);
  EXPECT_LT(ai->roadAngle_bySpeed, 0.0f);  // the target lies to the left
}

TEST_F(AiDriverTest, SideTestsCompareAFifthOfTheSidewaysGaps) {
  AICAR* me = Driver({0, 10, 0}, AIType::Opponent);
  AICAR* other = Driver({0, 10, 100}, AIType::Opponent);
  Step();
  // Progress is written by hand, 2 m apart and so within reach, with no Step afterwards that could
  // sense it anew.
  me->wayProgress = 300;
  other->wayProgress = 302;
  // A gap of 4 gives 4 / 5 = 0.8 and is close, while 6 gives 1.2 and is not. In the first and last
  // rows the other driver is far away on the opposite side: at 5.1 off the centre the driver's own
  // outer side counts as taken.
  struct Case {
    float mine, theirs;
    bool right, left;
  } cases[] = {{5.1f, -9, true, false},
               {0, 4, true, false},
               {0, 6, false, false},
               {0, -4, false, true},
               {-5.1f, 9, false, true}};
  for (const auto& c : cases) {
    me->inputExtrude = c.mine;
    other->inputExtrude = c.theirs;
    EXPECT_EQ(me->IsCloseRight(3), c.right) << c.mine << " " << c.theirs;
    EXPECT_EQ(me->IsCloseLeft(3), c.left) << c.mine << " " << c.theirs;
  }
  other->wayProgress = 306;  // more than 4 m along the track
  other->inputExtrude = 4;
  me->inputExtrude = 0;
  EXPECT_FALSE(me->IsCloseRight(3));
  // Across the line of a 1000 m lap the gap is the short way round.
  const float length = book->track.mainWay->lenght;
  // From 998 m over the line to 1 m is 2 + 1 = 3, where plain subtraction would give -997. The
  // sign tells who is ahead.
  EXPECT_NEAR(me->GetWayDistance(1.0f, length - 2.0f), 3.0f, 1e-3f);
  EXPECT_NEAR(me->GetWayDistance(length - 2.0f, 1.0f), -3.0f, 1e-3f);
  EXPECT_EQ(me->GetNearestProgressOpponent(), other);
}

TEST_F(AiDriverTest, SideStepsAwayFromACloseDriverForTheirDrawnTime) {
  AICAR* me = Driver({0, 10, 0}, AIType::Opponent);
  AICAR* left = Driver({-3, 10, 0}, AIType::Opponent);
  AICAR* right = Driver({3, 10, 0}, AIType::Opponent);
  Step();
  me->rW1 = me->rW2 = 1.0f;
  me->roadAngle_bySpeed = 0;  // the look-ahead part of the steering is 0
  // All three are level along the way, so only the sideways offsets decide who is close; an offset
  // of 50 takes a driver out of the picture.
  me->wayProgress = left->wayProgress = right->wayProgress = 300;
  me->inputExtrude = 0;
  struct Case {
    const char* what;
    float leftExtrude, rightExtrude;
    float lo, hi;            // the steering offset drawn
    // At 0.02 s a step, 0.3 s is 15 steps and 0.4 s is 20, with one more allowed for rounding.
    int minSteps, maxSteps;  // steps the side step lasts
  } cases[] = {
      {"close on the left: steer right", -2, 50, 0.2f, 0.3f, 15, 21},    // 0.3 .. 0.4 s
      {"close on the right: steer left", -50, 2, -0.3f, -0.2f, 15, 21},  // 0.3 .. 0.4 s
  };
  for (const auto& c : cases) {
    left->inputExtrude = c.leftExtrude;
    right->inputExtrude = c.rightExtrude;
    // The routine runs up to its first wait inside this call, so the drawn steering can be read
    // before any Step.
    const RoutineHandle h = me->StartRoutine(me->AI_DRIVE(1));
    EXPECT_GE(me->steerTarget, c.lo) << c.what;
    EXPECT_LE(me->steerTarget, c.hi) << c.what;
    EXPECT_EQ(me->steerSpeed, 100.0f);
    int steps = 0;
    // The cap of 100 steps turns a routine that never ends into a failed check instead of a hang.
    while (Routines::IsRunning(h) && steps < 100) {
      Step();
      ++steps;
      EXPECT_EQ(me->car->InputBrake, 0.0f);
      EXPECT_FLOAT_EQ(me->car->InputMove, me->difficultyGassIntencity * me->gassMul);
    }
    EXPECT_GE(steps, c.minSteps) << c.what;
    EXPECT_LE(steps, c.maxSteps) << c.what;
  }
  // A driver closing in on the other side ends the first side step after one step, and the
  // second one then steers away from it.
  left->inputExtrude = -2;
  right->inputExtrude = 50;
  const RoutineHandle h = me->StartRoutine(me->AI_DRIVE(1));
  EXPECT_GT(me->steerTarget, 0.0f);
  // The right driver is now 1 away and the left one 2, so the steering has to change sides.
  right->inputExtrude = 1;
  Step();
  EXPECT_LT(me->steerTarget, 0.0f);
  me->StopRoutine(h);
}

TEST_F(AiDriverTest, StopBrakesForGoodAndDestroyedDriversLeaveTheLists) {
  AICAR* a = Driver({0, 10, 0}, AIType::Opponent);
  AICAR* b = Driver({3, 10, 0}, AIType::Opponent);
  Step();
  a->gameObject().SendMessage("GO");
  EXPECT_TRUE(a->go);
  EXPECT_EQ(a->car->ctrlType, Car::CarCtrlType::aiInput);
  Loop::RunSeconds(3.0, 0.02f);
  EXPECT_GT(a->car->speed, 10.0f);
  a->gameObject().SendMessage("STOP");
  int presses = 0;
  // Starting from the present state keeps a button that is already down from counting as a press.
  bool last = a->car->InputNitro;
  for (int i = 0; i < 1500; ++i) {  // 30 s, longer than any wait of the nitro routine
    Step();
    presses += a->car->InputNitro && !last;
    last = a->car->InputNitro;
    EXPECT_EQ(a->car->InputBrake, 1.0f);
  }
  EXPECT_EQ(presses, 0);
  EXPECT_LT(a->car->speed, 1.0f);
  EXPECT_TRUE(a->working);
  ASSERT_EQ(b->opponnents.size(), 1u);
  // Takes effect within the call, so the lists are checked without a Step in between. From here on
  // the pointer a is only compared, not followed.
  Object::DestroyImmediate(&a->gameObject());
  EXPECT_TRUE(b->opponnents.empty());
  EXPECT_EQ(std::count(AICAR::aiList().begin(), AICAR::aiList().end(), a), 0);
}

TEST_F(AiDriverTest, ANitroPickupIsFollowedByAPressOneToTwoSecondsLater) {
  AICAR* ai = Driver({0, 10, 0}, AIType::Opponent);
  Step();
  Object* pickup = Object::Create("pickup");
  pickup->set_tag("NitroPickUp");
  Collider& tagged = *pickup->AddComponent<BoxCollider>();
  Object* other = Object::Create("cone");
  Collider& untagged = *other->AddComponent<BoxCollider>();
  CarColliderPhysics& body = *ai->car->carCollidPhysics;

  // Seconds from the pickup to the rising edge of the nitro button; -1 when none within `window`.
  auto pressAfter = [&](Collider& c, float window) {
    ai->car->InputNitro = false;
    body.onTriggerEnter.Raise(c);
    const float start = Time::time();
    for (int i = 0; Time::time() - start < window; ++i) {
      Step();
      if (ai->car->InputNitro) return Time::time() - start;
    }
    return -1.0f;
  };
  EXPECT_EQ(pressAfter(tagged, 3), -1.0f);  // not driving yet

  ai->GO();
  ai->StopRoutine("AI_NITRO");  // its own presses would blur the count
  int presses = 0;
  for (int trial = 0; trial < 10; ++trial) {
    // The window is a little longer than the longest wait of 2 s, so -1 means that the driver
    // chose not to press.
    const float t = pressAfter(tagged, 2.2f);
    if (t < 0) continue;
    ++presses;
    EXPECT_GE(t, 1.0f);
    // The press is seen at the end of a step, up to 0.02 s late, plus a little for rounding.
    EXPECT_LE(t, 2.0f + 0.021f);
    ai->StopRoutine("AI_OnNitroPickUp");  // the wait after the press
  }
  // At eight in ten, three presses or fewer out of ten come up less than once in a thousand runs.
  EXPECT_GT(presses, 3);  // eight in ten on average
  EXPECT_EQ(pressAfter(untagged, 3), -1.0f);
}

TEST_F(AiDriverTest, ADriftManoeuvreWaitsFourSecondsAfterTheLastOne) {
  AICAR* ai = Driver({0, 10, 0}, AIType::Opponent);
  Step();
  ai->car->canMove = true;
  ai->car->ctrlType = Car::CarCtrlType::aiInput;
  ai->car->speed = 120 / 3.6f;
  ai->working = false;
  ai->rW1 = ai->rW2 = 1.0f;
  ai->roadAngle_bySpeed = 30;
  // One second ago, well inside the wait. No Step runs in either loop, so time stands still and
  // the gap does not grow.
  ai->lastDrift = Time::fixedTime() - 1.0f;
  // A manoeuvre that is allowed starts two times in five, so 20 quiet tries by luck alone have a
  // chance of 0.6^20, about 4 in 100,000.
  for (int i = 0; i < 20; ++i) {
    ai->StartRoutine(ai->AI_DRIFT(1));
    EXPECT_EQ(ai->car->InputBrake, 0.0f);  // too soon: no manoeuvre
  }
  // Far enough back for the wait to be over, whatever the present time.
  ai->lastDrift = -10.0f;
  int braked = 0;
  for (int i = 0; i < 40 && !braked; ++i) {
    ai->StartRoutine(ai->AI_DRIFT(1));  // starts two times in five
    braked = ai->car->InputBrake == 1.0f;
  }
  EXPECT_TRUE(braked);
  EXPECT_NEAR(ai->lastDrift, Time::fixedTime(), 1e-6f);
}

// The file has one readable curve, one of the wrong type and leaves others out. Load still
// succeeds, and each bad curve falls back on its own.
TEST_F(AiDriverTest, MissingTuningCurvesFallBackWithAWarning) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "ai");
  std::ofstream(dir.path() / "ai" / "partial.json")
      << R"({"ai_roadAngleToSteer": {"keys": [[-10, -1], [10, 1]]}, "ai_deltaPowerToMul": "bad"})";
  // The resource root is shared by the process, so it is kept here and put back at the end.
  const std::string root = Resources::root();
  Resources::SetRoot(dir.str());
  ShareResource tuning;
  EXPECT_TRUE(tuning.Load("ai/partial"));
  // 20 lies beyond the last key at 10, so the curve holds that key's value of 1.
  EXPECT_FLOAT_EQ(tuning.ai_roadAngleToSteer.Evaluate(20), 1.0f);  // read
  EXPECT_EQ(log->Count("curve ai_deltaPowerToMul is missing or unreadable", LogLevel::Warning), 1u);
  EXPECT_EQ(log->Count("curve aiDeltaDistanceToAdditiveGas is missing or unreadable", LogLevel::Warning), 1u);
  EXPECT_GT(tuning.ai_deltaPowerToMul.Evaluate(30), tuning.ai_deltaPowerToMul.Evaluate(-30));  // the default
  EXPECT_FALSE(tuning.Load("ai/none"));
  EXPECT_TRUE(log->Contains("AI tuning 'ai/none' is missing or unreadable"));
  EXPECT_FLOAT_EQ(tuning.ai_roadAngleToSteer.Evaluate(20), 0.5f);  // back to the defaults
  Resources::SetRoot(root);
}

TEST_F(AiDriverTest, EachRunHasItsOwnDriversInputTuningAndHooks) {
  Driver({0, 10, 0}, AIType::Opponent);
  // A flat curve of 5 is easy to recognise should it survive into the next run.
  ShareResource::instance().ai_deltaPowerToMul = AnimationCurve::Linear(-60, 5, 60, 5);
  RaceServices::hooks().getRankByCar = [](const Car&) { return 4; };
  ASSERT_EQ(AICAR::aiList().size(), 1u);
  ASSERT_EQ(InputManager::p(), input);
  ASSERT_FALSE(PhysicsObject::physicsObjects().empty());

  // Ends the run the test began in and starts another. Pointers into the old one, such as input or
  // the driver, must not be followed after this.
  run.reset();
  run.emplace();
  EXPECT_TRUE(AICAR::aiList().empty());
  EXPECT_EQ(InputManager::p(), nullptr);
  EXPECT_TRUE(PhysicsObject::physicsObjects().empty());
  EXPECT_FALSE(RaceServices::hooks().getRankByCar);
  ShareResource content;
  ASSERT_TRUE(content.Load("ai/tuning"));
  EXPECT_FLOAT_EQ(ShareResource::instance().ai_deltaPowerToMul.Evaluate(-10),
                  content.ai_deltaPowerToMul.Evaluate(-10));  // read again, not the last run's edit
  // Makes sure the content differs from the edit, since otherwise the comparison above would prove
  // nothing.
  EXPECT_NE(content.ai_deltaPowerToMul.Evaluate(-10), 5.0f);
}

TEST_F(AiDriverTest, AWayWithoutLengthIsRefused) {
  AICAR* ai = Driver({0, 10, 0}, AIType::Opponent);
  Step();
  // A path of a single point has no length, so progress along it cannot be worked out.
  PathCurve* empty = vehicle_test::MakePath({{5, 0, 5}});
  RaceServices::hooks().mainWay = [empty] { return empty; };
  ai->GO();
  EXPECT_FALSE(ai->working);
  EXPECT_FALSE(ai->go);
  EXPECT_TRUE(log->Contains("no track to drive on"));
  // With no way to offer at all, GO has to be refused in the same manner.
  RaceServices::hooks().mainWay = nullptr;
  ai->GO();
  EXPECT_FALSE(ai->go);
  // A refused driver stays in the world, so some steps are run to show that its position does not
  // turn into NaN.
  Step(10);
  EXPECT_TRUE(std::isfinite(ai->car->GetPosition().x));
}

}  // namespace
