/*
 * Keeps a box kinematic until its Sphere_Collider reports contact, then frees the body and throws
 * it with an explosion force.
 */
#include "vehicle/box.h"

#include <algorithm>

#include "engine/physics.h"
#include "engine/time.h"
#include "vehicle/sphere_collider.h"

namespace vehicle {

void Box::Start() {
  sphere = GetComponent<Sphere_Collider>();
  rigid = GetComponent<engine::Rigidbody>();
  if (sphere) sphere->onTriggerStay += [this](CustomCollisionData d) { TriggerStay(d); };
  if (rigid) rigid->isKinematic = true;
}

void Box::Update() {
  timeToActive = std::max(timeToActive - engine::Time::deltaTime(), 0.0f);
  if (sphere) sphere->isDynanic = timeToActive == 0.0f;
}

void Box::TriggerStay(const CustomCollisionData& data) {
  // Each contact restarts the 3 s during which Update holds isDynanic false, even without a rigid
  // body.
  timeToActive = 3.0f;
  if (!rigid) return;
  rigid->isKinematic = false;
  rigid->AddExplosionForce(data.force * 100.0f, data.point + engine::Vec3::down * 0.01f, 100.0f);
}

}  // namespace vehicle
