#include "vehicle/nitro_pickup.h"

void NitroPickup::Pick() {
  ++picks;
  if (trigger) trigger->SetActive(false);
  Invoke("Respawn", respawnTime);
}

void NitroPickup::Respawn() {
  if (trigger) trigger->SetActive(true);
}

const engine::MethodTable& NitroPickup::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("Pick", &NitroPickup::Pick).Add("Respawn", &NitroPickup::Respawn);
  return table;
}
