/*
 * Turns the pickup's root to the camera's heading and runs its cycle of taking and returning: Pick
 * hides the parts, schedules Respawn and spawns a burst, and Respawn shows the parts again.
 */
#include "vehicle/nitro_pickup.h"

#include <cmath>

#include "engine/camera.h"
#include "vehicle/share_resource.h"

namespace vehicle {

void NitroPickup::Update() {
  engine::Object* r = root.get();
  const engine::Camera* cam = engine::Camera::main();
  if (!r || !cam) return;
  const engine::Vector3 f = cam->transform().forward();
  // Only the horizontal heading counts, so the root stays upright; a forward of (1, 0, 0) gives 90
  // degrees.
  const float heading = std::atan2(f.x, f.z) * 57.29578f;
  r->transform().set_eulerAngles({0.0f, heading, 0.0f});
}

void NitroPickup::Pick() {
  ++picks;
  if (trigger) trigger->SetActive(false);
  if (view) view->SetActive(false);
  Invoke("Respawn", respawnTime);
  const auto& burst = ShareResource::instance().nitroParticleTemplate;
  // The respawn is already scheduled here, so a missing template costs only the effect.
  if (!burst) return;
  const engine::Quaternion rot = root ? root->transform().rotation() : transform().rotation();
  if (engine::Object* fx = burst.Instantiate(transform().position(), rot)) engine::Object::Destroy(fx, 2.0f);
}

void NitroPickup::Respawn() {
  if (trigger) trigger->SetActive(true);
  if (view) view->SetActive(true);
}

// Pick schedules Respawn by its name, so the string here must match the one given to Invoke.
const engine::MethodTable& NitroPickup::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("Pick", &NitroPickup::Pick).Add("Respawn", &NitroPickup::Respawn);
  return table;
}

}  // namespace vehicle
