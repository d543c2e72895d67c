#pragma once
// The race scene's one rendering camera. It never cuts hard unless asked: it blends position,
// rotation and field of view from the camera it left to the placeholder camera now active
// through three cascaded smoothing stages, and takes the far and flare cameras along.
// The scene's instance is `p`.
#include <string>

#include "engine/camera.h"
#include "engine/object.h"

namespace race {

class MainCamera : public engine::Component {
 public:
  static MainCamera* p();
  static constexpr float kCut = -1.0f;
  static constexpr float kCutSpeed = 1000.0f;
  static constexpr const char* kActivatedMessage = "OnActiveCamera";

  engine::Ref<engine::Camera> targetCamera, prevCamera, myCamera;
  engine::Ref<engine::Camera> flareCamera, opticalFlareCamera, farCamera;
  float lerpSpeed = kCutSpeed;
  float weight = 1.0f, weight2 = 1.0f, weight3 = 1.0f;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void Update() override;

  void SetCamera(engine::Camera* c) { SetCamera(c, kCut); }
  // A speed of 0 or less cuts; a blend to the camera already active does nothing.
  void SetCamera(engine::Camera* c, float blendSpeed);
  float GetWeight() const { return weight3; }
  bool IsCameraEnabled(const engine::Camera* c) const { return c && targetCamera.get() == c; }
  void InitOtherCameras();
  void SetNearDist(float d);
  void SetFarDist(float d);

 private:
  bool warnedNoTarget_ = false;
};

}  // namespace race
