// Wheels, exhausts, skid marks and the body's UV projection.
#include <cmath>
#include <vector>

#include "fixtures.h"
#include "vehicle/auto_uv.h"
#include "vehicle/detail/exhaust.h"
#include "vehicle/detail/skidmark_maker.h"
#include "vehicle/wheel.h"

using namespace engine;
using namespace vehicle;

namespace {

class CarEffectsTest : public vehicle_test::CarWorld {
 protected:
  SkidmarkMaker* Maker(Vector3 at) {
    Object* o = Object::Create("maker");
    o->transform().set_position(at);
    auto* m = o->AddComponent<SkidmarkMaker>();
    m->particles = {o->AddComponent<ParticleSystem>()};
    Step();  // started: its first mark is made
    return m;
  }
  static Vector3 World(const SkidmarkMaker& m, int vertex) {
    return m.markObject->transform().TransformPoint(m._mesh->vertices[static_cast<size_t>(vertex)]);
  }
};

TEST_F(CarEffectsTest, ARibbonGrowsEveryTenthOfAMetreBesideTheMakersPath) {
  SkidmarkMaker* m = Maker({0, 0, 0});
  m->SetDrawing(true);
  EXPECT_TRUE(m->particles[0]->emission.enabled);  // smoke on
  m->transform().set_position({0, 0, 0.06f});
  Step();
  EXPECT_EQ(m->counter, 0);  // less than 0.1 m: nothing yet, the movement adds up
  m->transform().set_position({0, 0, 0.12f});
  Step();
  ASSERT_EQ(m->counter, 2);  // points at 0 and 0.1 of the 0.12 m
  for (int z = 1; z <= 10; ++z) {
    m->transform().set_position({0, 0, 0.12f + z * 0.25f});
    Step();
  }
  const Mesh& mesh = *m->_mesh;
  ASSERT_EQ(mesh.vertexCount(), 2 * m->counter);
  ASSERT_EQ(mesh.GetTriangles().size(), static_cast<size_t>(6 * (m->counter - 1)));
  // Channel 1 is the first, as for AutoUv's UV1; the others stay empty.
  EXPECT_EQ(mesh.GetUVs(0).size(), mesh.vertices.size());
  for (int channel = 1; channel < 4; ++channel) EXPECT_TRUE(mesh.GetUVs(channel).empty()) << channel;
  EXPECT_EQ(mesh.colors.size(), mesh.vertices.size());
  // Moving along +z the left side is -x: vertex pairs straddle the path 0.05 m each side.
  for (int k = 0; k < m->counter; ++k) {
    const Vector3 l = World(*m, 2 * k), r = World(*m, 2 * k + 1);
    EXPECT_NEAR(l.x, -0.05f, 1e-5f);
    EXPECT_NEAR(r.x, 0.05f, 1e-5f);
    EXPECT_NEAR(l.z, r.z, 1e-5f);
    if (k > 0) {
      EXPECT_GE(l.z, World(*m, 2 * k - 2).z);
    }
  }
  EXPECT_NEAR(World(*m, 2 * m->counter - 1).z, 2.62f, 0.1f);
  // Texture coordinates run along the ribbon and carry on from mark to mark.
  EXPECT_LT(mesh.GetUVs(0).front().y, mesh.GetUVs(0).back().y);
}

TEST_F(CarEffectsTest, AFinishedMarkDiesThreeToFiveSecondsAfterItsDrift) {
  SkidmarkMaker* m = Maker({0, 0, 0});
  m->SetDrawing(true);
  for (int i = 1; i <= 5; ++i) {
    m->transform().set_position({0, 0, i * 0.3f});
    Step();
  }
  Ref<Object> finished = m->markObject;
  // Stopping and restarting within one frame: the finished mark lives on, a new one starts here.
  m->SetDrawing(false);
  m->SetDrawing(true);
  EXPECT_TRUE(m->particles[0]->emission.enabled);
  EXPECT_NE(m->markObject.get(), finished.get());
  EXPECT_EQ(m->counter, 0);
  EXPECT_EQ(m->markObject->transform().position(), m->transform().position());
  EXPECT_EQ(m->lastPos, m->transform().position());
  const float die = finished->GetComponent<SkidMark>()->dieTime;
  EXPECT_GE(die, 3.0f);
  EXPECT_LE(die, 5.0f);
  Loop::RunSeconds(die - 0.1, 0.02f);
  EXPECT_TRUE(finished);
  Loop::RunSeconds(0.2, 0.02f);
  EXPECT_FALSE(finished);
  m->SetDrawing(false);
  EXPECT_FALSE(m->particles[0]->emission.enabled);  // smoke off
  const int64_t smoke = m->particles[0]->emittedCount();
  m->MakeSmoke(3);
  EXPECT_EQ(m->particles[0]->emittedCount(), smoke + 3);
}

TEST_F(CarEffectsTest, ADriftingCarLeavesRibbonsAlongItsRearWheels) {
  Car* car = MakeCar();
  car->canMove = true;
  car->speed = 130 / 3.6f;
  input->inputMove = 1;
  input->inputSteer = 0.7f;
  std::vector<std::vector<Vector3>> path(2);
  int steps = 0;
  while (!car->isInDrift && steps++ < 100) Step();
  ASSERT_TRUE(car->isInDrift);
  for (int i = 0; i < 40; ++i) {
    Step();
    for (int s = 0; s < 2; ++s)
      path[static_cast<size_t>(s)].push_back(car->skidmarks[static_cast<size_t>(s)]->transform().position());
  }
  for (int s = 0; s < 2; ++s) {
    const SkidmarkMaker& m = *car->skidmarks[static_cast<size_t>(s)];
    ASSERT_TRUE(m.drawing);
    ASSERT_GT(m.counter, 100);
    // Each ribbon point lies on the maker's path between two frames' positions.
    for (int k = m.counter / 2; k < m.counter; k += 7) {
      const Vector3 mid = (World(m, 2 * k) + World(m, 2 * k + 1)) * 0.5f;
      float best = 1e9f;
      const auto& p = path[static_cast<size_t>(s)];
      for (size_t i = 1; i < p.size(); ++i) {
        const Vector3 a = p[i - 1], b = p[i];
        const float t = Mathf::Clamp01(Vec3::Dot(mid - a, b - a) / std::max(1e-9f, Vec3::SqrMagnitude(b - a)));
        best = std::min(best, Vec3::Distance(mid, a + (b - a) * t));
      }
      EXPECT_LT(best, 1e-3f) << s << " " << k;
    }
  }
}

TEST_F(CarEffectsTest, WheelsSpinByTheDistanceTheyRoll) {
  Car* car = MakeCar();
  car->canMove = true;
  car->speed = 10;
  Step(10);
  wheel* w = car->_wheelBL;
  const float before = w->deltaForward;
  const float z0 = car->GetPosition().z;
  Step(49);
  const float shown = w->deltaForward;  // the spin drawn in a frame is that of the distance before it
  Step();
  EXPECT_NEAR(w->deltaForward - before, car->GetPosition().z - z0, 0.02f);
  const float expected = std::fmod(shown / w->RasScale * 57.29578f, 360.0f);
  const Vector3 spin = w->spin->localEulerAngles();
  EXPECT_NEAR(std::fmod(spin.z - expected + 540.0f, 360.0f) - 180.0f, 0.0f, 0.01f);
}

TEST_F(CarEffectsTest, ExhaustFlamesFollowTheChainLevel) {
  Object* o = Object::Create("exhaust");
  auto* e = o->AddComponent<Exhaust>();
  ParticleSystem* sets[4];
  for (auto*& ps : sets) ps = o->AddComponent<ParticleSystem>();
  e->nitroParticles = {sets[0]};
  e->nitroParticles1 = {sets[1]};
  e->nitroParticles2 = {sets[2]};
  e->gearParticles = {sets[3]};
  e->nitroFlares = {o->AddComponent<OptimizeFlare>()};
  e->nitroFlares1 = {o->AddComponent<OptimizeFlare>()};
  Step();  // started: every set off
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(sets[i]->emission.enabled);
  const int bursts = sets[3]->playCount();
  e->SetNitro(true, 0);
  e->SetNitro(true, 0);  // the same level again: nothing new
  EXPECT_EQ(sets[3]->playCount(), bursts + 1);
  EXPECT_TRUE(sets[0]->emission.enabled);
  EXPECT_EQ(e->nitroFlares[0]->state, OptimizeFlare::State::High);
  e->SetNitro(true, 1);
  EXPECT_EQ(sets[3]->playCount(), bursts + 2);  // one burst for the new level
  EXPECT_FALSE(sets[0]->emission.enabled);
  EXPECT_TRUE(sets[1]->emission.enabled);
  EXPECT_FALSE(sets[2]->emission.enabled);
  EXPECT_EQ(e->nitroFlares[0]->state, OptimizeFlare::State::Off);
  e->SetNitro(true, 2);
  EXPECT_TRUE(sets[2]->emission.enabled);
  e->SetNitro(false, 2);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(sets[i]->emission.enabled);
  EXPECT_EQ(e->nitroFlares1[0]->state, OptimizeFlare::State::Off);
  EXPECT_FALSE(e->nitroEnabled);
}

TEST_F(CarEffectsTest, TheBodyProjectionWritesEveryMeshBelowIt) {
  Object* body = Object::Create("body");
  Object* point = Object::Create("uvPoint");
  point->transform().SetParent(&body->transform(), false);
  point->transform().set_localPosition({0, 1, 0});
  Object* hidden = Object::Create("hidden");
  hidden->transform().SetParent(&body->transform(), false);
  hidden->SetActive(false);
  auto* holder = hidden->AddComponent<MeshFilter>();
  holder->sharedMesh = std::make_shared<Mesh>();
  holder->sharedMesh->SetVertices({{0, 1, -2}, {1, 1, 0}, {0, 1, 0}});
  auto* uv = body->AddComponent<AutoUv>();
  uv->type = AutoUv::Type::UV3;
  uv->uvPoint = &point->transform();
  uv->uvScale = {2, 1};
  Step();  // written at start
  EXPECT_TRUE(uv->opened);
  const auto& written = holder->mesh().GetUVs(2);
  ASSERT_EQ(written.size(), 3u);
  // Vertex (0, 1, -2): n = (0, 0, 1) from it to the point; u = InverseLerp(-1, 1, 2 * -(R.n)) = 0.5, v = 0.
  EXPECT_NEAR(written[0].x, 0.5f, 1e-5f);
  EXPECT_NEAR(written[0].y, 0.0f, 1e-5f);
  // Vertex (1, 1, 0): n = (-1, 0, 0): u = InverseLerp(-1, 1, 2) = 1, v = 0.5.
  EXPECT_NEAR(written[1].x, 1.0f, 1e-5f);
  EXPECT_NEAR(written[1].y, 0.5f, 1e-5f);
  EXPECT_TRUE(holder->sharedMesh->GetUVs(0).empty());
}

}  // namespace
