/*
 * Builds small scenes of colliders and bodies and checks line casts and contact events against
 * results worked out by hand or by brute force. Casts are made straight after colliders are placed
 * or switched off, with no step in between. Moves, gravity and contact events take effect only
 * when a frame of one fixed delta is run, so those tests set up, step, then look. Contacts are
 * observed through callbacks that must be attached before the step that causes them.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "test_support.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// These are layer indices, not masks; casts take a mask, so index 8 is passed as 1 << 8.
constexpr int kGround = 8;
constexpr int kProps = 9;

class PhysicsTest : public EngineTest {
 protected:
  // The position is the box centre, so a height of 1 at y = 0 puts the top at 0.5. No Rigidbody is
  // added, so two of these overlapping raise no contact events.
  Object* Box(const std::string& name, Vector3 pos, Vector3 size, int layer, bool trigger = false) {
    Object* o = Object::Create(name);
    o->set_layer(layer);
    o->transform().set_position(pos);
    auto* b = o->AddComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return o;
  }
  // A body with a small box, moved by MovePosition.
  Rigidbody* Body(Vector3 pos) {
    Object* o = Object::Create("body");
    o->transform().set_position(pos);
    auto* rb = o->AddComponent<Rigidbody>();
    // Without gravity the checked positions come from MovePosition alone.
    rb->useGravity = false;
    o->AddComponent<BoxCollider>()->size = Vector3(1.0f);
    return rb;
  }
  static void Step() { Loop::Frame(Time::fixedDeltaTime()); }
};

TEST_F(PhysicsTest, LinecastFindsTheNearestColliderOfTheMask) {
  Box("low", {0, 0, 0}, {10, 1, 10}, kGround);
  Box("high", {0, 2, 0}, {10, 1, 10}, kProps);
  Box("trigger", {0, 4, 0}, {10, 1, 10}, kGround, true);
  RaycastHit hit;
  // The tops are at 0.5, 2.5 and 4.5. The mask drops "high", and the trigger, though on the right
  // layer and nearer, is skipped by default.
  ASSERT_TRUE(Physics::Linecast({0, 10, 0}, {0, -10, 0}, &hit, 1 << kGround));
  EXPECT_EQ(hit.collider->gameObject().name(), "low");
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-5f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
  ASSERT_TRUE(Physics::Linecast({0, 10, 0}, {0, -10, 0}, &hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "high");
  ASSERT_TRUE(Physics::Linecast({0, 10, 0}, {0, -10, 0}, &hit, Physics::AllLayers, true));
  EXPECT_EQ(hit.collider->gameObject().name(), "trigger");
  // The segment ends above the ground: no hit; a zero-length segment never hits.
  EXPECT_FALSE(Physics::Linecast({0, 10, 0}, {0, 0.6f, 0}, &hit, 1 << kGround));
  // The point lies inside the "low" box, so it is the missing length that rules out a hit.
  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 0}, &hit));
}

TEST_F(PhysicsTest, LinecastOnRotatedBoxesSpheresAndMeshes) {
  Object* ramp = Box("ramp", {0, 0, 0}, {4, 1, 4}, kGround);
  ramp->transform().set_rotation(Quat::Euler(-45, 0, 0));  // nose up toward +z
  RaycastHit hit;
  ASSERT_TRUE(Physics::Linecast({0, 5, 1}, {0, -5, 1}, &hit));
  // Tilted by 45 degrees, the top face is the plane y = z + 0.5 * sqrt(2), about 1.707 at z = 1.
  EXPECT_NEAR(hit.point.y, 1.0f + 0.5f * std::sqrt(2.0f), 1e-4f);

  Object* ball = Object::Create("ball");
  ball->transform().set_position({20, 0, 0});
  ball->AddComponent<SphereCollider>()->radius = 2.0f;
  ASSERT_TRUE(Physics::Linecast({20, 10, 0}, {20, -10, 0}, &hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f);

  // A ramp mesh: 0 at z = 0 rising to 3 at z = 30, 8 m wide, far from the origin.
  Object* ground = Object::Create("mesh");
  ground->set_layer(kGround);
  ground->transform().set_position({1000, 0, 1000});
  std::vector<Vector3> v;
  std::vector<int> t;
  for (int i = 0; i <= 30; ++i) {
    v.push_back({-4, i * 0.1f, float(i)});
    v.push_back({4, i * 0.1f, float(i)});
    if (i > 0) {
      // Row i owns vertices 2i and 2i + 1, so k is the left vertex of the new row and k - 2 that
      // of the previous one. 30 strips of two triangles make the 60 expected below.
      const int k = 2 * i;
      t.insert(t.end(), {k - 2, k - 1, k, k - 1, k + 1, k});
    }
  }
  t.insert(t.end(), {0, 1, 999});  // a bad index drops only its triangle
  auto* mesh = ground->AddComponent<MeshCollider>();
  mesh->SetMesh(v, t);
  EXPECT_EQ(mesh->triangleCount(), 60);
  for (float z : {0.5f, 12.25f, 29.9f}) {
    ASSERT_TRUE(Physics::Linecast({1001, 10, 1000 + z}, {1001, -1, 1000 + z}, &hit, 1 << kGround)) << z;
    EXPECT_NEAR(hit.point.y, z * 0.1f, 1e-4f) << z;
  }
  // In world space the mesh covers x 996 to 1004 and z 1000 to 1030.
  EXPECT_FALSE(Physics::Linecast({1005, 10, 1010}, {1005, -1, 1010}, &hit, 1 << kGround));  // beside it
  EXPECT_FALSE(Physics::Linecast({1001, 10, 1031}, {1001, -1, 1031}, &hit, 1 << kGround));  // past its end
  // A long slanted cast crossing many cells.
  ASSERT_TRUE(Physics::Linecast({1001, 10, 990}, {1001, -5, 1030}, &hit, 1 << kGround));
  // The cast falls 0.375 m per metre of z and is at 6.25 m above the mesh's start, so it meets the
  // 0.1 slope about 13.2 m in.
  EXPECT_GT(hit.point.z, 1000.0f);
}

// Vertical casts on every corner, on points of the shared edges and at random places of a
// folded mesh with a sliver and an upright wall meet what a test of every triangle meets.
TEST_F(PhysicsTest, VerticalCastsOnAMeshMeetWhatEveryTriangleTestMeets) {
  // Rows across x, folded in z so that neighbours differ in slope, far from the origin.
  std::vector<Vector3> v;
  std::vector<int> t;
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 3; ++j) {
      v.push_back({700.0f + 7.5f * j, (i % 2) * 0.6f + j * 0.25f, -300.0f + 2.0f * i});
      if (i > 0 && j > 0) {
        // Four vertices per row: k - 4 is the same column one row back, k - 1 the previous column,
        // k - 5 the opposite corner. The first cell, k = 5, gives {0, 1, 5} and {0, 5, 4}.
        const int k = i * 4 + j;
        t.insert(t.end(), {k - 5, k - 4, k, k - 5, k, k - 1});
      }
    }
  // Taken before the extra vertices are added, since their triangles are indexed from it.
  const int n = static_cast<int>(v.size());
  v.push_back({703.0f, 2.0f, -299.0f});
  // Floats near 703 are about 6e-5 apart, so the 1e-4 offset survives rounding and the sliver
  // keeps a tiny width.
  v.push_back({703.0f + 1e-4f, 2.0f, -280.0f});
  v.push_back({703.0f, 2.1f, -290.0f});
  t.insert(t.end(), {n, n + 1, n + 2});  // a sliver
  // All three corners share x = 712, so a vertical cast runs parallel to the wall and cannot hit
  // it.
  v.push_back({712.0f, 0.0f, -290.0f});
  v.push_back({712.0f, 4.0f, -290.0f});
  v.push_back({712.0f, 0.0f, -284.0f});
  t.insert(t.end(), {n + 3, n + 4, n + 5});  // an upright wall
  Object* o = Object::Create("mesh");
  o->set_layer(kGround);
  o->AddComponent<MeshCollider>()->SetMesh(v, t);

  // The reference answer: a Möller-Trumbore test on each triangle, keeping the nearest hit. On a
  // miss it returns false and leaves normal untouched.
  const auto everyTriangle = [&](const Vector3& from, float length, float& best, Vector3& normal) {
    const Vector3 d(0.0f, -1.0f, 0.0f);
    best = std::numeric_limits<float>::infinity();
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
      const Vector3 a = v[t[k]], b = v[t[k + 1]], c = v[t[k + 2]];
      const Vector3 e1 = b - a, e2 = c - a, p = glm::cross(d, e2);
      const float det = glm::dot(e1, p);
      // A determinant near zero means the ray is parallel to the triangle, as with the wall;
      // dividing by it would give meaningless coordinates.
      if (std::fabs(det) < 1e-12f) continue;
      const float inv = 1.0f / det;
      const Vector3 s = from - a, q = glm::cross(s, e1);
      const float u = glm::dot(s, p) * inv, w = glm::dot(d, q) * inv, dist = glm::dot(e2, q) * inv;
      // The bounds are inclusive, so a cast exactly on an edge or corner counts as a hit.
      if (u < 0.0f || u > 1.0f || w < 0.0f || u + w > 1.0f || dist < 0.0f || dist > length || !(dist < best)) continue;
      best = dist;
      normal = Vec3::Normalized(glm::cross(e1, e2));
      // Triangles count from both sides; the normal is turned to face the cast, whatever the
      // winding.
      if (glm::dot(normal, d) > 0.0f) normal = -normal;
    }
    return std::isfinite(best);
  };
  std::vector<Vector3> spots;
  for (size_t k = 0; k + 2 < t.size(); k += 3)
    for (int e = 0; e < 3; ++e) {
      const Vector3 a = v[t[k + e]], b = v[t[k + (e + 1) % 3]];
      // Each edge gives its first corner and three inner points: 74 triangles make 888 spots.
      // Shared edges are where rounding could let a cast slip between two triangles.
      for (const float f : {0.0f, 0.25f, 0.5f, 1.0f / 3.0f}) spots.push_back(a + (b - a) * f);
    }
  RandomGenerator rng(11);
  // The fixed seed repeats the same points on every run. The area reaches past the mesh on all
  // sides, so misses are compared too.
  for (int i = 0; i < 2000; ++i) spots.push_back({rng.Range(695.0f, 730.0f), 0.0f, rng.Range(-305.0f, -270.0f)});
  int hits = 0;
  for (const Vector3& spot : spots) {
    const Vector3 from(spot.x, 10.0f, spot.z);
    RaycastHit hit;
    float best = 0.0f;
    Vector3 normal(0.0f);
    const bool want = everyTriangle(from, 20.0f, best, normal);
    ASSERT_EQ(Physics::Linecast(from, {spot.x, -10.0f, spot.z}, &hit, 1 << kGround), want) << spot.x << " " << spot.z;
    if (!want) continue;
    ++hits;
    EXPECT_NEAR(hit.distance, best, 1e-4f) << spot.x << " " << spot.z;
    EXPECT_LT(Vec3::Magnitude(hit.normal - normal), 1e-4f) << spot.x << " " << spot.z;
  }
  // Keeps the loop from passing on misses alone. With 888 edge spots, more than 1000 hits also
  // needs random points that land on the mesh.
  EXPECT_GT(hits, 1000);
}

TEST_F(PhysicsTest, DisabledAndDestroyedCollidersAreNotHit) {
  Object* a = Box("a", {0, 0, 0}, {2, 1, 2}, kGround);
  EXPECT_TRUE(Physics::Linecast({0, 5, 0}, {0, -5, 0}));
  a->SetActive(false);
  EXPECT_FALSE(Physics::Linecast({0, 5, 0}, {0, -5, 0}));
  // Made active again so that the last miss is due to the destruction.
  a->SetActive(true);
  Object::DestroyImmediate(a);
  EXPECT_FALSE(Physics::Linecast({0, 5, 0}, {0, -5, 0}));
}

TEST_F(PhysicsTest, BodiesTakeMovedPosesAndReportTriggerAndCollisionEntryOnce) {
  Rigidbody* rb = Body({0, 0, -10});
  Object* pickup = Box("pickup", {0, 0, 0}, {1, 1, 1}, 0, true);
  pickup->set_tag("NitroPickUp");
  Box("cone", {0, 0, 10}, {1, 1, 1}, 0);
  std::vector<std::string> triggers, hits, triggerSide;
  rb->onTriggerEnter += [&](Collider& c) { triggers.push_back(c.gameObject().tag()); };
  rb->onCollisionEnter += [&](const Collision& c) {
    hits.push_back(c.gameObject->name());
    EXPECT_LT(c.normal.z, 0.0f);  // points from the cone back toward the body
  };
  // A trigger entry is reported on both sides: the body hears of the pickup, and the pickup's
  // collider of the body.
  pickup->GetComponent<BoxCollider>()->onTriggerEnter +=
      [&](Collider& c) { triggerSide.push_back(c.gameObject().name()); };

  // Unit boxes overlap over several of these 0.5 m steps, yet each list must end with a single
  // entry.
  for (int i = 0; i <= 40; ++i) {
    rb->MovePosition({0, 0, -10 + i * 0.5f});
    Step();
    // Holds even inside the cone: a contact is reported but does not push the moved body back.
    EXPECT_NEAR(rb->position().z, -10 + i * 0.5f, 1e-5f);
  }
  EXPECT_EQ(triggers, std::vector<std::string>{"NitroPickUp"});
  EXPECT_EQ(triggerSide, std::vector<std::string>{"body"});
  EXPECT_EQ(hits, std::vector<std::string>{"cone"});
  // Velocity follows from the last move, 0.5 m in one fixed step.
  EXPECT_NEAR(rb->velocity.z, 0.5f / Time::fixedDeltaTime(), 1e-3f);
  // Leaving and coming back is a new entry.
  rb->MovePosition({0, 0, 0});
  Step();
  EXPECT_EQ(triggers.size(), 2u);
}

TEST_F(PhysicsTest, IgnoredLayersStaticPairsAndDestructionInsideANotice) {
  Rigidbody* rb = Body({0, 0, 0});
  rb->gameObject().set_layer(3);
  // The Ref tests false once its object is destroyed, which lets the checks below see whether the
  // handler reached it.
  Ref<Object> other = Box("other", {0, 0, 0}, {1, 1, 1}, 3);
  Box("static pair", {0, 0, 0}, {1, 1, 1}, 4);  // overlaps `other`, but neither has a body
  Physics::IgnoreLayerCollision(3, 3);
  int hits = 0;
  rb->onCollisionEnter += [&](const Collision& c) {
    ++hits;
    // Destroys the other object while the step is still delivering events, so the step must cope
    // with colliders vanishing under it.
    Object::DestroyImmediate(c.gameObject);
  };
  Step();
  EXPECT_EQ(hits, 1);  // only the layer-4 box
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 3));
  EXPECT_TRUE(other);
  Physics::IgnoreLayerCollision(3, 3, false);
  Step();
  // The pair has overlapped all along; lifting the ignore makes it a fresh entry, and the handler
  // then destroys "other".
  EXPECT_EQ(hits, 2);
  EXPECT_FALSE(other);
}

TEST_F(PhysicsTest, DynamicBodiesFallAndArePushedByExplosions) {
  Object* o = Object::Create("crate");
  auto* rb = o->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  // Must be dropped, not stored: a kept force would add to the 90 checked after the body turns
  // dynamic.
  rb->AddExplosionForce(100.0f, {0, 0, -1}, 10.0f);
  Step();
  EXPECT_EQ(o->transform().position(), Vector3(0.0f));  // kinematic: neither forces nor gravity
  rb->isKinematic = false;
  rb->AddExplosionForce(100.0f, {0, 0, -1}, 10.0f, 0.0f, ForceMode::Impulse);
  Step();
  // The impulse is 100 * (1 - 1 / 10) and is not scaled by the step length.
  EXPECT_NEAR(rb->velocity.z, 90.0f, 1e-3f);  // 100 faded by 1 m of 10
  EXPECT_NEAR(rb->velocity.y, -9.81f * 0.02f, 1e-4f);
  rb->AddExplosionForce(100.0f, {0, 0, -50}, 10.0f, 0.0f, ForceMode::Impulse);  // out of reach
  Step();
  EXPECT_NEAR(rb->velocity.z, 90.0f, 1e-3f);
}

}  // namespace
