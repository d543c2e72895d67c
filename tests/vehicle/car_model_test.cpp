// The car's step pipeline, entry points, lights, blink, drive counters, gears and score.
#include <vector>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "fixtures.h"
#include "vehicle/car_collider_physics.h"
#include "vehicle/car_property.h"
#include "vehicle/car_sounds.h"
#include "vehicle/detail/engine_sound.h"
#include "vehicle/detail/exhaust.h"
#include "vehicle/detail/skidmark_maker.h"
#include "vehicle/wheel.h"

using namespace engine;
using namespace vehicle;

namespace {

// Gives each test one car that cannot move yet: a test that drives sets canMove itself. Steps hand
// the values of the shared input object on to the car, while direct calls such as SimulateGears
// act on the car's fields without a step.
class CarModelTest : public vehicle_test::CarWorld {
 protected:
  void SetUp() override {
    CarWorld::SetUp();
    car = MakeCar();
  }
  Car* car = nullptr;
};

TEST_F(CarModelTest, APausedCarKeepsItsStateAndResumesFromIt) {
  car->canMove = true;
  input->inputMove = 1;
  Step(20);
  // With fade on, a running car would blink, so an unchanged body also shows that the pause stops
  // the blinking.
  car->fade = true;
  car->Pause();
  const Vector3 pos = car->GetPosition();
  const float speed = car->speed, rot = car->RotationY;
  const bool bodyShown = car->body->gameObject().activeSelf();
  Step(30);
  EXPECT_EQ(car->GetPosition(), pos);
  EXPECT_EQ(car->speed, speed);
  EXPECT_EQ(car->RotationY, rot);
  EXPECT_EQ(car->body->gameObject().activeSelf(), bodyShown);
  car->UnPause();
  car->fade = false;
  Step();
  EXPECT_GT(car->speed, speed);
  EXPECT_GT(car->GetPosition().z, pos.z);
}

TEST_F(CarModelTest, ACarThatCannotMoveBrakesAndReadsNoInput) {
  car->speed = 30;
  input->inputMove = 1;
  input->inputSteer = 0.5f;
  Step();
  // Without canMove the car loses speed at twice its value per second: 30 becomes 28.8 after 0.02
  // s, gas or not.
  EXPECT_NEAR(car->speed, 30 * (1 - 2 * 0.02f), 1e-4f);
  EXPECT_EQ(car->InputMove, 0.0f);
  EXPECT_EQ(car->InputSteer, 0.0f);
  EXPECT_EQ(car->driveTime, 0.0f);
  car->canMove = true;
  Step();
  EXPECT_EQ(car->InputSteer, 0.5f);
  EXPECT_NEAR(car->driveTime, 0.02f, 1e-6f);
}

TEST_F(CarModelTest, PoseFromOutsideForCraftCars) {
  car->ctrlType = Car::CarCtrlType::craft;
  car->paused = true;
  car->transform().set_position({0, 1.2f, 0});
  car->SetPosition({10, 99, 20});  // cannot move yet: ignored
  car->SetRotation(45);
  EXPECT_EQ(car->GetPosition(), Vector3(0, 1.2f, 0));
  EXPECT_NE(car->RotationY, 45.0f);
  car->canMove = true;
  // Only x and z are taken from outside; the height of 1.2 stays and the 99 is dropped. The speed
  // follows from the jump: sqrt(10^2 + 20^2) = 22.36 m in one step of 0.02 s is 1118 m/s.
  car->SetPosition({10, 99, 20});
  EXPECT_EQ(car->GetPosition(), Vector3(10, 1.2f, 20));
  EXPECT_NEAR(car->speed, std::sqrt(500.0f) / 0.02f, 1e-2f);
  car->SetRotation(45);
  EXPECT_EQ(car->RotationY, 45.0f);
  EXPECT_NEAR(car->GetRotation(), 45.0f, 1e-3f);
  // A collision push rides on the pose given from outside.
  car->SecondaryPosEffect = {1, 0.5f, 0};
  car->SetPosition({10, 0, 20});
  // The push is added to the given x and to the car's own height: 10 + 1 = 11 and 1.2 + 0.5 = 1.7.
  EXPECT_EQ(car->GetPosition(), Vector3(11, 1.7f, 20));
}

TEST_F(CarModelTest, InputSetters) {
  car->SetInputNitro(0.5f);
  EXPECT_FALSE(car->InputNitro);
  car->SetInputNitro(0.51f);
  EXPECT_TRUE(car->InputNitro);
  EXPECT_EQ(car->GetInputNitro(), 1.0f);
  car->SetInputBrake(0.2f);
  EXPECT_TRUE(car->IsBrake());
  car->speed = 10;
  car->nitroSpeed = 5;
  EXPECT_FLOAT_EQ(car->GetSpeedKM(), 54.0f);
  EXPECT_FLOAT_EQ(car->GetVelocity(), 15.0f);
}

TEST_F(CarModelTest, TouchAndTiltInputs) {
  // With touch controls the gas is held at 1 and the tilt steers. A press on the left half brakes
  // and one on the right half gives nitro, so the two exclude each other.
  Input::SetAcceleration({-0.4f, 0, 0});
  Loop::Frame(0.02f);
  car->InputNitro = true;
  car->GetInputMobile();
  EXPECT_EQ(car->InputMove, 1.0f);
  EXPECT_FLOAT_EQ(car->InputSteer, -0.4f);
  EXPECT_EQ(car->InputBrake, 0.0f);
  EXPECT_FALSE(car->InputNitro);  // no touch
  Input::SetMouseButton(0, true);
  Input::SetMousePosition({100, 300, 0});  // left half: brake
  Loop::Frame(0.02f);
  car->GetInputMobile();
  EXPECT_EQ(car->InputBrake, 1.0f);
  EXPECT_FALSE(car->InputNitro);
  Input::SetMousePosition({Screen::width() * 0.5f, 300, 0});  // the middle counts as the right half
  Loop::Frame(0.02f);
  car->GetInputMobile();
  EXPECT_EQ(car->InputBrake, 0.0f);
  EXPECT_TRUE(car->InputNitro);
  Input::SetMouseButton(0, false);
  Input::SetAcceleration({0, 0, 0});
}

TEST_F(CarModelTest, SoundsOffForGood) {
  Object* sound = &car->transform().Find("Sound")->gameObject();
  car->TurnOffAllSounds();
  EXPECT_FALSE(car->GetComponent<EngineSound>()->enabled());
  EXPECT_FALSE(car->GetComponent<AudioSource>()->enabled());
  EXPECT_FALSE(car->GetComponent<CarSounds>()->enabled());
  EXPECT_FALSE(sound->activeSelf());
  EXPECT_EQ(car->transform().parent(), nullptr);  // a car lives at the scene root
}

TEST_F(CarModelTest, BlinkingHidesTheBodyInHalfTwentiethsOfASecond) {
  car->fade = true;
  std::vector<bool> shown;
  for (int i = 0; i < 8; ++i) {
    Loop::Frame(0.025f);
    shown.push_back(car->body->gameObject().activeSelf());
  }
  // Shown and hidden stretches of 0.05 s make a cycle of four frames. The list starts with a
  // single true because the second frame, at 0.05 s, already hides the body.
  EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true, true, false, false, true}));
  EXPECT_FALSE(car->_wheelFL->view->activeSelf() != shown.back());
  Loop::Frame(0.025f);
  Loop::Frame(0.025f);  // hidden again
  ASSERT_FALSE(car->body->gameObject().activeSelf());
  // Blinking is switched off while the body is hidden, the case that could leave the car
  // invisible; the next frame must show body and wheels again.
  car->fade = false;
  Loop::Frame(0.025f);
  EXPECT_TRUE(car->body->gameObject().activeSelf());
  EXPECT_TRUE(car->_wheelFL->view->activeSelf());
}

