#pragma once
// MainMenuCamera: the menu scene's one real 3D camera, eased by a spring to the pose of the
// target camera named by the page in front. Cameras targeted or left are told by name
// ("OnActiveCamera", "OnDeactiveCamera").
#include "engine/camera.h"

namespace ui {

class MainMenuCamera : public engine::Component {
 public:
  engine::Ref<engine::Camera> targetCamera;
  engine::Ref<engine::Camera> flareCamera, opticalFlareCamera, carGroundCamera;
  engine::Ref<engine::Camera> prevCamera;
  engine::Ref<engine::Camera> myCamera;
  engine::Vector3 oldPos{0.0f};
  engine::Quaternion oldRot{1, 0, 0, 0};
  float oldFov = 60.0f;
  float lerpFactor = 0.0f;
  float lerpBuffer = 0.0f;
  float lerpSpeed = 5.0f;
  float lerpDamp = 9.0f;
  float smoothlerpFactor = 0.0f;

  static MainMenuCamera* p();
  static void SetCamera(engine::Camera* c, float speed = -1.0f, float damping = 8.0f);
  static void SetActive(bool on);
  static void SetCarCamera(bool on);
  static engine::Camera* GetMyCamera();
  static bool IsActive();
  static bool IsCameraEnabled(const engine::Camera* c);

  void Awake() override;
  void FixedUpdate() override;
  void LateUpdate() override;
};

}  // namespace ui
