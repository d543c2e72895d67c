/*
 * Blends the menu's own camera from the pose it holds to the pose and field of view of a target
 * camera. SetCamera stores the starting pose and resets the blend, FixedUpdate advances the blend
 * with a spring, and LateUpdate smooths it per frame and applies it. The static methods work on
 * the instance registered in Awake; without one they do nothing or return null or false.
 */
#include "ui/main_menu_camera.h"

#include "core/util_old.h"
#include "engine/time.h"
#include "ui/detail/scene_static.h"
#include "ui/detail/send_handler.h"

namespace ui {

MainMenuCamera* MainMenuCamera::p() { return detail::StaticRef<MainMenuCamera>().get(); }

void MainMenuCamera::Awake() {
  detail::StaticRef<MainMenuCamera>() = this;
  myCamera = prevCamera = GetComponent<engine::Camera>();
  if (targetCamera) SetCamera(targetCamera.get(), -1.0f, 8.0f);
}

void MainMenuCamera::SetCamera(engine::Camera* c, float speed, float damping) {
  MainMenuCamera* m = p();
  if (!m || !c) return;
  SetActive(true);
  // With a positive speed, a repeated request for the current target is dropped so that a running
  // ease does not restart. The default of -1 gets past this check and cuts straight to the target
  // below.
  if (speed > 0.0f && m->targetCamera.get() == c) return;
  SendHandler(&c->gameObject(), "OnActiveCamera");
  if (engine::Camera* old = m->targetCamera.get()) SendHandler(&old->gameObject(), "OnDeactiveCamera", c);
  m->prevCamera = m->targetCamera;
  m->targetCamera = c;
  // The ease starts from the pose held now, so a change of target halfway through another ease
  // continues without a jump.
  if (engine::Camera* mine = m->myCamera.get()) {
    m->oldPos = mine->transform().position();
    m->oldRot = mine->transform().rotation();
    m->oldFov = mine->fieldOfView;
  }
  if (speed == -1.0f) {
    m->lerpFactor = m->smoothlerpFactor = 1.0f;
    m->lerpSpeed = 5.0f;
    m->lerpDamp = 9.0f;
  } else {
    m->lerpFactor = m->smoothlerpFactor = 0.0f;
    m->lerpSpeed = speed;
    m->lerpDamp = damping;
  }
  m->lerpBuffer = 0.0f;
}

void MainMenuCamera::SetActive(bool on) {
  MainMenuCamera* m = p();
  if (!m) return;
  if (engine::Camera* c = m->myCamera.get(); c && c->enabled() != on) c->set_enabled(on);
}

void MainMenuCamera::SetCarCamera(bool on) {
  if (MainMenuCamera* m = p())
    if (engine::Camera* c = m->carGroundCamera.get()) c->set_enabled(on);
}

engine::Camera* MainMenuCamera::GetMyCamera() {
  MainMenuCamera* m = p();
  return m ? m->myCamera.get() : nullptr;
}

bool MainMenuCamera::IsActive() {
  engine::Camera* c = GetMyCamera();
  return c && c->enabled();
}

bool MainMenuCamera::IsCameraEnabled(const engine::Camera* c) {
  MainMenuCamera* m = p();
  return m && c && m->targetCamera.get() == c;
}

void MainMenuCamera::FixedUpdate() {
  lerpFactor = Velmo::Core::Util_old::Spring(lerpFactor, 1.0f, lerpBuffer, lerpDamp * 1.5f, lerpSpeed);
}

void MainMenuCamera::LateUpdate() {
  engine::Camera* target = targetCamera.get();
  engine::Camera* mine = myCamera.get();
  if (!target || !mine) return;
  smoothlerpFactor = engine::Mathf::Lerp(smoothlerpFactor, lerpFactor, engine::Time::deltaTime() * 20.0f);
  const float s = smoothlerpFactor;
  mine->transform().set_position(oldPos + s * (target->transform().position() - oldPos));
  mine->transform().set_rotation(glm::normalize(glm::slerp(oldRot, target->transform().rotation(), s)));
  // At s = 0.25, a view going from 60 to 40 gets 60 + 0.25 * (40 - 60) = 55. The target is read
  // every frame, so a moving target is still followed once s reaches 1.
  mine->fieldOfView = oldFov + s * (target->fieldOfView - oldFov);
  for (auto* c : {flareCamera.get(), opticalFlareCamera.get(), carGroundCamera.get()})
    if (c) c->fieldOfView = mine->fieldOfView;
}

}  // namespace ui