TEST_F(CarModelTest, BrakeLightsSwitchOnceAndBack) {
  ASSERT_EQ(car->backLights.size(), 1u);
  OptimizeFlare* light = car->backLights[0];
  ASSERT_NE(light, nullptr);
  Step();
  EXPECT_EQ(light->state, OptimizeFlare::State::Low);  // set once at start
  const int changes = light->stateChanges;
  car->canMove = true;
  input->inputBrake = 1;
  Step(10);
  EXPECT_EQ(light->state, OptimizeFlare::State::High);
  // Ten braking steps add one change: the light is switched when the braking state changes, not
  // again on each step.
  EXPECT_EQ(light->stateChanges, changes + 1);
  input->inputBrake = 0;
  Step(3);
  EXPECT_EQ(light->state, OptimizeFlare::State::Low);
  EXPECT_EQ(light->stateChanges, changes + 2);
  car->SetFrontLights(OptimizeFlare::State::High);
  EXPECT_EQ(car->frontLights[0]->targetBrightness, 1.0f);
}

TEST_F(CarModelTest, DriveCountersGoToTheRecordOnce) {
  car->canMove = true;
  input->inputMove = 1;
  Step(50);
  const float time = car->driveTime, distance = car->driveDistance;
  EXPECT_NEAR(time, 1.0f, 1e-4f);
  EXPECT_NEAR(distance, car->GetPosition().z, 0.05f);
  std::vector<std::pair<std::string, float>> record;
  auto* property = car->GetComponent<CarProperty>();
  property->addToRecord = [&](const std::string& k, float v) { record.emplace_back(k, v); };
  car->UpdateDriveTimeDistance();
  // The first call reports and clears the counters, so the second reports zeros. Sending the same
  // distance and time again would count the drive twice.
  car->UpdateDriveTimeDistance();
  ASSERT_EQ(record.size(), 4u);
  EXPECT_EQ(record[0], (std::pair<std::string, float>{"DriveDistance", distance}));
  EXPECT_EQ(record[1], (std::pair<std::string, float>{"DriveTime", time}));
  EXPECT_EQ(record[2].second, 0.0f);
  EXPECT_EQ(record[3].second, 0.0f);
  EXPECT_EQ(property->DriveTime, time);
}

