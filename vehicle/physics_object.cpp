#include "vehicle/physics_object.h"

#include <algorithm>
#include <cstdio>

#include "engine/time.h"
#include "vehicle/line_collider.h"
#include "vehicle/sphere_collider.h"

namespace {

std::string VectorText(const engine::Vector3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

}  // namespace

std::string CustomCollisionData::ToString() const {
  char depth[32];
  std::snprintf(depth, sizeof depth, "%g", depthCollision);
  return "Point:" + VectorText(point) + " ,Normal:" + VectorText(normal) + " ,Depth:" + depth;
}

void PhysicsObject::Clear() {
  physicsObjects.clear();
  physicsObjects_SphereCollider.clear();
  physicsObjects_LineCollider.clear();
}

engine::Vector3 PhysicsObject::GetVelocity() const { return velocity / engine::Time::fixedDeltaTime(); }

void PhysicsObject::Awake() {
  GenerateId();
  _trans = &transform();
  lastPos = _trans->position();
  physicsObjects.push_back(this);
  AwakeProcess();
}

void PhysicsObject::OnEnable() {
  if (std::find(physicsObjects.begin(), physicsObjects.end(), this) == physicsObjects.end())
    physicsObjects.push_back(this);
  EnableProcess();
}

void PhysicsObject::Unregister() {
  std::erase(physicsObjects, this);
  const auto others = physicsObjects;
  for (PhysicsObject* o : others)
    if (std::find(physicsObjects.begin(), physicsObjects.end(), o) != physicsObjects.end())
      o->OnRemovedPhysicsObject(this);
}

void PhysicsObject::OnDisable() {
  DisableProcess();
  Unregister();
}

void PhysicsObject::OnDestroy() {
  OnDestroyProcess();
  Unregister();
}

void PhysicsObject::FixedUpdate() {
  if (!isDynanic) return;
  CollisionProcess();
  const engine::Vector3 p = _trans->position();
  velocity = p - lastPos;
  lastPos = p;
}
