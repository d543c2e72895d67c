#pragma once
// A road edge of the light collision system: an offset line along the track path on its own
// object. Edges never test; spheres test against them.
#include "vehicle/physics_object.h"

class PathCurve;

class LineCollider : public PhysicsObject {
 public:
  bool flip = false;            // build the side normal with down instead of up
  PathCurve* pathCurve = nullptr;
  float tickness = 0.0f;        // vertical tolerance in metres; 0: infinitely high

  void CollisionProcess() override {}
  void AwakeProcess() override;
  void EnableProcess() override;
  void DisableProcess() override;
  void OnDestroyProcess() override;
};