TEST_F(CarModelTest, SpeedToZeroEndsEffectsForTheEndAnimation) {
  car->speed = 20;
  car->nitroSpeed = 5;
  car->fade = true;
  car->body->gameObject().SetActive(false);
  car->skidmarks[0]->SetDrawing(true);
  car->driftPivot->set_localEulerAngles({0, 0, 20});
  car->SetSpeedToZero();
  EXPECT_EQ(car->GetVelocity(), 0.0f);
  EXPECT_FALSE(car->fade);
  EXPECT_TRUE(car->body->gameObject().activeSelf());
  EXPECT_NEAR(car->driftPivot->localEulerAngles().z, 0.0f, 1e-4f);
  EXPECT_FALSE(car->skidmarks[0]->drawing);
}

TEST_F(CarModelTest, GearsFollowTheSpeedBands) {
  // Bands (0, 15), (15, 30), (30, 60) m/s with RPM 1000-5000, 3000-6000, 4000-7000.
  car->canMove = true;
  std::vector<int> ups, downs;
  car->onGearUp += [&](int g) { ups.push_back(g); };
  car->onGearDown += [&](int g) { downs.push_back(g); };
  auto* exhaust = car->gameObject().GetComponentInChildren<Exhaust>();
  const int bursts = exhaust->gearParticles[0]->playCount();
  struct Case {
    float speed;
    int gear;
    // The RPM runs in a straight line through the band: 45 m/s lies halfway in 30 to 60, so 4000 +
    // 3000 / 2 = 5500. A speed on the upper edge, 15, stays in the lower gear, and 80 is beyond
    // the last band and holds at 7000.
    float rpm;
  } cases[] = {{10, 0, 1000 + 4000 * 10 / 15.f},       {15, 0, 5000}, {15.01f, 1, 3000 + 3000 * 0.01f / 15},
               {14.99f, 0, 1000 + 4000 * 14.99f / 15}, {45, 2, 5500}, {80, 2, 7000}};
  for (const auto& c : cases) {
    car->speed = c.speed;
    car->SimulateGears();
    EXPECT_EQ(car->gearIndex, c.gear) << c.speed;
    EXPECT_NEAR(car->GetRpm(), c.rpm, 0.5f) << c.speed;
  }
  EXPECT_EQ(ups, (std::vector<int>{1, 2}));
  EXPECT_EQ(downs, (std::vector<int>{0}));
  EXPECT_EQ(exhaust->gearParticles[0]->playCount(), bursts + 2);      // a burst at each gear up
  EXPECT_NEAR(car->gearChangeTime, 0.7f - Time::deltaTime(), 1e-6f);  // set at 45, one frame run off
  // The gear change pitches the body until it has run out.
  Step();
  EXPECT_EQ(car->bodyRotationTarget.x, 2.0f);

  // AI and replayed cars keep the RPM given to them.
  car->ctrlType = Car::CarCtrlType::aiInput;
  car->SetRpm(1234);
  car->speed = 20;
  car->SimulateGears();
  EXPECT_EQ(car->GetRpm(), 1234.0f);
  // By the player's rule 20 m/s would be gear 1; the gear stays at 2, so it is left alone along
  // with the RPM.
  EXPECT_EQ(car->gearIndex, 2);
}

