#pragma once
// One wheel of a car: kept on the ground under its anchor by a line-cast every sixth frame, with a
// sprung ground contact point from which the car tilts its chassis; spun by the distance it
// travelled; hidden or shown for the car's blink.
#include <cmath>

#include "engine/object.h"

namespace engine {
class Material;
}  // namespace engine

namespace vehicle {

class wheel : public engine::Component {
 public:
  bool working = true;
  float Radius = 0.3f;
  float springH = 0.15f;
  float angle = 0.0f;
  float deltaForward = 0.0f;
  engine::Transform* spin = nullptr;
  int hitMask = 0;
  engine::Vector3 sprigedPos{0.0f};
  engine::Vector3 wheelPos{0.0f};
  float springBuffer = 0.0f;
  engine::Transform* _parent = nullptr;
  engine::Transform* _transform = nullptr;
  float scale = 1.0f;
  float RasScale = 0.0f;
  bool inited = false;
  engine::Object* view = nullptr;
  engine::Vector3 lastPos{0.0f};
  bool lastWorkingMode = false;
  bool rayCast = false;
  int rayCastFrame = 0;
  engine::Vector3 myPos{0.0f};
  engine::Vector3 parentPos{0.0f};
  float distanceToGround = 0.0f;

  void Init();
  void SetWorking(bool b) { working = b; }
  void SetFade(bool v);
  engine::Vector3 GetGroundCollidPoint() const { return wheelPos; }
  void ChangeRingColor(engine::Material&) {}
  void ChangeTireColor(engine::Material&) {}

  void Start() override { Init(); }
  void Update() override;

 private:
  void Placement(bool force);
  float shownAngle_ = NAN;  // the roll last written to the wheel's own rotation
};

}  // namespace vehicle
