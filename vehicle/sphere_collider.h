#pragma once
// A sphere of the light collision system; a dynamic one tests itself each physics step against
// the spheres registered before it started and, when asked, against every road edge.
#include <cstdint>
#include <vector>

#include "vehicle/physics_object.h"

namespace vehicle {

class Sphere_Collider : public PhysicsObject {
 public:
  CustomCollisionData colisionData;
  bool collidLineColliders = false;

  float radius() const { return radius_; }
  void set_radius(float r);
  engine::Vector3 GetPosition() const { return pos_; }
  void SetPos(const engine::Vector3& v);
  // The spheres this one tests against, in the order it tests them.
  const std::vector<Sphere_Collider*>& interactList() const { return interactList_; }
  static bool CheackParent(const PhysicsObject* a, const PhysicsObject* b);

  void CollisionProcess() override;
  void StartProcess() override;
  void AwakeProcess() override;
  void EnableProcess() override;
  void DisableProcess() override;
  void OnDestroyProcess() override;
  void OnRemovedPhysicsObject(PhysicsObject* po) override;

 private:
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  // Centre and radius are kept in this object and, beside those of every other sphere of the
  // run, in one packed list (the slot), which the tests of other spheres read.
  void Publish();
  float radius_ = 1.0f;
  engine::Vector3 pos_{0.0f};
  uint32_t slot_ = kNoSlot;
  std::vector<Sphere_Collider*> interactList_;
  std::vector<uint32_t> interactSlots_;  // the slot of each entry of interactList_
  std::vector<LineCollider*> edges_;     // the road edges of the step, reused
};

}  // namespace vehicle
