#pragma once
// The engine rigid body that follows the car's pose so that engine triggers and scenery report
// their contacts. It lives on its own object, detached from the car at set-up.
#include <functional>

#include "engine/event.h"
#include "engine/object.h"

namespace engine {
struct Collision;
class Collider;
class Rigidbody;
}  // namespace engine

namespace vehicle {

class CarColliderPhysics : public engine::Component {
 public:
  using COLLID_VOID = std::function<void(const engine::Collision&)>;
  using TRIGGER_VOID = std::function<void(engine::Collider&)>;

  engine::Event<const engine::Collision&> onCollisionEnter;
  engine::Event<engine::Collider&> onTriggerEnter;
  engine::Rigidbody* rigidCollider = nullptr;
  bool inited = false;

  void Init();
  void UpdateCollider(const engine::Transform& t);
};

}  // namespace vehicle
