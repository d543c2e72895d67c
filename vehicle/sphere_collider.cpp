/*
 * Tests a sphere against other spheres and road edges and raises a stay event for each contact.
 * AwakeProcess registers the sphere and gives it a slot in the run's packed shape list, and
 * StartProcess then fixes which spheres it will test. CollisionProcess publishes its own position,
 * walks those spheres by slot, then walks the edges if asked. Position and radius changes must go
 * through Publish, because other spheres read the packed copy rather than the object.
 */
#include "vehicle/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"
#include "vehicle/detail/line_collider.h"
#include "vehicle/path_curve.h"

namespace vehicle {

using engine::Vector3;
namespace Vec3 = engine::Vec3;

namespace {

template <class T>
void AddIfAbsent(std::vector<T*>& v, T* p) {
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}

}  // namespace

// Objects without a parent never count as related, so two parentless spheres do test each other.
bool Sphere_Collider::CheackParent(const PhysicsObject* a, const PhysicsObject* b) {
  return a && b && a->physicsParent && b->physicsParent && a->physicsParent->id == b->physicsParent->id;
}

void Sphere_Collider::AwakeProcess() {
  AddIfAbsent(physicsObjects_SphereCollider(), this);
  pos_ = transform().position();
  auto& shapes = sphereShapes();
  // A slot is taken once and kept through disabling, since other spheres store its number. The
  // size check keeps the kNoSlot value from being handed out.
  if (slot_ == kNoSlot && shapes.size() < kNoSlot) {
    slot_ = static_cast<uint32_t>(shapes.size());
    shapes.emplace_back(0.0f);
  }
  Publish();
}

void Sphere_Collider::Publish() {
  auto& shapes = sphereShapes();
  // A sphere without a slot holds the largest index, so this bound also keeps it from writing.
  if (slot_ < shapes.size()) shapes[slot_] = engine::Vector4(pos_, radius_);
}

void Sphere_Collider::set_radius(float r) {
  radius_ = r;
  Publish();
}

void Sphere_Collider::SetPos(const Vector3& v) {
  pos_ = v;
  Publish();
}

void Sphere_Collider::EnableProcess() { AddIfAbsent(physicsObjects_SphereCollider(), this); }
void Sphere_Collider::DisableProcess() { std::erase(physicsObjects_SphereCollider(), this); }
void Sphere_Collider::OnDestroyProcess() { std::erase(physicsObjects_SphereCollider(), this); }

// Only spheres registered at this moment enter the list. The two vectors are filled in step and
// must keep matching indices.
void Sphere_Collider::StartProcess() {
  interactList_.clear();
  interactSlots_.clear();
  for (Sphere_Collider* s : physicsObjects_SphereCollider())
    if (s != this && !CheackParent(this, s)) {
      interactList_.push_back(s);
      interactSlots_.push_back(s->slot_);
    }
}

void Sphere_Collider::OnRemovedPhysicsObject(PhysicsObject* po) {
  auto* s = dynamic_cast<Sphere_Collider*>(po);
  if (!s) return;
  // Compacts both vectors in one pass, keeping the test order and the pairing of sphere and slot.
  size_t kept = 0;
  for (size_t i = 0; i < interactList_.size(); ++i)
    if (interactList_[i] != s) {
      interactList_[kept] = interactList_[i];
      interactSlots_[kept] = interactSlots_[i];
      ++kept;
    }
  interactList_.resize(kept);
  interactSlots_.resize(kept);
}

void Sphere_Collider::CollisionProcess() {
  const float dt = engine::Time::deltaTime();
  const Vector3 P = transform().position();
  // Published before testing, so spheres that run later in the same step see the new position. A
  // sphere that is not dynamic does not get here and keeps its last published place.
  SetPos(P);
  collisionState = 0;
  // The other spheres' centres and radii are read from the packed list, which holds the same
  // values as the spheres. A listener may remove entries or add spheres while the contacts are
  // raised: the length and the list are read again each time.
  const auto& shapes = sphereShapes();
  for (size_t i = 0; i < interactList_.size(); ++i) {
    const uint32_t slot = interactSlots_[i];
    if (slot >= shapes.size()) continue;
    const engine::Vector4& shape = shapes[slot];
    const Vector3 d = Vector3(shape.x, shape.y, shape.z) - P;
    const float reach = radius_ + shape.w;
    const float square = Vec3::SqrMagnitude(d);
    // Beyond the square of the next float above the reach the rounded root lies beyond the
    // reach as well: no root needed (normal reaches only; NaN and infinity take the root).
    if (reach >= 1e-30f && square > reach * reach * (1.0f + 0x1p-19f)) continue;
    const float dist = std::sqrt(square);
    // Written as a negated comparison so that a NaN distance is rejected too.
    if (!(dist <= reach)) continue;
    Sphere_Collider* o = interactList_[i];
    collisionState = 1;
    // Coincident centres have no direction between them; take up so nothing becomes NaN.
    const Vector3 dir = dist > 0.0f ? d / dist : Vec3::up;
    // For two radii of 1 at distance 1.5 the depth is 0.5, and the point below lies 0.5 from P, on
    // the near surface of the other sphere.
    colisionData.depthCollision = std::fabs(radius_ + o->radius_ - dist);
    colisionData.normal = -dir;
    colisionData.otherObject = &o->gameObject();
    colisionData.otherPhysics = o;
    colisionData.collisionType = collision_type::toSphere;
    colisionData.point = P + dir * std::fabs(o->radius_ - dist);
    // The normal points from the other sphere to this one, so closing gives a positive force and
    // parting a negative one. Velocities are metres per step, hence the division by dt.
    colisionData.force = Vec3::Dot((o->velocity - velocity) / dt, colisionData.normal);
    if (isTrigger || o->isTrigger)
      TriggerStay(colisionData);
    else
      ColliderStay(colisionData);
  }
  if (!collidLineColliders) return;
  const auto& live = physicsObjects_LineCollider();
  // Listeners may change the registry, so the walk uses a copy; the lookup in the live list must
  // come first in the condition, before L is dereferenced.
  edges_.assign(live.begin(), live.end());
  for (LineCollider* L : edges_) {
    if (std::find(live.begin(), live.end(), L) == live.end() || !L->pathCurve || !L->MayTouch(P, radius_)) continue;
    const float s = L->pathCurve->PosToProgress(P);
    const Vector3 M = L->pathCurve->ProgressToPos(s);
    // A second point slightly further along gives the edge's direction. For a direction of +z
    // without flip, n is -x and the reported normal +x.
    const Vector3 M2 = L->pathCurve->ProgressToPos(s + 0.02f);
    const Vector3 t = Vec3::Normalized(M2 - M);
    const Vector3 n = Vec3::Cross(t, L->flip ? Vec3::down : Vec3::up);
    Vector3 q = P - M;
    // Within the edge's thickness the height difference is ignored and the test is purely
    // horizontal; a thickness of zero ignores it at any height.
    if (std::fabs(P.y - M.y) < L->tickness || L->tickness == 0.0f) q.y = 0.0f;
    if (!(Vec3::Magnitude(q) < radius_)) continue;
    collisionState = 1;
    colisionData.normal = -n;
    colisionData.depthCollision = std::fabs(Vec3::Dot(M - P, n));
    colisionData.otherObject = &L->gameObject();
    colisionData.otherPhysics = L;
    colisionData.collisionType = collision_type::toLine;
    colisionData.point = M;
    // Unlike the sphere case the sign is dropped, so this force does not tell approach from
    // departure.
    colisionData.force = std::fabs(Vec3::Dot((L->velocity - velocity) / dt, colisionData.normal));
    if (isTrigger || L->isTrigger)
      TriggerStay(colisionData);
    else
      ColliderStay(colisionData);
  }
}

}  // namespace vehicle
