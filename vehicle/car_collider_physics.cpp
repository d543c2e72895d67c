/*
 * Moves a rigid body along with the car and passes its contacts on as events; Init must run first,
 * because UpdateCollider does nothing until the body is found.
 */
#include "vehicle/car_collider_physics.h"

#include "engine/physics.h"

namespace vehicle {

void CarColliderPhysics::Init() {
  // A second run would subscribe again and raise each event twice.
  if (inited) return;
  inited = true;
  rigidCollider = GetComponent<engine::Rigidbody>();
  if (rigidCollider) {
    rigidCollider->isKinematic = false;
    rigidCollider->onCollisionEnter += [this](const engine::Collision& c) { onCollisionEnter.Raise(c); };
    rigidCollider->onTriggerEnter += [this](engine::Collider& other) { onTriggerEnter.Raise(other); };
  }
  transform().SetParent(nullptr);
}

void CarColliderPhysics::UpdateCollider(const engine::Transform& t) {
  if (!rigidCollider) return;
  rigidCollider->MovePosition(t.position());
  rigidCollider->MoveRotation(t.rotation());
}

}  // namespace vehicle
