#pragma once
// A sphere of the light collision system; a dynamic one tests itself each physics step against
// the spheres registered before it started and, when asked, against every road edge.
#include <vector>

#include "vehicle/physics_object.h"

namespace vehicle {

class Sphere_Collider : public PhysicsObject {
 public:
  float radius = 1.0f;
  CustomCollisionData colisionData;
  bool collidLineColliders = false;
  engine::Vector3 pos{0.0f};
  std::vector<Sphere_Collider*> interactList;

  engine::Vector3 GetPosition() const { return pos; }
  void SetPos(const engine::Vector3& v) { pos = v; }
  static bool CheackParent(const PhysicsObject* a, const PhysicsObject* b);

  void CollisionProcess() override;
  void StartProcess() override;
  void AwakeProcess() override;
  void EnableProcess() override;
  void DisableProcess() override;
  void OnDestroyProcess() override;
  void OnRemovedPhysicsObject(PhysicsObject* po) override;

 private:
  std::vector<LineCollider*> edges_;  // the road edges of the step, reused
};

}  // namespace vehicle
