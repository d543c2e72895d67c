/*
 * Keeps a chase camera behind a car, and gives a second camera a shake of its own. Update works
 * out shake, field of view and distance from the frame time, and FixedUpdate builds the pose from
 * them. Car events and Shake only set a strength and the rate at which Update lets it fade. SetCar
 * must come first, as both updates do nothing until it sets hasTarget. UICameraShake splits its
 * work the same way, around a rest pose taken in Start.
 */
#include "race/car_follow.h"

#include <cmath>

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/renderer.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "vehicle/car.h"
#include "vehicle/car_collider_physics.h"
#include "vehicle/sphere_collider.h"

namespace race {

using engine::Mathf::Clamp01;
using engine::Mathf::Lerp;

namespace {

// Degrees about the vertical axis: 0 along +z and 90 along +x, hence x before z in atan2.
float Heading(const engine::Transform& t) {
  const engine::Vector3 f = t.forward();
  return std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
}

// With a cosine and sine of one angle, c * s swings twice as fast and half as far, so the third
// axis does not simply follow the other two.
engine::Vector3 Wobble(float c, float s, float amount) { return engine::Vector3(c, s, c * s) * amount; }

engine::Color LerpColor(const engine::Color& a, const engine::Color& b, float t) {
  t = Clamp01(t);
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace

// --- CarFollow ---

void CarFollow::Start() {
  if (!cam) cam = GetComponent<engine::Camera>();
  settings = Zandrel::SettingsMenu::GetSettings();
  // SetCar may already have run before Start; hasTarget then keeps it from running again.
  if (vehicle::Car* car = currentCar.get(); car && !hasTarget) SetCar(car);
  if (engine::Material* m = BlurMaterial()) {
    m->SetColor("_Color", engine::Color::black());
    m->SetFloat("_offset", 0.0f);
  }
}

void CarFollow::OnDestroy() { Unsubscribe(); }

engine::Material* CarFollow::BlurMaterial() const {
  engine::Object* o = motionBlurObj.get();
  engine::Renderer* r = o ? o->GetComponent<engine::Renderer>() : nullptr;
  return r ? &r->material : nullptr;
}

// The ids belong to the car in currentCar, so this has to run before that reference changes.
void CarFollow::Unsubscribe() {
  vehicle::Car* car = currentCar.get();
  if (!car) return;
  if (car->frontCollider) car->frontCollider->onCollisionStay.Unsubscribe(frontId_);
  car->onNitroStart.Unsubscribe(nitroId_);
  car->onCollidGround.Unsubscribe(groundId_);
  if (car->carCollidPhysics) car->carCollidPhysics->onCollisionEnter.Unsubscribe(hitId_);
}

void CarFollow::SetCar(vehicle::Car* car) {
  if (!car) {
    engine::Log::Warning("CarFollow: no car to follow");
    return;
  }
  // Drops the old subscriptions while their ids are still held. Setting the same car twice
  // therefore does not double its events.
  Unsubscribe();
  currentCar = car;
  engine::Transform* t = car->transform().Find(kTargetPath);
  if (!t) {
    engine::Log::Warning("CarFollow: the car " + car->gameObject().name() + " has no " + kTargetPath +
                         "; the camera follows the car itself");
    t = &car->transform();
  }
  target = &t->gameObject();
  // Starts at the car's heading, so the camera does not swing round from an earlier angle.
  rotY = Heading(*t);
  if (car->frontCollider)
    frontId_ = car->frontCollider->onCollisionStay.Subscribe([this](vehicle::CustomCollisionData d) { OnFrontStay(d); });
  nitroId_ = car->onNitroStart.Subscribe([this](int level) { OnNitroStart(level); });
  groundId_ = car->onCollidGround.Subscribe([this](float s) { OnGround(s); });
  if (car->carCollidPhysics)
    hitId_ = car->carCollidPhysics->onCollisionEnter.Subscribe([this](const engine::Collision& c) { OnCollisionEnter(c); });
  hasTarget = true;
}

float CarFollow::CarKmh() const {
  const vehicle::Car* car = currentCar.get();
  return car ? car->GetSpeedKM() : 0.0f;
}

void CarFollow::FixedUpdate() {
  engine::Object* t = target.get();
  vehicle::Car* car = currentCar.get();
  if (!hasTarget || !t || !car) return;
  const float dt = engine::Time::fixedDeltaTime();
  // Headings wrap, so a plain Lerp would not do: from 179 to -179 the turn is 2 degrees, not 358.
  rotY = engine::Mathf::LerpAngle(rotY, Heading(t->transform()), speed * dt);
  const float k = car->IsDrifting() ? 1.5f : 1.0f;
  rotZ = engine::Mathf::LerpAngle(rotZ, -(car->GetInputSteer() * k), speed * dt);
  // At theta 0 the camera sits `distance` behind the target along -z. A held steer of 1 without
  // drift brings rotZ to -1 and moves the camera 15 degrees round the car.
  const float theta = (rotY + 15.0f * rotZ) * engine::Mathf::Deg2Rad;
  const engine::Vector3 aim = t->transform().position();
  engine::Transform& me = transform();
  me.set_position(aim + engine::Vector3(-std::sin(theta) * distance, deltaY, -std::cos(theta) * distance) + shakePos +
                  gShakePos);
  // Has to follow the move and precede the shake angles. It sets the rotation anew each step, so
  // the shake and tilt added below do not pile up. With rotZ at -1 they turn the view by 15
  // degrees and roll it by -30.
  me.LookAt(aim);
  const engine::Vector3 a = me.localEulerAngles();
  me.set_localEulerAngles({a.x + shakeRot.x + gShakeRot.x, a.y - 15.0f * rotZ + shakeRot.y + gShakeRot.y,
                           30.0f * rotZ + shakeRot.z + gShakeRot.z});
}

void CarFollow::Update() {
  vehicle::Car* car = currentCar.get();
  if (!hasTarget || !target || !car) return;
  const float dt = engine::Time::deltaTime();
  const float now = engine::Time::time();
  const float v = CarKmh();

  const bool drifting = car->IsDrifting();
  // Nothing up to 120 km/h, 0.5 at 160 and 1 from 200 on; a drift asks for 3 at any speed and is
  // approached faster.
  const float speedShake = drifting ? 3.0f : Clamp01((v - 120.0f) / 80.0f);
  globalShakeVal = Lerp(globalShakeVal, speedShake, (drifting ? 10.0f : 3.0f) * dt);
  // The wobble quickens with its strength: 15 radians a second at 0 and 30 at 3.
  const float f = (globalShakeVal / 3.0f + 1.0f) * 15.0f;
  gShakePos = Wobble(std::cos(now * f), std::sin(now * f), globalShakeVal * 0.0045f);
  gShakeRot = Wobble(std::cos(now * f), std::sin(now * f), globalShakeVal * 0.15f);

  shakeVal = std::max(0.0f, shakeVal - shakeValMinusStep * dt);
  shakePos = Wobble(std::cos(now * 25.0f), std::sin(now * 25.0f), shakeVal * 0.015f);
  shakeRot = Wobble(std::cos(now * 25.0f), std::sin(now * 25.0f), shakeVal * 0.5f);

  // 0 at minSpeed and 1 at maxSpeed; the two must differ, or this divides by zero.
  const float u = (v - minSpeed) / (maxSpeed - minSpeed);
  targetFov = Lerp(minFov, maxFov, u) + nitroFov;
  if (engine::Camera* c = cam.get()) c->fieldOfView = Lerp(c->fieldOfView, targetFov, 4.0f * dt);
  targetDistance = Lerp(minDis, maxDis, u);
  // During nitro the camera falls back to half a unit beyond maxDis, at half the usual easing
  // rate.
  distance = car->IsNitroEnabled() ? Lerp(distance, maxDis + 0.5f, dt) : Lerp(distance, targetDistance, 2.0f * dt);
  nitroFov = std::max(0.0f, nitroFov - 5.0f * dt);
  MotionBlur(v);
}

// Relies on Update having checked that currentCar is there. Switching the setting off hides the
// blur object at the next call.
void CarFollow::MotionBlur(float kmh) {
  engine::Object* blur = motionBlurObj.get();
  if (!blur) return;
  if (!settings || !settings->motionBlurStatus) {
    blur->SetActive(false);
    return;
  }
  blur->SetActive(true);
  engine::Material* m = BlurMaterial();
  vehicle::Car* car = currentCar.get();
  // A disabled car ends the chase: the blur is cleared, and with hasTarget false both updates
  // stand still until the next SetCar.
  if (!car->enabled()) {
    hasTarget = false;
    if (m) {
      m->SetColor("_Color", engine::Color::black());
      m->SetFloat("_offset", 0.0f);
    }
    return;
  }
  const float dt = engine::Time::deltaTime();
  if (car->IsNitroEnabled()) {
    const int level = car->GetCarNitro().burninLevel;
    if (level == 0) addingColor = LerpColor(addingColor, nitroImageEffectColor, 4.0f * dt);
    if (level == 1) addingColor = LerpColor(addingColor, nitroImageEffectColor1, 4.0f * dt);
    offset = 0.1f;
  } else {
    // Grows with speed: 50 km/h gives 0.06. The colour fades back to black here after a nitro.
    offset = Lerp(0.0f, 0.12f, kmh / 100.0f);
    addingColor = LerpColor(addingColor, engine::Color::black(), dt);
  }
  if (m) {
    m->SetColor("_Color", addingColor);
    m->SetFloat("_offset", offset);
  }
}

// Snaps the heading without easing. A distance of 0 means keep the present one.
void CarFollow::ResetCameraToCar(float d) {
  engine::Object* t = target.get();
  if (!t) return;
  rotY = Heading(t->transform());
  if (d != 0.0f) distance = d;
}

void CarFollow::Shake(float amplitude, float time) {
  shakeVal = amplitude;
  shakeTime = time;
  // The fade is linear: amplitude 3 over 1.5 seconds loses 2 a second. Without a positive time the
  // shake fades over one second.
  shakeValMinusStep = time > 0.0f ? amplitude / time : amplitude;
}

void CarFollow::OnCollisionEnter(const engine::Collision&) {
  // 90 km/h gives 1.1. The step below is scaled to match, so a hit shakes for 0.7 seconds whatever
  // its strength.
  shakeVal = Lerp(0.0f, 2.2f, CarKmh() / 180.0f);
  shakeTime = 0.7f;
  shakeValMinusStep = shakeVal / 0.7f;
}

void CarFollow::OnFrontStay(const vehicle::CustomCollisionData& data) {
  const vehicle::Car* car = currentCar.get();
  const bool edge = data.collisionType == vehicle::collision_type::toLine;
  // Touching another sphere counts only if its physics is not dynamic or the followed car has
  // collidOtherCars set.
  const bool sphere = data.collisionType == vehicle::collision_type::toSphere &&
                      ((data.otherPhysics && !data.otherPhysics->isDynanic) || (car && car->collidOtherCars));
  if (!edge && !sphere) return;
  // A force that is not finite would spoil shakeVal for good, so it becomes the minimum of 0.5.
  // Each event restarts the shake, which thus ends 0.7 seconds after the last contact.
  shakeVal = std::isfinite(data.force) ? engine::Mathf::Clamp(data.force, 0.5f, 4.0f) : 0.5f;
  shakeTime = 0.7f;
  shakeValMinusStep = shakeVal / 0.7f;
}

void CarFollow::OnNitroStart(int level) {
  shakeTime = 1.0f;
  shakeVal = static_cast<float>(level + 1);
  shakeValMinusStep = static_cast<float>(level + 1);
  // Level 1 widens the view by 15 degrees, which Update takes back at 5 a second, so it is gone
  // after 3 seconds.
  nitroFov = 5.0f * static_cast<float>(level) + 10.0f;
}

void CarFollow::OnGround(float s) {
  // Written as a negated test so that a NaN returns too. Below -4 the shake grows: -9.5 lies
  // halfway to -15 and gives 3.15.
  if (!(s < -4.0f)) return;
  shakeVal = Lerp(2.5f, 3.8f, engine::Mathf::InverseLerp(-4.0f, -15.0f, s));
  shakeTime = 1.0f;
  shakeValMinusStep = shakeVal;
}

// --- UICameraShake ---

namespace {
struct UiShakeState {
  engine::Ref<UICameraShake> current;
};
}  // namespace

UICameraShake* UICameraShake::p() { return engine::State<UiShakeState>().current.get(); }

void UICameraShake::Awake() { engine::State<UiShakeState>().current = this; }

void UICameraShake::OnDestroy() {
  auto& s = engine::State<UiShakeState>();
  // A newer instance may have taken the place in its Awake; it must not be cleared by the old
  // one's end.
  if (s.current == this) s.current = nullptr;
}

void UICameraShake::Start() {
  if (!cam) cam = GetComponent<engine::Camera>();
  // The rest pose that FixedUpdate adds the shake to. Adding to the current pose instead would
  // make the camera wander.
  firstPos = transform().localPosition();
  if (engine::Camera* c = cam.get()) firstFov = c->orthographicSize;
}

void UICameraShake::Update() {
  shakeVal = std::max(0.0f, shakeVal - shakeValMinusStep * engine::Time::deltaTime());
  const float now = engine::Time::time();
  const float c = std::cos(now * 25.0f), s = std::sin(now * 25.0f);
  shakePos = engine::Vector3(c, s, c * s) * (shakeVal * 0.015f);
  shakeRot = engine::Vector3(0.0f, 0.0f, c * s * shakeVal * 0.5f);
  // Never positive, so the orthographic size only shrinks from firstFov and the view does not show
  // more than at rest.
  shakeFov = -std::fabs(c * s * shakeVal * 0.1f);
}

void UICameraShake::FixedUpdate() {
  transform().set_localEulerAngles(shakeRot);
  transform().set_localPosition(firstPos + shakePos);
  if (engine::Camera* c = cam.get()) c->orthographicSize = firstFov + shakeFov;
}

void UICameraShake::Shake(float amplitude, float time) {
  shakeVal = amplitude;
  shakeTime = time;
  shakeValMinusStep = time > 0.0f ? amplitude / time : amplitude;
}

}  // namespace race
