#include <vector>

#include "engine/physics.h"
#include "fixtures.h"
#include "test_support.h"
#include "vehicle/box.h"
#include "vehicle/detail/line_collider.h"
#include "vehicle/detail/v2d_physics_core.h"
#include "vehicle/sphere_collider.h"

using namespace engine;
using namespace vehicle;
using testing_support::EngineTest;

namespace {

class LightCollisionTest : public EngineTest {
 protected:
  void TearDown() override {
    EngineTest::TearDown();
    EXPECT_TRUE(PhysicsObject::physicsObjects().empty());  // everything left with its object
  }
  Sphere_Collider* Sphere(Vector3 p, float radius = 1.0f, bool dynamic = true, PhysicsParent* parent = nullptr) {
    Object* o = Object::Create("sphere");
    o->transform().set_position(p);
    auto* s = o->AddComponent<Sphere_Collider>();
    s->set_radius(radius);
    s->isDynanic = dynamic;
    s->physicsParent = parent;
    return s;
  }
  LineCollider* Edge(const std::vector<Vector3>& pts, bool flip, float tickness) {
    PathCurve* path = vehicle_test::MakePath(pts, "edge");
    auto* edge = path->gameObject().AddComponent<LineCollider>();
    edge->flip = flip;
    edge->tickness = tickness;
    return edge;
  }
  static void Step() { Loop::Frame(Time::fixedDeltaTime()); }
};

TEST_F(LightCollisionTest, SpheresTouchAtTheSumOfTheirRadii) {
  struct Case {
    float gap;
    bool touch;
  } cases[] = {{2.0f, true}, {1.5f, true}, {2.001f, false}};
  for (const auto& c : cases) {
    Sphere_Collider* a = Sphere({0, 0, 0});
    Sphere_Collider* b = Sphere({c.gap, 0, 0});
    std::vector<CustomCollisionData> seen;
    a->onCollisionStay += [&](CustomCollisionData d) { seen.push_back(d); };
    Step();
    EXPECT_EQ(seen.size(), c.touch ? 1u : 0u) << c.gap;
    EXPECT_EQ(a->collisionState, c.touch ? 1 : 0);
    if (c.touch) {
      const auto& d = seen[0];
      EXPECT_EQ(d.collisionType, collision_type::toSphere);
      EXPECT_EQ(d.otherPhysics, b);
      EXPECT_EQ(d.normal, Vector3(-1, 0, 0));  // from the other sphere toward this one
      EXPECT_NEAR(d.depthCollision, 2.0f - c.gap, 1e-6f);
      EXPECT_NEAR(d.point.x, std::fabs(1.0f - c.gap), 1e-6f);
    }
    Object::DestroyImmediate(&a->gameObject());
    Object::DestroyImmediate(&b->gameObject());
  }
}

TEST_F(LightCollisionTest, ContactForceIsTheClosingSpeedAlongTheNormal) {
  Sphere_Collider* a = Sphere({0, 0, 0});
  Sphere_Collider* b = Sphere({3, 0, 0});
  float force = 0;
  a->onCollisionStay += [&](CustomCollisionData d) { force = d.force; };
  Step();
  b->transform().set_position({1.9f, 0, 0});  // 1.1 m toward a in one step
  Step();
  Step();
  // b's displacement in the previous step, per second, along the normal (toward a: -x).
  EXPECT_NEAR(force, 1.1f / 0.02f, 1e-2f);
}

TEST_F(LightCollisionTest, GroupsTriggersAndLateStarters) {
  PhysicsParent* car = Object::Create("car")->AddComponent<PhysicsParent>();
  Sphere_Collider* front = Sphere({0, 0, 0}, 1.0f, true, car);
  Sphere_Collider* back = Sphere({0, 0, 1}, 1.0f, true, car);
  Sphere_Collider* stranger = Sphere({1, 0, 0});
  Step();
  EXPECT_EQ(front->interactList(), std::vector<Sphere_Collider*>{stranger});
  EXPECT_EQ(back->interactList(), std::vector<Sphere_Collider*>{stranger});
  // A sphere starting later is missing from the earlier lists but finds them itself.
  Sphere_Collider* late = Sphere({-1, 0, 0});
  late->isTrigger = true;
  int lateContacts = 0, frontTriggers = 0;
  late->onTriggerStay += [&](CustomCollisionData) { ++lateContacts; };
  front->onTriggerStay += [&](CustomCollisionData) { ++frontTriggers; };
  Step();
  EXPECT_EQ(front->interactList().size(), 1u);
  EXPECT_EQ(lateContacts, 3);  // front, back, and the stranger exactly 2 m away
  EXPECT_EQ(frontTriggers, 0);
  EXPECT_EQ(late->interactList().size(), 3u);
  // A listener that disables a sphere it is being tested against.
  front->onCollisionStay += [&](CustomCollisionData d) { d.otherObject->SetActive(false); };
  Step();
  EXPECT_TRUE(front->interactList().empty());
  EXPECT_EQ(std::count(PhysicsObject::physicsObjects().begin(), PhysicsObject::physicsObjects().end(), stranger), 0);
}

TEST_F(LightCollisionTest, RoadEdgesHeightToleranceAndSide) {
  // An edge along +z at x = 0; the sphere 0.9 m to its right (+x).
  struct Case {
    float tickness;
    float height;
    bool flip;
    bool touch;
  } cases[] = {
      {0.0f, 5.0f, false, true}, {0.5f, 0.6f, false, false}, {0.5f, 0.4f, false, true}, {0.0f, 0.0f, true, true}};
  for (const auto& c : cases) {
    LineCollider* edge = Edge({{0, 0, -50}, {0, 0, 0}, {0, 0, 50}}, c.flip, c.tickness);
    Sphere_Collider* s = Sphere({0.9f, c.height, 3});
    s->collidLineColliders = true;
    std::vector<CustomCollisionData> seen;
    s->onCollisionStay += [&](CustomCollisionData d) { seen.push_back(d); };
    Step();
    ASSERT_EQ(seen.size(), c.touch ? 1u : 0u) << c.tickness << " " << c.height;
    if (c.touch) {
      EXPECT_EQ(seen[0].collisionType, collision_type::toLine);
      EXPECT_EQ(seen[0].otherPhysics, edge);
      // forward × up points left (-x); the reported normal is its opposite, or the same with flip.
      EXPECT_NEAR(seen[0].normal.x, c.flip ? -1.0f : 1.0f, 1e-4f);
      EXPECT_NEAR(seen[0].depthCollision, 0.9f, 1e-3f);
      EXPECT_NEAR(seen[0].point.z, 3.0f, 0.05f);
    }
    Object::DestroyImmediate(&edge->gameObject());
    Object::DestroyImmediate(&s->gameObject());
  }
}

// What the others test against is the sphere's centre and radius as last set, whichever way.
TEST_F(LightCollisionTest, ANewRadiusOrCentreIsWhatTheOthersMeet) {
  Sphere_Collider* mover = Sphere({0, 0, 0});
  Sphere_Collider* still = Sphere({3, 0, 0}, 1.0f, false);
  int contacts = 0;
  mover->onCollisionStay += [&](CustomCollisionData d) {
    ++contacts;
    EXPECT_NEAR(d.depthCollision, 0.5f, 1e-5f);
  };
  Step();
  EXPECT_EQ(contacts, 0);
  still->set_radius(2.5f);
  Step();
  EXPECT_EQ(contacts, 1);
  still->SetPos({0, 0, 9});  // a sphere that does not test keeps the centre it was given
  Step();
  EXPECT_EQ(contacts, 1);
  still->SetPos({0, 0, 3});
  mover->set_radius(1.0f);
  Step();
  EXPECT_EQ(contacts, 2);
  mover->transform().set_position({0, 0, -1});  // one that tests takes its own from its object
  Step();
  EXPECT_EQ(contacts, 2);
}

TEST_F(LightCollisionTest, TheReachShortcutNeverSkipsAnEdgeInReach) {
  LineCollider* edge = Edge(vehicle_test::CirclePoints(60, 24), false, 0);
  std::vector<Vector3> dense;
  for (float s = 0; s <= edge->pathCurve->lenght; s += 0.02f) dense.push_back(edge->pathCurve->ProgressToPos(s));
  // A car's sphere takes the near cells, a larger radius the far ones.
  for (const float radius : {1.2f, 1.5f, 2.5f, 3.0f}) {
    RandomGenerator rng(5);
    int near = 0, skipped = 0;
    for (int i = 0; i < 3000; ++i) {
      const float a = rng.Range(0.0f, 6.2832f), r = rng.Range(48.0f, 72.0f);
      const Vector3 p(r * std::sin(a), rng.Range(-5.0f, 5.0f), r * std::cos(a));
      float best = 1e9f;
      for (const Vector3& q : dense) best = std::min(best, std::hypot(q.x - p.x, q.z - p.z));
      const bool may = edge->MayTouch(p, radius);
      if (best < radius) {
        ++near;
        EXPECT_TRUE(may) << radius << ": " << p.x << " " << p.z;
      }
      skipped += !may;
    }
    EXPECT_GT(near, 50) << radius;
    EXPECT_GT(skipped, radius <= 1.5f ? 1500 : 1000) << radius;  // most of the band is out of reach
  }
  EXPECT_TRUE(edge->MayTouch({0, 0, 60}, 10.0f));  // radii beyond the map are always tested
  // A rebuild after the nodes moved is seen.
  edge->pathCurve->transform().set_position({500, 0, 0});
  edge->pathCurve->ForceRefresh();
  EXPECT_TRUE(edge->MayTouch({500, 0, 60}, 1.2f));
  EXPECT_FALSE(edge->MayTouch({0, 0, 60}, 1.2f));
}

TEST_F(LightCollisionTest, ABoxIsPushedOnceThenRestsThreeSeconds) {
  Sphere_Collider* car = Sphere({0, 0, -2.5f});
  Object* prop = Object::Create("prop");
  prop->transform().set_position({0, 0, 0});
  auto* sphere = prop->AddComponent<Sphere_Collider>();
  sphere->isTrigger = true;
  sphere->isDynanic = true;
  auto* rb = prop->AddComponent<Rigidbody>();
  rb->useGravity = false;
  prop->AddComponent<Box>();
  int pushes = 0;
  sphere->onTriggerStay += [&](CustomCollisionData) { ++pushes; };
  Step();
  EXPECT_EQ(pushes, 0);  // the car's sphere started first; it moves next
  car->transform().set_position({0, 0, -1.5f});
  Step();
  EXPECT_EQ(pushes, 1);
  EXPECT_FALSE(rb->isKinematic);
  Step();
  EXPECT_GT(rb->velocity.z, 0.0f);  // pushed away from the car
  // Resting: pinned back in place, touched every step, yet pushed no more for 3 s.
  for (int i = 0; i < 140; ++i) {
    prop->transform().set_position({0, 0, 0});
    rb->velocity = Vector3(0.0f);
    Step();
  }
  EXPECT_EQ(pushes, 1);
  for (int i = 0; i < 20; ++i) {
    prop->transform().set_position({0, 0, 0});
    Step();
  }
  EXPECT_EQ(pushes, 2);
}

TEST(V2DPhysicsCore, SegmentsLinesAndCircles) {
  Vector2 hit;
  ASSERT_TRUE(V2DPhysicsCore::LineIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, hit));
  EXPECT_FLOAT_EQ(hit.x, 1.0f);
  EXPECT_FLOAT_EQ(hit.y, 1.0f);
  EXPECT_FALSE(V2DPhysicsCore::LineIntersection({0, 0}, {2, 0}, {0, 1}, {2, 1}, hit));  // parallel
  EXPECT_FALSE(
      V2DPhysicsCore::LineIntersection({0, 0}, {1, 1}, {3, 0}, {2, 1.5f}, hit));         // lines meet, segments do not
  EXPECT_FALSE(V2DPhysicsCore::LineIntersection({0, 0}, {1, 0}, {5, -1}, {5, 1}, hit));  // boxes apart

