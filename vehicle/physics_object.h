#pragma once
// The race's own light collision system: spheres and road edges that register themselves in
// the current run's lists and raise stay events with a contact record every physics step a
// contact lasts.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"

namespace vehicle {

class PhysicsObject;
class Sphere_Collider;
class LineCollider;

enum class collision_type : int32_t { toSphere = 0, toLine = 1 };

struct CustomCollisionData {
  collision_type collisionType = collision_type::toSphere;
  engine::Object* otherObject = nullptr;
  PhysicsObject* otherPhysics = nullptr;
  engine::Vector3 point{0.0f};
  engine::Vector3 normal{0.0f};
  float depthCollision = 0.0f;
  float force = 0.0f;

  std::string ToString() const;
};

class PhysicsEelement : public engine::Component {
 public:
  int id = 0;
  void GenerateId() { id = ++_idGen(); }
  static int& _idGen();  // the last id given in this run
};

// Marks a group of colliders (the two spheres of one car) that never test against each other.
class PhysicsParent : public PhysicsEelement {
 public:
  void Awake() override { GenerateId(); }
};

class PhysicsObject : public PhysicsEelement {
 public:
  using COLLID_VOID = std::function<void(CustomCollisionData)>;

  engine::Event<CustomCollisionData> onCollisionEnter, onCollisionStay, onCollisionExit;
  engine::Event<CustomCollisionData> onTriggerEnter, onTriggerStay, onTriggerExit;
  int collisionState = 0;
  bool isTrigger = false;
  bool isDynanic = false;
  // The registered colliders of the current run.
  static std::vector<PhysicsObject*>& physicsObjects();
  static std::vector<Sphere_Collider*>& physicsObjects_SphereCollider();
  static std::vector<LineCollider*>& physicsObjects_LineCollider();
  // Centre (x, y, z) and radius (w) of every sphere of the current run, by slot.
  static std::vector<engine::Vector4>& sphereShapes();
  engine::Transform* _trans = nullptr;
  PhysicsParent* physicsParent = nullptr;
  engine::Vector3 lastPos{0.0f};
  engine::Vector3 velocity{0.0f};  // metres moved during the previous step

  static void Clear();
  // Metres per second.
  engine::Vector3 GetVelocity() const;

  void ColliderEnter(const CustomCollisionData& data) { onCollisionEnter.Raise(data); }
  void ColliderStay(const CustomCollisionData& data) { onCollisionStay.Raise(data); }
  void ColliderExit(const CustomCollisionData& data) { onCollisionExit.Raise(data); }
  void TriggerEnter(const CustomCollisionData& data) { onTriggerEnter.Raise(data); }
  void TriggerStay(const CustomCollisionData& data) { onTriggerStay.Raise(data); }
  void TriggerrExit(const CustomCollisionData& data) { onTriggerExit.Raise(data); }

  virtual void CollisionProcess() {}
  virtual void StartProcess() {}
  virtual void AwakeProcess() {}
  virtual void EnableProcess() {}
  virtual void DisableProcess() {}
  virtual void OnDestroyProcess() {}
  virtual void OnRemovedPhysicsObject(PhysicsObject* /*po*/) {}

  void Awake() override;
  void Start() override { StartProcess(); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;

 private:
  void Unregister();
};

}  // namespace vehicle
