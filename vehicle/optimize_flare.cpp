/*
 * Fades a flare's sprites by camera distance, relative heading and a power value that glides
 * toward the level SetState chose. A static flare sleeps until its trigger sphere meets the camera
 * point, while a dynamic one shows its parts at once. LateUpdate moves the power every frame but
 * recomputes the sprite alphas only on every fourth call, through Refresh.
 */
#include "vehicle/optimize_flare.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "vehicle/area_behaviour.h"
#include "vehicle/layers.h"

namespace vehicle {

namespace {

// The flares' own draws, so that a flare made during a race never moves the race's generator.
struct FlareDraws {
  engine::RandomGenerator random{static_cast<int32_t>(0xF1A2E)};
};

float Heading(const engine::Transform& t) {
  const engine::Vector3 f = t.forward();
  return std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
}

}  // namespace

// Sets only the goal; LateUpdate moves the power there. A repeated state still raises
// stateChanges.
void OptimizeFlare::SetState(State s) {
  switch (s) {
    case State::Off: targetBrightness = 0.0f; break;
    case State::Low: targetBrightness = 0.3f; break;
    case State::High: targetBrightness = 1.0f; break;
    default: return;
  }
  state = s;
  ++stateChanges;
}

void OptimizeFlare::Awake() {
  auto& draws = engine::State<FlareDraws>().random;
  rotSeed = static_cast<float>(draws.Range(3, 10));
  // A random starting count spreads the flares' refreshes over different frames.
  optmz = draws.Range(0, 4);
  e_pointSprite = static_cast<bool>(pointSprite);
  e_haloSprite = static_cast<bool>(haloSprite);
  e_flareSprite = static_cast<bool>(flareSprite);
  e_opticaFlare = static_cast<bool>(opticaFlare);
  // Only a sleeping flare needs the camera point; a car's flare just looks at the camera.
  if (!isDinamic && !AreaBehaviour::initFlag()) AreaBehaviour::Init();
  if (engine::Transform* child = transform().Find("r")) r_ = &child->gameObject();
  awake_ = true;
  if (!isDinamic) {
    set_enabled(false);
    Refresh(0);
    gameObject().set_layer(layers::Flare);
    sphere_ = gameObject().AddComponent<engine::SphereCollider>();
    sphere_->isTrigger = true;
    sphere_->radius = showDistance;
    enterId_ = sphere_->onTriggerEnter.Subscribe([this](engine::Collider& c) {
      // Other colliders also pass through the sphere, so only the camera point's name wakes the
      // flare.
      if (c.gameObject().name() != AreaBehaviour::kCamPointName) return;
      set_enabled(true);
      a = true;
      Refresh(1);
      Refresh(2);
    });
    exitId_ = sphere_->onTriggerExit.Subscribe([this](engine::Collider& c) {
      if (c.gameObject().name() != AreaBehaviour::kCamPointName) return;
      set_enabled(false);
      a = false;
      Refresh(0);
    });
  } else {
    Refresh(1);
  }
}

void OptimizeFlare::OnDestroy() {
  // A dynamic flare never made a sphere, and a static one's may already be gone.
  if (engine::SphereCollider* s = sphere_.get()) {
    s->onTriggerEnter.Unsubscribe(enterId_);
    s->onTriggerExit.Unsubscribe(exitId_);
  }
}

void OptimizeFlare::OnEnable() {
  // An enable that comes before Awake has looked up the child "r" is ignored.
  if (awake_) Refresh(2);
}

void OptimizeFlare::LateUpdate() {
  // At 3 per second, going from 0 to full power takes a third of a second.
  power = engine::Mathf::MoveTowards(power, targetBrightness, 3.0f * engine::Time::deltaTime());
  // From 0, three calls count up to 3 and the fourth refreshes and starts over.
  if (optmz > 2) {
    optmz = 0;
    Refresh(2);
  } else {
    ++optmz;
  }
}

void OptimizeFlare::Refresh(int mode) {
  engine::SpriteRenderer* parts[] = {pointSprite.get(), haloSprite.get(), flareSprite.get(), opticaFlare.get()};
  if (mode == 0 || mode == 1) {
    for (engine::SpriteRenderer* p : parts)
      if (p) p->set_enabled(mode == 1);
    return;
  }
  if (mode != 2) return;
  const engine::Transform* cam = AreaBehaviour::target();
  if (!cam)
    if (const engine::Camera* main = engine::Camera::main()) cam = &main->transform();
  if (!cam) return;
  const float d = engine::Vec3::Distance(transform().position(), cam->position());
  const float camHeading = Heading(*cam);
  float relative = 0.0f;  // the camera's heading relative to the flare's parent
  if (engine::Object* r = r_.get()) {
    // Setting the world heading and reading back the local angle leaves the subtraction of the
    // parent's rotation to the transforms.
    r->transform().set_rotation(engine::Quat::Euler({0.0f, camHeading, 0.0f}));
    relative = r->transform().localEulerAngles().y;
  } else {
    // A camera at 10 degrees and a flare at 350 give -340, which wraps to 20.
    relative = engine::Mathf::Repeat(camHeading - transform().eulerAngles().y, 360.0f);
  }
  // The fade is 1 up to 81 m and 0 from 90 m; at 85.5 m it is 0.5.
  const float fade = engine::Mathf::InverseLerp(showDistance, kFullFrom, d);
  // A camera heading directly opposite to the flare's gives 180, so the curve is read at 0.
  const float brightness = useCurve ? xDirectionLimit.Evaluate(180.0f - relative) * power : power;
  for (engine::SpriteRenderer* p : parts)
    if (p) p->color.a = fade * brightness;
  if (haloRotate)
    if (engine::SpriteRenderer* halo = haloSprite.get())
      halo->transform().set_localEulerAngles({0.0f, 0.0f, 5.0f * camHeading + rotSeed});
}

}  // namespace vehicle
