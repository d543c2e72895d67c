/*
 * Moves the rendering camera between placeholder cameras. SetCamera records where the view comes
 * from and goes to and resets the weights, FixedUpdate advances the weights, and Update applies
 * the last one, weight3, to position, rotation and field of view.
 */
#include "race/main_camera.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/time.h"

namespace race {

namespace {
struct MainCameraState {
  engine::Ref<MainCamera> current;
};
}  // namespace

MainCamera* MainCamera::p() { return engine::State<MainCameraState>().current.get(); }

void MainCamera::Awake() {
  engine::State<MainCameraState>().current = this;
  myCamera = GetComponent<engine::Camera>();
  prevCamera = myCamera;
  if (engine::Camera* t = targetCamera.get()) SetCamera(t);
}

void MainCamera::OnDestroy() {
  auto& s = engine::State<MainCameraState>();
  if (s.current == this) s.current = nullptr;
}

// The scene's own camera stays on: headless, nothing renders by hand, and the scene's other
// parts find the main camera by its tag. The far and flare cameras only follow it.
void MainCamera::Start() { InitOtherCameras(); }

void MainCamera::InitOtherCameras() {
  const engine::Camera* me = myCamera.get();
  for (engine::Camera* c : {farCamera.get(), flareCamera.get()}) {
    if (!c) continue;
    c->set_enabled(false);
    if (me) c->targetTexture = me->targetTexture;
  }
}

void MainCamera::SetCamera(engine::Camera* c, float blendSpeed) {
  if (!c) return;
  // Restarting a blend to the same camera would throw its progress away. A cut to it still passes
  // and ends the blend at once.
  if (blendSpeed > 0.0f && targetCamera.get() == c) return;
  c->gameObject().SendMessage(kActivatedMessage);
  // If the old target no longer exists, the earlier starting camera is kept.
  prevCamera = targetCamera ? targetCamera : prevCamera;
  targetCamera = c;
  const bool cut = blendSpeed <= 0.0f;
  weight = weight2 = weight3 = cut ? 1.0f : 0.0f;
  lerpSpeed = cut ? kCutSpeed : blendSpeed;
  warnedNoTarget_ = false;
}

void MainCamera::FixedUpdate() {
  const float k = lerpSpeed * engine::Time::fixedDeltaTime();
  // Aiming at 1.1 lets the clamped weight really reach 1 instead of only creeping towards it. Each
  // stage chases the one before, which softens the start: at speed 5 and a step of 0.02 the first
  // step gives 0.11, 0.011 and 0.0011.
  weight = engine::Mathf::Clamp01(engine::Mathf::Lerp(weight, 1.1f, k));
  weight2 = engine::Mathf::Clamp01(engine::Mathf::Lerp(weight2, weight, k));
  weight3 = engine::Mathf::Clamp01(engine::Mathf::Lerp(weight3, weight2, k));
}

void MainCamera::Update() {
  const engine::Camera* to = targetCamera.get();
  if (!to) {
    if (!warnedNoTarget_) {
      engine::Log::Warning("MainCamera: no target camera; the view stays where it is");
      warnedNoTarget_ = true;
    }
    return;
  }
  const engine::Camera* from = prevCamera ? prevCamera.get() : to;
  engine::Transform& t = transform();
  const engine::Transform& a = from->transform();
  const engine::Transform& b = to->transform();
  t.set_position(engine::Vec3::Lerp(a.position(), b.position(), weight3));
  t.set_rotation(engine::Quat::Slerp(a.rotation(), b.rotation(), weight3));
  const float fov = engine::Mathf::Lerp(from->fieldOfView, to->fieldOfView, weight3);
  if (engine::Camera* me = myCamera.get()) me->fieldOfView = fov;
  for (engine::Camera* c : {flareCamera.get(), opticalFlareCamera.get(), farCamera.get()})
    if (c) c->fieldOfView = fov;
}

void MainCamera::SetNearDist(float d) {
  // The far camera begins one unit before the main one ends, so no gap opens between them: for 200
  // the planes are 199 and 200.
  if (engine::Camera* f = farCamera.get()) f->nearClipPlane = d - 1.0f;
  if (engine::Camera* me = myCamera.get()) me->farClipPlane = d;
}

void MainCamera::SetFarDist(float d) {
  if (engine::Camera* f = farCamera.get()) f->farClipPlane = d;
}

}  // namespace race
