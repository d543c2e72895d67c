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

bool Sphere_Collider::CheackParent(const PhysicsObject* a, const PhysicsObject* b) {
  return a && b && a->physicsParent && b->physicsParent && a->physicsParent->id == b->physicsParent->id;
}

void Sphere_Collider::AwakeProcess() {
  AddIfAbsent(physicsObjects_SphereCollider(), this);
  pos = transform().position();
}

void Sphere_Collider::EnableProcess() { AddIfAbsent(physicsObjects_SphereCollider(), this); }
void Sphere_Collider::DisableProcess() { std::erase(physicsObjects_SphereCollider(), this); }
void Sphere_Collider::OnDestroyProcess() { std::erase(physicsObjects_SphereCollider(), this); }

void Sphere_Collider::StartProcess() {
  interactList.clear();
  for (Sphere_Collider* s : physicsObjects_SphereCollider())
    if (s != this && !CheackParent(this, s)) interactList.push_back(s);
}

void Sphere_Collider::OnRemovedPhysicsObject(PhysicsObject* po) {
  if (auto* s = dynamic_cast<Sphere_Collider*>(po)) std::erase(interactList, s);
}

void Sphere_Collider::CollisionProcess() {
  const float dt = engine::Time::deltaTime();
  const Vector3 P = transform().position();
  pos = P;
  collisionState = 0;
  // A listener may remove entries while the contacts are raised: re-read the length each time.
  for (size_t i = 0; i < interactList.size(); ++i) {
    Sphere_Collider* o = interactList[i];
    const Vector3 d = o->pos - P;
    const float dist = Vec3::Magnitude(d);
    if (!(dist <= radius + o->radius)) continue;
    collisionState = 1;
    // Coincident centres have no direction between them; take up so nothing becomes NaN.
    const Vector3 dir = dist > 0.0f ? d / dist : Vec3::up;
    colisionData.depthCollision = std::fabs(radius + o->radius - dist);
    colisionData.normal = -dir;
    colisionData.otherObject = &o->gameObject();
    colisionData.otherPhysics = o;
    colisionData.collisionType = collision_type::toSphere;
    colisionData.point = P + dir * std::fabs(o->radius - dist);
    colisionData.force = Vec3::Dot((o->velocity - velocity) / dt, colisionData.normal);
    if (isTrigger || o->isTrigger)
      TriggerStay(colisionData);
    else
      ColliderStay(colisionData);
  }
  if (!collidLineColliders) return;
  const auto& live = physicsObjects_LineCollider();
  edges_.assign(live.begin(), live.end());
  for (LineCollider* L : edges_) {
    if (std::find(live.begin(), live.end(), L) == live.end() || !L->pathCurve || !L->MayTouch(P, radius)) continue;
    const float s = L->pathCurve->PosToProgress(P);
    const Vector3 M = L->pathCurve->ProgressToPos(s);
    const Vector3 M2 = L->pathCurve->ProgressToPos(s + 0.02f);
    const Vector3 t = Vec3::Normalized(M2 - M);
    const Vector3 n = Vec3::Cross(t, L->flip ? Vec3::down : Vec3::up);
    Vector3 q = P - M;
    if (std::fabs(P.y - M.y) < L->tickness || L->tickness == 0.0f) q.y = 0.0f;
    if (!(Vec3::Magnitude(q) < radius)) continue;
    collisionState = 1;
    colisionData.normal = -n;
    colisionData.depthCollision = std::fabs(Vec3::Dot(M - P, n));
    colisionData.otherObject = &L->gameObject();
    colisionData.otherPhysics = L;
    colisionData.collisionType = collision_type::toLine;
    colisionData.point = M;
    colisionData.force = std::fabs(Vec3::Dot((L->velocity - velocity) / dt, colisionData.normal));
    if (isTrigger || L->isTrigger)
      TriggerStay(colisionData);
    else
      ColliderStay(colisionData);
  }
}

}  // namespace vehicle
