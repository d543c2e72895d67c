// Suspension, air time and ground of the car.
#include <string>
#include <vector>

#include "fixtures.h"
#include "vehicle/detail/skidmark_maker.h"
#include "vehicle/wheel.h"

using namespace engine;
using namespace vehicle;

namespace {

// Routes the notice hook into a list once the car world is set up, storing each notice as
// title|text so that a test can compare what the player was told. The hook captures this, so it is
// usable only while the fixture lives.
class CarGroundTest : public vehicle_test::CarWorld {
 protected:
  void SetUp() override {
    CarWorld::SetUp();
    RaceServices::hooks().showNotif = [this](const std::string& title, const std::string& text) {
      notices.push_back(title + "|" + text);
    };
  }
  std::vector<std::string> notices;
};

TEST_F(CarGroundTest, DrivingOffALedgeFliesFallsAndLands) {
  Ground({0, 1.5f, -50}, {20, 3, 100});  // a platform 3 m high ending at z = 0
  Car* car = MakeCar(vehicle_test::PlainTuning(), {0, 3, -2}, 0);
  ASSERT_NEAR(car->GetPosition().y, 3.0f, 1e-4f);  // placed on the platform
  car->canMove = true;
  car->speed = 10;
  std::vector<std::string> events;
  car->onAirStart += [&] { events.push_back("air"); };
  car->onCollidGround += [&](float vy) { events.push_back("ground " + std::to_string(vy < -4)); };
  car->onAirEnd += [&](float t) { events.push_back("end " + std::to_string(int(t * 100 + 0.5f))); };
  const int64_t smokeBefore = car->skidmarks[0]->particles[0]->emittedCount();
  // At 10 m/s the car covers about 0.2 m a step, so the edge 2 m ahead takes some 10 steps. The
  // bound of 50 keeps a car that does not take off from hanging the test.
  int steps = 0;
  while (!car->isInAre && steps++ < 50) Step();
  ASSERT_TRUE(car->isInAre);
  EXPECT_EQ(events, std::vector<std::string>{"air"});
  // Own gravity: each step moves by vy dt - 10 dt^2 and takes 20 dt off vy.
  for (int i = 0; i < 5; ++i) {
    // Both are read before the step because the move uses the old velocity: from vy = -1 the car
    // drops 0.02 + 0.004 = 0.024 m and vy becomes -1.4.
    const float y = car->GetPosition().y, vy = car->velocity.y;
    Step();
    EXPECT_NEAR(car->GetPosition().y, y + vy * 0.02f - 10 * 0.02f * 0.02f, 1e-4f);
    EXPECT_NEAR(car->velocity.y, vy - 20 * 0.02f, 1e-4f);
  }
  while (car->isInAre && steps++ < 200) Step();
  ASSERT_FALSE(car->isInAre);
  // About 2.6 m of fall: 0.51 s, landing at about -10 m/s, which puffs smoke.
  ASSERT_EQ(events.size(), 3u);
  // The ground contact is reported before the end of the flight, and the 1 stands for a landing
  // faster than 4 m/s downward.
  EXPECT_EQ(events[1], "ground 1");
  EXPECT_EQ(events[2], "end 52");
  EXPECT_GE(car->GetPosition().y, 0.0f);
  EXPECT_EQ(car->skidmarks[0]->particles[0]->emittedCount(), smokeBefore + 1);
  EXPECT_TRUE(notices.empty());  // 0.52 s is no flight worth a notice
}

TEST_F(CarGroundTest, FlightNoticeForTheLocalPlayersCarOnly) {
  Car* car = MakeCar();
  Car* other = MakeCar(vehicle_test::PlainTuning(), {10, 0, 0}, 0, false);
  RaceServices::hooks().getCurrentCar = [car] { return car; };
  struct Case {
    float air;
    // Null means no notice. The flight must last longer than 0.6 s; the number is rounded to
    // hundredths and loses a leading zero and trailing zeros, so 0.61 reads .61 and 1.996 reads 2.
    const char* text;
  } cases[] = {{0.6f, nullptr}, {0.61f, ".61"}, {0.75f, ".75"}, {1.5f, "1.5"}, {2.0f, "2"}, {1.996f, "2"}};
  for (const auto& c : cases) {
    notices.clear();
    car->airTime = c.air;
    car->AirEnd();
    EXPECT_EQ(car->airTime, 0.0f);
    if (c.text) {
      EXPECT_EQ(notices, std::vector<std::string>{std::string("زمان پرواز|") + c.text + "ثانیه"}) << c.air;
    } else {
      EXPECT_TRUE(notices.empty()) << c.air;
    }
  }
  notices.clear();
  other->airTime = 1.5f;
  other->AirEnd();
  EXPECT_TRUE(notices.empty());
}

TEST_F(CarGroundTest, ARampCannotThrowTheCarUpFasterThan4) {
  Car* car = MakeCar(vehicle_test::PlainTuning(), {0, 10, 0}, 0);
  car->paused = true;
  car->transform().set_position({0, 10, 0});  // nothing within 0.4 m below
  for (float up : {6.0f, 3.0f}) {
    car->isInAre = false;
    // The vertical speed is measured from the last position: 0.12 m lower one step ago means 6 m/s
    // up. That is too fast, so the flight starts from 0, not from 4, which gives -0.4 after
    // gravity; 3 m/s is kept and gives 2.6.
    car->lastPosition = car->GetPosition() - Vector3(0, up * 0.02f, 0);
    car->SimulateSprings();
    EXPECT_TRUE(car->isInAre);
    EXPECT_NEAR(car->velocity.y, (up > 4 ? 0.0f : up) - 20 * 0.02f, 1e-3f) << up;
    car->transform().set_position({0, 10, 0});
  }
}

TEST_F(CarGroundTest, BodyTiltTargetsFollowTheAcceleration) {
  Car* car = MakeCar();
  car->paused = true;
  struct Case {
    Vector3 velocity;
    float gearChange;
    float pitch, roll;
  } cases[] = {{{0, 0, 0.1f}, 0, -0.5f, 0},
               {{3, 0, 0}, 0, 0, 8},
               {{-3, 0, 0}, 0, 0, -8},
               {{0, 0, -3}, 0, 10, 0},
               {{0, 0, 0.1f}, 0.3f, 2, 0}};
  for (const auto& c : cases) {
    car->transform().set_position({0, 0, 0});
    car->lastVelocity = Vector3(0.0f);
    // The acceleration is the change from a zero last velocity over one step: 0.1 m/s forward is 5
    // m/s^2 and pitches by -0.5. Braking by 3 m/s is 150 m/s^2, which at that rate would give 15,
    // but the target stops at 10. A running gear change replaces the pitch with 2.
    car->lastPosition = car->GetPosition() - c.velocity * 0.02f;
    car->gearChangeTime = c.gearChange;
    car->SimulateSprings();
    EXPECT_NEAR(car->bodyRotationTarget.x, c.pitch, 1e-3f);
    EXPECT_NEAR(car->bodyRotationTarget.z, c.roll, 1e-3f);
  }
}

TEST_F(CarGroundTest, ThePlayersSprungHeightNeverSinksBelowTheGround) {
  Car* player = MakeCar();
  Car* ai = MakeCar(vehicle_test::PlainTuning(), {10, 0, 0}, 0, false);
  for (Car* c : {player, ai}) c->paused = true;
  RaceServices::hooks().getCurrentCar = [player] { return player; };
  player->transform().set_position({0, -0.3f, 0});
  player->lastPosition = player->GetPosition();
  player->bodyYBuffer = -5;
  player->SimulateSprings();
  EXPECT_EQ(player->GetPosition().y, 0.0f);
  // With a step of 0.02 s this is -5 + 5.3 * 0.14 = -4.258, still below the ground, so the car is
  // put at 0 and the buffer turns into 1.277.
  const float buffer = -5 + (0.3f + 5) * Velmo::Core::Util_old::fixedDeltaTime() * 7;
  EXPECT_NEAR(player->bodyYBuffer, buffer * -0.3f, 1e-4f);  // bounces back at 30 %
  // Other cars sit on the hit point itself.
  ai->transform().set_position({10, 0.3f, 0});
  ai->SimulateSprings();
  EXPECT_EQ(ai->GetPosition().y, 0.0f);
}

TEST_F(CarGroundTest, FarCarsTakeTheCheapPathUntilTheNextCheck) {
  Car* player = MakeCar();
  Car* far = MakeCar(vehicle_test::PlainTuning(), {40, 0, 0}, 0, false);
  RaceServices::hooks().getCurrentCar = [player] { return player; };
  Step();  // started: the first check is spread over 0.5 s; make it due now
  far->nextNearCheckTime = 0;
  Step();
  EXPECT_FALSE(far->prevNearResult);
  EXPECT_FALSE(far->_wheelFL->working);
  const float nextCheck = far->nextNearCheckTime;
  EXPECT_NEAR(nextCheck, Time::fixedTime() + 0.5f, 1e-4f);
  player->transform().set_position({30, 0, 0});
  // Until the check is due the old answer must stand, although the player is now 10 m away. The
  // loop stops before the step that would reach that time.
  while (Time::fixedTime() + 0.02f < nextCheck) {
    Step();
    EXPECT_FALSE(far->prevNearResult);
  }
  Step(2);
  EXPECT_TRUE(far->prevNearResult);
  EXPECT_TRUE(far->_wheelFL->working);
  EXPECT_TRUE(player->IsNearPlayer());  // the player's car always is
}

TEST_F(CarGroundTest, FarCarsEaseTowardTheGroundAndNeverStartAJump) {
  Car* player = MakeCar();
  Car* far = MakeCar(vehicle_test::PlainTuning(), {100, 0, 0}, 0, false);
  RaceServices::hooks().getCurrentCar = [player] { return player; };
  Step();
  far->nextNearCheckTime = 0;
  int airStarts = 0;
  far->onAirStart += [&] { ++airStarts; };
  // This step marks the car as far before it is lifted; a near car with no ground within 0.4 m
  // would start a flight.
  Step();
  far->transform().set_position({100, 5, 0});  // high above the ground, nothing under 0.4 m
  for (int i = 0; i < 60; ++i) Step();
  EXPECT_EQ(airStarts, 0);
  EXPECT_FALSE(far->isInAre);
  EXPECT_NEAR(far->GetPosition().y, 0.0f, 0.05f);
}

TEST_F(CarGroundTest, PlaceOnGroundFindsTheWheelsAndTheGroundBelow) {
  Car* car = MakeCar(vehicle_test::PlainTuning(), {0, 7, 0}, 0);
  EXPECT_NEAR(car->GetPosition().y, 0.0f, 1e-4f);  // within 10 m below
  ASSERT_NE(car->_wheelBR, nullptr);
  EXPECT_TRUE(car->_wheelBR->inited);
  car->paused = true;
  car->transform().set_position({0, 20, 0});
  car->PlaceOnGround();  // nothing within 10 m below: stays
  EXPECT_EQ(car->GetPosition().y, 20.0f);
}

TEST_F(CarGroundTest, WheelsRestOnTheGroundUnderTheirAnchors) {
  Object* anchor = Object::Create("anchor");
  anchor->transform().set_position({500, 1.3f, 0});  // ground 1.3 m below
  Object* w = Object::Create("wheel");
  w->transform().SetParent(&anchor->transform(), false);
  auto* wh = w->AddComponent<wheel>();
  wh->Radius = 0.3f;
  wh->springH = 0.15f;
  wh->hitMask = layers::GroundMask;
  wh->Init();
  // The ground distance clamps to 0.5 springH + radius: the centre hangs 0.075 m below the anchor.
  EXPECT_NEAR(w->transform().position().y, 1.3f - 0.075f, 1e-4f);
  anchor->transform().set_position({5000, 1.3f, 0});  // off the ground
  // With no ground under it the wheel goes back up to the height of its anchor, 0.075 m higher
  // than before.
  for (int i = 0; i < 8; ++i) Step();
  EXPECT_NEAR(w->transform().position().y, 1.3f, 1e-4f);
  // Spin follows the distance travelled.
  const float before = wh->deltaForward;
  anchor->transform().set_position({5002, 1.3f, 0});
  Step();
  EXPECT_NEAR(wh->deltaForward - before, 2.0f, 1e-3f);
}

}  // namespace
