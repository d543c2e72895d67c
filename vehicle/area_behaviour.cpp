/*
 * Wakes and sleeps scenery by trigger contact with a small sphere parented to the main camera. The
 * first component to wake in a scene has Init build that sphere; each component then adds its own
 * trigger, whose enter and exit events switch its appearance and its updates. While enabled,
 * LateUpdate passes the camera's closeness to CustomUpdate.
 */
#include "vehicle/area_behaviour.h"

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "vehicle/layers.h"

namespace vehicle {

namespace {

struct AreaState {
  engine::Ref<engine::Object> target;  // the main camera's object
  bool initFlag = false;
  bool listening = false;
  bool warnedNoCamera = false;
};

AreaState& S() { return engine::State<AreaState>(); }

}  // namespace

engine::Transform* AreaBehaviour::target() {
  engine::Object* o = S().target.get();
  return o ? &o->transform() : nullptr;
}

// The flag alone is not enough: the camera object may have been destroyed since, and then a new
// point is needed.
bool AreaBehaviour::initFlag() { return S().initFlag && S().target; }

void AreaBehaviour::Init() {
  AreaState& s = S();
  if (!s.listening) {
    s.listening = true;
    // Subscribed once per run; clearing the flag on a scene load makes the next Awake build a
    // point for the new camera.
    engine::SceneManager::sceneLoaded().Subscribe(
        [](engine::Scene, engine::LoadSceneMode) { S().initFlag = false; });
    // Only the camera point and the scenery spheres meet on this layer.
    for (int layer = 0; layer < 32; ++layer)
      if (layer != layers::Flare) engine::Physics::IgnoreLayerCollision(layers::Flare, layer, true);
  }
  // Without a camera the flag stays false, so each later Awake tries again, while the warning is
  // logged once.
  engine::Camera* cam = engine::Camera::main();
  if (!cam) {
    if (!s.warnedNoCamera) engine::Log::Warning("AreaBehaviour: no main camera; the scenery stays asleep");
    s.warnedNoCamera = true;
    return;
  }
  s.initFlag = true;
  s.target = &cam->gameObject();
  engine::Object* point = engine::Object::Create(kCamPointName);
  point->set_layer(layers::Flare);
  point->transform().SetParent(&cam->transform(), false);
  auto* sphere = point->AddComponent<engine::SphereCollider>();
  sphere->radius = kCamPointRadius;
  auto* body = point->AddComponent<engine::Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
}

void AreaBehaviour::Awake() {
  if (!initFlag()) Init();
  set_enabled(false);
  // This moves the whole object, so any other collider on it also stops meeting the other layers.
  gameObject().set_layer(layers::Flare);
  sphere_ = gameObject().AddComponent<engine::SphereCollider>();
  sphere_->isTrigger = true;
  sphere_->radius = workingDistance;
  enterId_ = sphere_->onTriggerEnter.Subscribe([this](engine::Collider& c) { CameraEntered(c); });
  exitId_ = sphere_->onTriggerExit.Subscribe([this](engine::Collider& c) { CameraLeft(c); });
}

void AreaBehaviour::SetWorkingDistance(float metres) {
  workingDistance = metres;
  if (engine::SphereCollider* s = sphere_.get()) s->radius = metres;
}

void AreaBehaviour::OnDestroy() {
  // The handlers capture this, so they must be removed if the sphere still exists.
  if (engine::SphereCollider* s = sphere_.get()) {
    s->onTriggerEnter.Unsubscribe(enterId_);
    s->onTriggerExit.Unsubscribe(exitId_);
  }
}

void AreaBehaviour::CameraEntered(engine::Collider& other) {
  // Other scenery spheres share the layer, so the name is what singles out the camera point.
  if (other.gameObject().name() != kCamPointName) return;
  ChangeAppearance(true);
  set_enabled(true);
}

void AreaBehaviour::CameraLeft(engine::Collider& other) {
  if (other.gameObject().name() != kCamPointName) return;
  ChangeAppearance(false);
  set_enabled(false);
}

void AreaBehaviour::Start() { CustomStart(); }

float AreaBehaviour::Progress() const {
  const engine::Transform* t = target();
  if (!t) return 0.0f;
  const float d = engine::Vec3::Distance(t->position(), transform().position());
  // The range runs backwards, from far to near: with a working distance of 10, a distance of 5.05
  // gives 0.5.
  return engine::Mathf::InverseLerp(workingDistance, kCamPointRadius, d);
}

void AreaBehaviour::LateUpdate() { CustomUpdate(Progress()); }

}  // namespace vehicle
