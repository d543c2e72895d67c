#pragma once
// A nitro pickup on the track: its trigger child carries the tag "NitroPickUp"; a car that takes
// it calls "Pick", which hides the pickup (its view and its trigger, so an unseen pickup gives
// nothing) for five seconds and shows the shared nitro burst where it stands.
#include "engine/object.h"

namespace vehicle {

class NitroPickup : public engine::Component {
 public:
  float respawnTime = 5.0f;
  engine::Object* trigger = nullptr;
  engine::Ref<engine::Object> view;  // the visible pickup
  engine::Ref<engine::Object> root;  // the part that faces the camera
  int picks = 0;

  void Update() override;  // the root faces the main camera
  void Pick();
  void Respawn();
  const engine::MethodTable& methods() const override;
};

}  // namespace vehicle
