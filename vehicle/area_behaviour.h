#pragma once
// Scenery that sleeps until the camera comes near. A small trigger sphere named "FlareCamPoint"
// rides on the main camera; each component carries a trigger sphere of its own range on the
// layer "Flare" and is enabled only while the camera point is inside it. Subclasses (nitro
// pickups, flags) fill the three virtual steps.
//
// The sphere takes `workingDistance` when the component wakes: set it with the object inactive
// (as the scenes are built), or later through SetWorkingDistance.
#include "engine/event.h"
#include "engine/object.h"

namespace engine {
class Collider;
class SphereCollider;
}  // namespace engine

namespace vehicle {

class AreaBehaviour : public engine::Component {
 public:
  static constexpr const char* kCamPointName = "FlareCamPoint";
  static constexpr float kCamPointRadius = 0.1f;

  // The main camera's transform when the camera point was made, and whether the current scene
  // has its point.
  static engine::Transform* target();
  static bool initFlag();
  // Makes the camera point under the main camera of the current scene, once per scene.
  static void Init();

  float workingDistance = 10.0f;

  void SetWorkingDistance(float metres);
  virtual void CustomStart() {}
  virtual void CustomUpdate(float /*progress*/) {}
  virtual void ChangeAppearance(bool /*visible*/) {}

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // 0 at the edge of the range, 1 within 0.1 m of the camera.
  float Progress() const;

 private:
  void CameraEntered(engine::Collider& other);
  void CameraLeft(engine::Collider& other);

  engine::Ref<engine::SphereCollider> sphere_;
  engine::SubscriptionId enterId_ = 0, exitId_ = 0;
};

}  // namespace vehicle
