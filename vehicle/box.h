#pragma once
// A track prop that a car knocks away: beside its own sphere and an engine rigid body. One touch
// gives one push; the sphere then rests for 3 s.
#include "engine/object.h"

namespace engine {
class Rigidbody;
}  // namespace engine

namespace vehicle {

class Sphere_Collider;
struct CustomCollisionData;

class Box : public engine::Component {
 public:
  float timeToActive = 0.0f;
  Sphere_Collider* sphere = nullptr;
  engine::Rigidbody* rigid = nullptr;

  void Start() override;
  void Update() override;
  void TriggerStay(const CustomCollisionData& data);
};

}  // namespace vehicle
