/*
 * Keeps the run's lists of colliders and drives each collider's life cycle through them. Awake
 * gives an object its id, notes its starting position and registers it before the derived class's
 * hook runs; OnEnable registers it again if it has left the list, while OnDisable and OnDestroy
 * take it out and tell the remaining objects. The lists live in per-run engine state behind one
 * accessor.
 */
#include "vehicle/physics_object.h"

#include <algorithm>
#include <cstdio>

#include "engine/runtime.h"
#include "engine/time.h"
#include "vehicle/detail/line_collider.h"
#include "vehicle/sphere_collider.h"

namespace vehicle {

namespace {

// The light collision system's registries, one set per run.
struct Registries {
  std::vector<PhysicsObject*> objects;
  std::vector<Sphere_Collider*> spheres;
  std::vector<LineCollider*> lines;
  std::vector<engine::Vector4> sphereShapes;
  int lastId = 0;
};

Registries& Registered() { return engine::State<Registries>(); }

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

int& PhysicsEelement::_idGen() { return Registered().lastId; }

std::vector<PhysicsObject*>& PhysicsObject::physicsObjects() { return Registered().objects; }
std::vector<Sphere_Collider*>& PhysicsObject::physicsObjects_SphereCollider() { return Registered().spheres; }
std::vector<LineCollider*>& PhysicsObject::physicsObjects_LineCollider() { return Registered().lines; }
std::vector<engine::Vector4>& PhysicsObject::sphereShapes() { return Registered().sphereShapes; }

// The packed sphere shapes and the last id are kept, so slots already handed out stay valid and
// ids do not repeat.
void PhysicsObject::Clear() {
  Registries& r = Registered();
  r.objects.clear();
  r.spheres.clear();
  r.lines.clear();
}

engine::Vector3 PhysicsObject::GetVelocity() const { return velocity / engine::Time::fixedDeltaTime(); }

void PhysicsObject::Awake() {
  GenerateId();
  _trans = &transform();
  lastPos = _trans->position();
  physicsObjects().push_back(this);
  AwakeProcess();
}

void PhysicsObject::OnEnable() {
  auto& objects = physicsObjects();
  if (std::find(objects.begin(), objects.end(), this) == objects.end()) objects.push_back(this);
  EnableProcess();
}

void PhysicsObject::Unregister() {
  auto& objects = physicsObjects();
  std::erase(objects, this);
  // Handlers may change the registry, so the walk uses a copy and looks each entry up in the live
  // list before calling it.
  const auto others = objects;
  for (PhysicsObject* o : others)
    if (std::find(objects.begin(), objects.end(), o) != objects.end()) o->OnRemovedPhysicsObject(this);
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
  // Contacts are tested before velocity is refreshed, so they see the displacement of the previous
  // step; the position is read after the listeners have run.
  CollisionProcess();
  const engine::Vector3 p = _trans->position();
  velocity = p - lastPos;
  lastPos = p;
}

}  // namespace vehicle
