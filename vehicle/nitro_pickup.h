#pragma once
// A nitro pickup on the track: its trigger child carries the tag "NitroPickUp"; a car that takes
// it calls "Pick", which hides the trigger until it respawns.
#include "engine/object.h"

class NitroPickup : public engine::Component {
 public:
  float respawnTime = 8.0f;
  engine::Object* trigger = nullptr;
  int picks = 0;

  void Pick();
  void Respawn();
  const engine::MethodTable& methods() const override;
};
