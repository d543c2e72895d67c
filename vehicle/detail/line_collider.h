#pragma once
// A road edge of the light collision system: an offset line along the track path on its own
// object. Edges never test; spheres test against them.
#include <cstdint>
#include <vector>

#include "vehicle/physics_object.h"

namespace vehicle {

class PathCurve;

class LineCollider : public PhysicsObject {
 public:
  bool flip = false;  // build the side normal with down instead of up
  PathCurve* pathCurve = nullptr;
  float tickness = 0.0f;  // vertical tolerance in metres; 0: infinitely high

  // False only where no point of the edge lies within `radius` of p horizontally, so that a
  // sphere there cannot touch it (an exact shortcut past the progress search).
  bool MayTouch(const engine::Vector3& p, float radius);

  void CollisionProcess() override {}
  void AwakeProcess() override;
  void EnableProcess() override;
  void DisableProcess() override;
  void OnDestroyProcess() override;

 private:
  // Cells of the x-z plane that lie within reach of the edge, built from the path once per rebuild:
  // bit kFar within kReach, bit kNear within kNearReach (a car's sphere).
  static constexpr float kCell = 1.0f;
  static constexpr float kReach = 3.0f;  // the largest radius the cells answer for
  static constexpr float kNearReach = 1.5f;
  static constexpr uint8_t kFar = 1, kNear = 2;
  void BuildReach();
  int revision_ = -1;
  float minX_ = 0, minZ_ = 0;
  int nx_ = 0, nz_ = 0;
  std::vector<uint8_t> reach_;
};

}  // namespace vehicle
