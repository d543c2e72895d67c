// Speed, steering and drift laws of the car.
#include <cmath>
#include <vector>

#include "fixtures.h"
#include "vehicle/detail/skidmark_maker.h"

using namespace engine;
using namespace vehicle;

namespace {

// Gives each test one car that may move. Single rules are checked by setting the car's fields and
// calling SimulateMove on a paused car, which works because the pause does not stop a direct call;
// drifts need real steps, driven through the shared input.
class CarMotionTest : public vehicle_test::CarWorld {
 protected:
  void SetUp() override {
    CarWorld::SetUp();
    car = MakeCar();
    car->canMove = true;
  }
  Car* car = nullptr;
};

TEST_F(CarMotionTest, SpeedRules) {
  // topSpeed 100 m/s, acceleration 60; one step of 0.02 s from the given state.
  struct Case {
    const char* what;
    float speed, move, brake;
    bool drift, canMove;
    // Acceleration 60 pulls with 6 m/s^2 below 100 km/h. Above that the pull shrinks with the
    // square of the way to 360 km/h: at 200 it is 6 * (1 - (100/260)^2) = 5.11, and at 360 nothing
    // is left. Braking and coasting take a share of the speed, so 30 m/s braked falls to 29.7.
    // With NaN as gas the speed stays.
    float expected;
  } cases[] = {
      {"gas below 100 km/h", 10, 1, 0, false, true, 10 + 6 * 0.02f},
      {"gas at 200 km/h", 200 / 3.6f, 1, 0, false, true, 200 / 3.6f + 6 * (1 - (100.f / 260) * (100.f / 260)) * 0.02f},
      {"gas at 360 km/h", 100, 1, 0, false, true, 100},
      {"gas counts 1.3 at most", 10, 1.5f, 0, false, true, 10 + 7.8f * 0.02f},
      {"gas counts 0.3 at least", 10, 0.1f, 0, false, true, 10 + 1.8f * 0.02f},
      {"brake beats gas", 30, 1, 1, false, true, 30 * (1 - 0.5f * 0.02f)},
      {"a drift bleeds toward 10", 30, 1, 0, true, true, 30 - 20 * 0.25f * 0.02f},
      {"reverse", 0, -1, 0, false, true, -100 / 3.f * 0.6f * 0.02f},
      {"coasting", 30, 0, 0, false, true, 30 * (1 - 0.2f * 0.02f)},
      {"cannot move", 30, 1, 0, false, false, 30 * (1 - 2 * 0.02f)},
      {"not a number", 30, NAN, 0, false, true, 30},
  };
  car->paused = true;
  for (const auto& c : cases) {
    car->speed = c.speed;
    car->InputMove = c.move;
    car->InputBrake = c.brake;
    car->isInDrift = c.drift;
    car->canMove = c.canMove;
    car->SimulateMove();
    EXPECT_NEAR(car->speed, c.expected, 1e-4f) << c.what;
  }
}

TEST_F(CarMotionTest, SteeringByInputAndSpeed) {
  const float dt = 0.02f;
  struct Case {
    // The turn factor falls in a straight line to 75 / 18 at 45 m/s and stays there. At 20 m/s it
    // is 37.5 - 33.33 * 20 / 45 = 22.69; times 20 / 3 that gives 151 degrees a second, or about 3
    // in one step.
    float spd, steerInput, expected;
  } cases[] = {
      {5, 1, 5 / 3.f * (75 / 1.3f - (75 / 1.3f - 75 / 18.f) * 5 / 45.f) * dt},  // below 40 km/h
      {20, 1, 20 / 3.f * (37.5f - (37.5f - 75 / 18.f) * 20 / 45.f) * dt},       // above it
      {45, 1, 45 / 3.f * 75 / 18.f * dt},
      {60, -0.5f, -60 / 3.f * 0.5f * 75 / 18.f * dt},
      {0, 1, 0},
      {-5, 1, -5 / 3.f * (75 / 1.3f - (75 / 1.3f - 75 / 18.f) * 5 / 45.f) * dt},  // reversing turns the other way
  };
  for (const auto& c : cases) {
    car->speed = c.spd;
    EXPECT_NEAR(car->GetDeltaRotInDeltaTime(dt, c.spd, c.steerInput), c.expected, 1e-4f) << c.spd;
  }
  // In the air the heading holds whatever the steering.
  car->paused = true;
  car->speed = 20;
  car->InputSteer = 1;
  car->isInAre = true;
  const float before = car->RotationY;
  car->SimulateMove();
  EXPECT_EQ(car->RotationY, before);
  car->isInAre = false;
  car->SimulateMove();
  EXPECT_GT(car->RotationY, before);
}

TEST_F(CarMotionTest, MotionMovesAlongTheHeadingWithTheBounce) {
  car->paused = true;
  car->RotationY = 90;
  car->speed = 10;
  car->nitroSpeed = 5;
  car->SecondaryVelocity = {0, 0, 2};
  car->InputMove = NAN;  // no speed rule applies
  const Vector3 p0 = car->GetPosition();
  car->SimulateMove();
  const Vector3 d = car->GetPosition() - p0;
  // At a heading of 90 forward is +x, so 10 + 5 m/s give 0.3 m there, nitro included; the bounce
  // adds 0.04 m along z, untouched by the heading.
  EXPECT_NEAR(d.x, 15 * 0.02f, 1e-4f);
  EXPECT_NEAR(d.z, 2 * 0.02f, 1e-4f);
  EXPECT_EQ(Car::GetDeltaMoveInDeltaTime(0.5f, 4, 0), Vector3(0, 0, 2));
}

TEST_F(CarMotionTest, BrakingIntoATurnStartsADriftAbove80) {
  for (float kmh : {90.0f, 79.0f}) {
    Car* c = MakeCar(vehicle_test::PlainTuning(), {0, 0, 500}, 0);
    c->canMove = true;
    c->speed = kmh / 3.6f;
    int starts = 0;
    c->onDriftStart += [&] { ++starts; };
    input->inputBrake = 1;
    input->inputSteer = 0.5f;
    Step(6);  // 0.12 s of braking
    EXPECT_EQ(starts, kmh > 80 ? 1 : 0) << kmh;
    EXPECT_EQ(c->isInDrift, kmh > 80) << kmh;
    if (kmh > 80) {
      // Six steps of braking leave 90 * 0.99^6 = 84.7 km/h, still above 80; the other car begins
      // below it.
      EXPECT_NEAR(c->GetSpeedKM(), 84.7f, 0.2f);
      EXPECT_EQ(c->brakeTime, 2.0f);
    }
    // The next car is made at the same place, so this one must be gone at once, not at a later
    // step.
    Object::DestroyImmediate(&c->gameObject());
  }
}

TEST_F(CarMotionTest, HoldingATurnAtSpeedStartsADriftAfterTheHandlingTime) {
  for (float steerInput : {0.7f, 0.5f}) {
    Car* c = MakeCar(vehicle_test::PlainTuning(), {0, 0, 500}, 0);
    c->canMove = true;
    c->speed = 130 / 3.6f;
    float steerTimeAtStart = -1;
    c->onDriftStart += [&] { steerTimeAtStart = c->steerTime; };
    input->inputBrake = 0;
    input->inputMove = 1;
    input->inputSteer = steerInput;
    Step(60);
    if (steerInput > 0.6f) {
      // The needed time is 75 / 350 + 0.4 = 0.614 s. It is tested in steps, so the start may come
      // up to one step of 0.02 s late. A steering of 0.5 is too little, even over the full 1.2 s.
      EXPECT_GT(steerTimeAtStart, 75 / 350.f + 0.4f);
      EXPECT_LE(steerTimeAtStart, 75 / 350.f + 0.4f + 0.021f);
    } else {
      EXPECT_EQ(steerTimeAtStart, -1.0f);
    }
    Object::DestroyImmediate(&c->gameObject());
  }
}

TEST_F(CarMotionTest, ADriftEndsOnReleaseAndReportsItsGroundDistance) {
  car->speed = 130 / 3.6f;
  input->inputMove = 1;
  input->inputSteer = 0.7f;
  float reported = -1, counted = 0;
  bool drifting = false;
  car->onDriftStart += [&] { drifting = true; };
  car->onDriftEnd += [&](float d) {
    reported = d;
    drifting = false;
  };
  int steps = 0;
  while (!car->isInDrift && steps++ < 100) Step();
  ASSERT_TRUE(car->isInDrift);
  for (int i = 0; i < 20; ++i) {
    counted += car->deltaForward;  // added by the next drift step
    Step();
  }
  EXPECT_GT(car->driftValue, 0.1f);  // sprung toward the steering
  input->inputSteer = 0;
  int release = 0;
  while (drifting && release < 30) {
    counted += car->deltaForward;
    Step();
    ++release;
  }
  EXPECT_FALSE(car->isInDrift);
  EXPECT_LE(release * 0.02f, 0.38f);  // steerTime decays 5 per second
  // The speed is still above 75, so letting go of the steering ended the drift, not the lack of
  // speed.
  EXPECT_GT(car->GetSpeedKM(), 75.0f);
  EXPECT_NEAR(reported, counted, 1e-3f);
  EXPECT_GT(reported, 10.0f);
  EXPECT_EQ(car->InputDrift, 0.0f);
}

TEST_F(CarMotionTest, ADriftBleedsSpeedUntilItEndsBelow75) {
  car->speed = 130 / 3.6f;
  input->inputMove = 1;
  input->inputSteer = 0.7f;
  int steps = 0;
  while (!car->isInDrift && steps++ < 100) Step();
  ASSERT_TRUE(car->isInDrift);
  float last = car->speed;
  // From about 36 m/s, bleeding toward 10 at a quarter of the difference per second, 20.8 m/s (75
  // km/h) is reached after roughly 3.5 s or 180 steps, so the bound leaves ample room.
  while (car->isInDrift && steps++ < 1000) {
    Step();
    if (car->isInDrift) {
      EXPECT_LT(car->speed, last);  // gas has no effect
    }
    last = car->speed;
  }
  EXPECT_FALSE(car->isInDrift);
  EXPECT_LT(car->GetSpeedKM(), 75.0f);
  const float ended = car->speed;
  Step();
  EXPECT_GT(car->speed, ended);  // the gas rule again
}

TEST_F(CarMotionTest, CraftCarsAnimateFromTheirGivenDriftInput) {
  car->ctrlType = Car::CarCtrlType::craft;
  const Vector3 p0 = car->GetPosition();
  // The marks need more than 0.2. Going from 0.3 down to 0.2 also shows that they are switched off
  // again, though isInDrift is not set for such a car.
  for (float drift : {0.3f, 0.2f}) {
    car->SetInputDrift(drift);
    Step();
    for (SkidmarkMaker* s : car->skidmarks) EXPECT_EQ(s->drawing, drift > 0.2f) << drift;
  }
  EXPECT_FALSE(car->isInDrift);
  EXPECT_EQ(car->GetPosition().x, p0.x);  // no motion is integrated
  EXPECT_EQ(car->GetPosition().z, p0.z);
  car->canMove = false;
  car->SetInputDrift(0.9f);  // ignored when the car cannot move
  EXPECT_EQ(car->InputDrift, 0.2f);
}

}  // namespace