  auto same = V2DPhysicsCore::CalculateMovementVector({1, 1}, {1, 1}, {0, 0}, 5);
  EXPECT_EQ(same.first, Vector2(1, 1));
  EXPECT_EQ(same.second, Vector2(1, 1));
  auto through = V2DPhysicsCore::CalculateMovementVector({-10, 0}, {10, 0}, {0, 0}, 5);
  EXPECT_NEAR(through.first.x, 5.0f, 1e-4f);
  EXPECT_NEAR(through.second.x, -5.0f, 1e-4f);
  auto miss = V2DPhysicsCore::CalculateMovementVector({-10, 9}, {10, 9}, {0, 0}, 5);
  EXPECT_EQ(miss.first, Vector2(10, 9));

  auto contact = V2DPhysicsCore::FindCircleContactPoints({0, 0}, 2, {3, 0}, 1.5f);
  ASSERT_EQ(contact.size(), 2u);
  EXPECT_NEAR(contact[0].x, 12.0f / 7.0f, 1e-5f);
  EXPECT_NEAR(contact[1].x, 12.0f / 7.0f, 1e-5f);
  EXPECT_TRUE(V2DPhysicsCore::FindCircleContactPoints({0, 0}, 2, {3, 0}, 1).empty());  // only touching
  EXPECT_TRUE(V2DPhysicsCore::FindCircleContactPoints({0, 0}, 3, {1, 0}, 1).empty());  // one holds the other
}

TEST(CustomCollisionData, TextForm) {
  CustomCollisionData d;
  d.point = {1, 2, 3};
  d.normal = {0, 1, 0};
  d.depthCollision = 0.25f;
  EXPECT_EQ(d.ToString(), "Point:(1.00, 2.00, 3.00) ,Normal:(0.00, 1.00, 0.00) ,Depth:0.25");
}

}  // namespace