TEST_F(CarModelTest, ScoresUpgradesAndOpponentStats) {
  // The stats are added first and the sum is brought to a whole number: 249.2 gives 249, while
  // cutting each part first would give 247 and rounding each 250.
  EXPECT_EQ(Car::GetCarStatusScore({100.6f, 60.2f, 75.5f, 12.9f}), 249);
  EXPECT_EQ(Car::GetCarStatusScore({NAN, 1, 1, 1}), 0);
  Car::CarStatus min{50, 40, 50, 10}, max{70, 80, 70, 30};  // sums 150 and 250
  car->minCarStatus = min;
  car->maxCarStatus = max;
  // An upgrade share of 0 gives the minimum and 1 the maximum. The preview fills its own score and
  // leaves the installed one.
  car->InstallUpgrade({0, 0, 0, 0});
  EXPECT_EQ(car->score, 150);
  EXPECT_EQ(car->GetCarNitro().GetNitroCount(), 2);  // nitro 10: two full
  car->InstallPreviewUpgrade({1, 1, 1, 1});
  EXPECT_EQ(car->previewScore, 250);
  EXPECT_EQ(car->score, 150);

  car->SetScoreForAi(200, min, max);
  EXPECT_EQ(car->score, 200);
  EXPECT_FLOAT_EQ(car->currentCarStatus.topSpeed, 60);
  EXPECT_FLOAT_EQ(car->currentCarStatus.acceleration, 60);
  EXPECT_FLOAT_EQ(car->currentCarStatus.nitro, 20);
  // A score of 200 is halfway between the sums 150 and 250, so the top speed is 60 and the nitro
  // 20. Handling does not follow: halfway would be 60, but it is 75 here.
  EXPECT_FLOAT_EQ(car->currentCarStatus.handeling, 75);
  EXPECT_EQ(car->GetCarNitro().GetNitroCount(), 2);  // bottles untouched
  car->SetScoreForAi(300, min, max);
  EXPECT_EQ(car->score, 300);
  EXPECT_FLOAT_EQ(car->currentCarStatus.topSpeed, 70);
  car->SetScoreForAi(300, min, min);  // equal sums: the middle, never NaN
  EXPECT_FLOAT_EQ(car->currentCarStatus.topSpeed, 50);
}

TEST_F(CarModelTest, TheRigidColliderFollowsTheCarAndGoesWithIt) {
  car->canMove = true;
  input->inputMove = 1;
  Step(30);
  Object* collider = &car->carCollidPhysics->gameObject();
  EXPECT_EQ(collider->transform().parent(), nullptr);  // detached at set-up
  EXPECT_NEAR(Vec3::Distance(collider->transform().position(), car->GetPosition()), 0.0f, 1e-3f);
  // The collider has no parent, so destroying the car's object does not take it along as a child;
  // the car has to see to it. The Ref, taken beforehand, turns false once the collider is gone.
  Ref<Object> ref = collider;
  Object::Destroy(&car->gameObject());
  Step();
  EXPECT_FALSE(ref);
}

}  // namespace
