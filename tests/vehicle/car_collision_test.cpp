// How the car answers walls, other cars, obstacles, pickups, flags and scenery.
#include <cmath>
#include <vector>

#include "fixtures.h"
#include "vehicle/car_collider_physics.h"
#include "vehicle/nitro_pickup.h"
#include "vehicle/sphere_collider.h"
#include "vehicle/track_builder.h"

using namespace engine;
using namespace vehicle;

namespace race {
// Checks how a car's speed, heading, sideways push and drift change on contact, and what pickups,
// flags and scenery do when it drives through them. The first tests hold the car paused, fill in a
// collision record by hand and call the response directly, so each result follows from the numbers
// given. The last two unpause it and let stepping find the contacts along a course or a built
// track. Race services such as rank and flag picking are replaced by hooks that read or fill the
// tests' own variables.
class GamePlayer {};  // the race's racer record, opaque to the car
}  // namespace race
using race::GamePlayer;

namespace {

class CarCollisionTest : public vehicle_test::CarWorld {
 protected:
  void SetUp() override {
    CarWorld::SetUp();
    car = MakeCar();
    car->canMove = true;
    car->paused = true;  // responses are called directly below
    // Reads the member at each call, so a test changes the car's rank by assigning it.
    RaceServices::hooks().getRankByCar = [this](const Car&) { return rank; };
  }
  // Builds a wall contact 2 m along world z from the car, whatever its heading. The normal may be
  // given at any length, as it is normalized here.
  CustomCollisionData Wall(Vector3 normal) {
    CustomCollisionData d;
    d.collisionType = collision_type::toLine;
    d.normal = Vec3::Normalized(normal);
    d.point = car->GetPosition() + Vector3(0, 0, 2);
    return d;
  }
  Car* car = nullptr;
  int rank = 2;
};

TEST_F(CarCollisionTest, WallsCostSpeedByAngleAndRank) {
  struct Case {
    float speed;
    int rank;
    float multiplier;
    float expected;
  } cases[] = {{40, 2, 1, 32}, {40, 1, 1, 24}, {40, 2, 0.5f, 36}, {0.5f, 2, 1, 1}, {-3, 2, 1, 1}};
  for (const auto& c : cases) {
    car->speed = c.speed;
    rank = c.rank;
    car->SetCollisionMultiplyer(c.multiplier);
    // |n . f| = 0.5 for a car facing +z.
    car->FrontCollisionEnter(Wall({std::sqrt(3.0f), 0, -1}));
    EXPECT_NEAR(car->speed, c.expected, 1e-3f) << c.speed << " " << c.rank;
    // The same push is expected in all cases, so it depends on neither speed, rank nor multiplier,
    // and repeated hits replace it instead of adding up.
    EXPECT_NEAR(car->SecondaryVelocity.x, std::sqrt(3.0f), 1e-4f);  // 2 n
    EXPECT_NEAR(car->SecondaryVelocity.z, -1.0f, 1e-4f);
  }
}

TEST_F(CarCollisionTest, AWallTurnsTheCarAlongItOnItsForwardSide) {
  // A wall along the x axis; n points to the road on either side of it.
  struct Case {
    float heading;
    Vector3 n;
    float expected;
  } cases[] = {{80, {0, 0, -1}, 90}, {100, {0, 0, 1}, 90}, {-80, {0, 0, -1}, 270}, {-100, {0, 0, 1}, -90}};
  for (const auto& c : cases) {
    car->transform().set_rotation(Quat::Euler(0, c.heading, 0));
    car->FrontCollisionEnter(Wall(c.n));
    EXPECT_NEAR(car->RotationY, c.expected, 1e-3f) << c.heading;
  }
}

TEST_F(CarCollisionTest, CarsPushEachOtherByTheirClosingSpeed) {
  // The other car stands 2.5 m ahead and the two velocities are opposed, which makes a closing
  // speed of 20.
  Car* other = MakeCar(vehicle_test::PlainTuning(), {0, 0, 2.5f}, 0, false);
  other->velocity = {0, 0, -10};
  car->velocity = {0, 0, 10};
  car->speed = 10;
  CustomCollisionData d;
  d.collisionType = collision_type::toSphere;
  d.otherPhysics = other->backCollider;
  d.otherObject = &other->backCollider->gameObject();
  d.point = car->GetPosition() + Vector3(1, 0, 1);
  d.normal = Vec3::Normalized(Vector3(-1, 0, -1));
  car->isInDrift = true;
  car->driftDistance = 12;
  // A value no drift can give, so the 12 checked later must come from the event.
  float ended = -1;
  car->onDriftEnd += [&](float m) { ended = m; };

  // With car collisions off the hit must change nothing: speed, push and drift are all still as
  // set.
  car->SetColliedOtherCars(false);
  car->FrontCollisionEnter(d);
  EXPECT_EQ(car->speed, 10.0f);
  EXPECT_EQ(car->SecondaryVelocity, Vector3(0.0f));
  EXPECT_TRUE(car->isInDrift);

  car->SetColliedOtherCars(true);
  const float rot = car->RotationY;
  car->FrontCollisionEnter(d);
  const Vector3 u = Vec3::Normalized(Vector3(-1, 0, -1));
  // About 0.7071 * 20 = 14.14, the closing speed along the contact direction.
  const float a = std::fabs(u.z * (-10 - 10));
  // 10 - 2 * 0.7071, about 8.59.
  EXPECT_NEAR(car->speed, 10 - 10 * 0.02f * 10 * std::fabs(Vec3::Dot(d.normal, Vector3(0, 0, 1))), 1e-4f);
  // -0.7071 * 14.14 * 1.8 = -18, and the same for z.
  EXPECT_NEAR(car->SecondaryVelocity.x, u.x * a * 2 * 0.9f, 1e-3f);
  EXPECT_NEAR(car->SecondaryVelocity.z, u.z * a * 2 * 0.9f, 1e-3f);
  // 0.2 * 14.14 * 0.7071 turns the car by 2 degrees.
  EXPECT_NEAR(car->RotationY, rot + 10 * 0.02f * a * Vec3::Cross(u, Vector3(0, 0, 1)).y, 1e-3f);
  EXPECT_EQ(ended, 12.0f);
  EXPECT_FALSE(car->isInDrift);
  // The collision effect is made once and placed at the contact.
  Object* fx = car->collidParticles.get();
  ASSERT_NE(fx, nullptr);
  EXPECT_NEAR(fx->transform().position().y, car->body->position().y + 0.85f, 1e-4f);
  car->FrontCollisionEnter(d);
  EXPECT_EQ(car->collidParticles.get(), fx);

  // Hit from behind: the push without the 0.9 factor, no speed change.
  car->speed = 10;
  car->BackCollisionEnter(d);
  EXPECT_EQ(car->speed, 10.0f);
  // -20, not the -18 of the front hit. The earlier push is replaced, not added to.
  EXPECT_NEAR(car->SecondaryVelocity.z, u.z * a * 2, 1e-3f);
}

TEST_F(CarCollisionTest, StaticObstaclesPushWithoutSpeedLoss) {
  Object* post = Object::Create("post");
  post->transform().set_position({0, 0, 2});
  auto* sphere = post->AddComponent<Sphere_Collider>();
  sphere->isDynanic = false;
  // Without a template no effect can be made, and the hit must still work; the last check of this
  // test relies on it.
  car->collidParticlesTemplate = {};
  car->speed = 15;
  car->velocity = {0, 0, 15};
  CustomCollisionData d;
  d.collisionType = collision_type::toSphere;
  d.otherPhysics = sphere;
  d.otherObject = post;
  d.point = {0, 0, 1};
  car->isInDrift = true;
  car->FrontCollisionEnter(d);
  EXPECT_EQ(car->speed, 15.0f);
  // Twice the car's speed straight back, -30, without the 0.9 used between moving cars.
  EXPECT_NEAR(car->SecondaryVelocity.z, -2 * 15, 1e-3f);
  EXPECT_FALSE(car->isInDrift);  // any front hit ends a drift
  EXPECT_FALSE(car->collidParticles);
}

TEST_F(CarCollisionTest, PickupsFlagsAndScenery) {
  // Here the car has to drive by itself, so the pause from SetUp is lifted.
  car->paused = false;
  GamePlayer racer;
  std::vector<std::pair<std::string, GamePlayer*>> flags;
  RaceServices::hooks().getGamePlayerOfCar = [&](const Car&) { return &racer; };
  RaceServices::hooks().pickFlag = [&](Object& flag, GamePlayer* p) { flags.emplace_back(flag.name(), p); };
  // Puts a tagged box on a child of the named object. Its centre is 1 m up and it is 2 m high, so
  // it reaches from the ground to 2 m. The car touches the child, while names and pickups belong
  // to the parent.
  auto place = [&](const char* name, const char* tag, float z, bool trigger) {
    Object* parent = Object::Create(name);
    parent->transform().set_position({0, 0, z});
    Object* t = Object::Create("collider");
    t->transform().SetParent(&parent->transform(), false);
    t->transform().set_localPosition({0, 1, 0});
    t->set_tag(tag);
    auto* box = t->AddComponent<BoxCollider>();
    box->isTrigger = trigger;
    box->size = {3, 2, 1};
    return parent;
  };
  Object* pickupRoot = place("pickup", "NitroPickUp", 10, true);
  auto* pickup = pickupRoot->AddComponent<NitroPickup>();
  pickup->trigger = &pickupRoot->transform().GetChild(0)->gameObject();
  place("flag", "CheckpointFlag", 20, true);
  // A Ref turns false once its object is destroyed, which is how the cone's removal is seen below.
  Ref<Object> cone = &place("cone", "Untagged", 30, false)->transform().GetChild(0)->gameObject();
  CarNitro& nitro = car->GetCarNitro();
  nitro.nitros[1].value = 0.25f;  // two full and one empty bottle at 14.7
  input->inputMove = 1;
  car->speed = 20;
  // Stops once the car is past the last object at 30, with a step limit in case it never gets
  // there.
  for (int i = 0; i < 150 && car->GetPosition().z < 35; ++i) Step();
  ASSERT_GT(car->GetPosition().z, 35.0f);
  EXPECT_EQ(pickup->picks, 1);
  EXPECT_FALSE(pickup->trigger->activeSelf());
  // 0.25 plus a whole bottle stops at the full mark of 1.
  EXPECT_FLOAT_EQ(nitro.nitros[1].value, 1.0f);  // one bottle's worth into the first not full
  ASSERT_EQ(flags.size(), 1u);
  // The flag is reported by its parent's name, not as the collider child that was touched.
  EXPECT_EQ(flags[0], (std::pair<std::string, GamePlayer*>{"flag", &racer}));
  EXPECT_TRUE(cone);  // hit now, gone 5 s later
  Loop::RunSeconds(5.1, 0.02f);
  EXPECT_FALSE(cone);

  // With full bottles a pickup is left alone.
  nitro.Full();
  car->transform().set_position({0, 0, 0});
  // Makes the pickup available again, so an unchanged count means it was refused and not just
  // absent.
  pickup->Respawn();
  for (int i = 0; i < 40; ++i) Step();
  EXPECT_EQ(pickup->picks, 1);
  // So does a car without bottles: its gauge reads 0, yet it has nowhere to put the nitro.
  nitro.SetNitroUpgrade(0);
  ASSERT_EQ(nitro.GetNitroCount(), 0);
  car->transform().set_position({0, 0, 0});
  pickup->Respawn();
  for (int i = 0; i < 40; ++i) Step();
  // Proves that the car really went through the pickup, whose box ends at z = 10.5. Otherwise the
  // unchanged count would show nothing.
  EXPECT_GT(car->GetPosition().z, 12.0f);
  EXPECT_EQ(pickup->picks, 1);
  EXPECT_TRUE(pickup->trigger->activeSelf());
}

TEST_F(CarCollisionTest, AWallOfTheTrackKeepsTheCarOnTheRoad) {
  TrackLayout layout;
  layout.name = "straight";
  layout.loop = false;
  layout.nodes = {{0, 0, -100}, {0, 0, 0}, {0, 0, 400}};
  layout.roadWidth = 14;
  TrackBuilder::Build(layout);
  car->paused = false;
  car->transform().set_position({0, 0, 0});
  // The heading is kept both as an angle and in the transform, so both are set to agree.
  car->RotationY = 30;  // heading into the right wall at x = 7
  car->transform().set_rotation(Quat::Euler(0, 30, 0));
  car->speed = 30;
  input->inputMove = 1;
  int hits = 0;
  car->frontCollider->onCollisionStay +=
      [&](CustomCollisionData d) { hits += d.collisionType == collision_type::toLine; };
  float maxX = 0;
  for (int i = 0; i < 150; ++i) {
    Step();
    maxX = std::fmax(maxX, car->GetPosition().x);
  }
  EXPECT_GT(hits, 0);
  // The road is 14 wide, so its edge lies 7 from the middle, and the car's position must stay
  // inside it.
  EXPECT_LT(maxX, 7.0f);
  EXPECT_NEAR(std::fmod(car->RotationY + 360, 360.0f), 0.0f, 5.0f);  // turned along the wall
  // Rules out a car that stays on the road only because it got stuck at the wall.
  EXPECT_GT(car->GetPosition().z, 50.0f);
}

}  // namespace
