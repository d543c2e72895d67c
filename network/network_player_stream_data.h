#pragma once
// One car-state sample of an online racer.
#include "engine/event.h"
#include "engine/math.h"

struct NetworkPlayerStreamData {
  float time = 0.0f;  // session time of the sample, s
  bool isReady = false;
  engine::Vector3 position{0.0f};
  float forwardVelocity = 0.0f;  // m/s
  float rotation = 0.0f;         // heading, degrees
  float move = 0.0f;
  float steer = 0.0f;
  float brake = 0.0f;
  float nitro = 0.0f;
  float drift = 0.0f;
  engine::Event<> updated;

  // Raises `updated` when it has subscribers.
  void OnUpdate() { updated.Raise(); }
};
