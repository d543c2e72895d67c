/*
 * Runs one car from wake-up to removal: it wires the parts, steps the simulation in a fixed order
 * and updates gears, lights and flicker each frame. Awake fills the light lists that InitLights
 * uses at the end of Start, and Start subscribes the car to its spheres, its rigid collider and
 * its own ground event. In FixedUpdate the input fields, filled by GetInput or by the setters,
 * feed nitro, motion, drift and springs, and the rigid collider follows last. The flag paused
 * stops both updates, while canMove blocks input polling, outside poses, driving totals and brake
 * lights.
 */
#include "vehicle/car.h"

#include "core/util_old.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "vehicle/car_collider_physics.h"
#include "vehicle/car_property.h"
#include "vehicle/car_sounds.h"
#include "vehicle/detail/engine_sound.h"
#include "vehicle/detail/nested_perfab.h"
#include "vehicle/detail/skidmark_maker.h"
#include "vehicle/input_manager.h"
#include "vehicle/sphere_collider.h"
#include "vehicle/wheel.h"

namespace vehicle {

using engine::Vector3;
namespace Mathf = engine::Mathf;

Car::CarStatus Car::CarStatus::Lerp(const CarStatus& a, const CarStatus& b, float t) {
  return {Mathf::Lerp(a.topSpeed, b.topSpeed, t), Mathf::Lerp(a.acceleration, b.acceleration, t),
          Mathf::Lerp(a.handeling, b.handeling, t), Mathf::Lerp(a.nitro, b.nitro, t)};
}

Car::CarStatus Car::CarStatus::LerpUnlcamped(const CarStatus& a, const CarStatus& b, float t) {
  return {Mathf::LerpUnclamped(a.topSpeed, b.topSpeed, t), Mathf::LerpUnclamped(a.acceleration, b.acceleration, t),
          Mathf::LerpUnclamped(a.handeling, b.handeling, t), Mathf::LerpUnclamped(a.nitro, b.nitro, t)};
}

void Car::Awake() {
  transform().SetParent(nullptr);
  lastPosition = transform().position();
  engineAudio = GetComponent<EngineSound>();
  RotationY = transform().eulerAngles().y;
  frontLights.clear();
  // A null entry keeps its slot, so indexes match frontLightsNested; SetLightsState skips nulls.
  for (NestedPerfab* n : frontLightsNested) frontLights.push_back(n ? n->GetNestedComponent<OptimizeFlare>() : nullptr);
  backLights.clear();
  for (NestedPerfab* n : backLightsNested) backLights.push_back(n ? n->GetNestedComponent<OptimizeFlare>() : nullptr);
  collidOtherCars = true;
}

void Car::Start() {
  if (carCollidPhysics) {
    carCollidPhysics->Init();
    // Init detaches this object from the car, so it would outlive the car without the reference
    // that OnDestroy uses.
    colliderObject_ = &carCollidPhysics->gameObject();
    carCollidPhysics->onCollisionEnter += [this](const engine::Collision& c) { CarCollidPhysics_onCollisionEnter(c); };
    carCollidPhysics->onTriggerEnter += [this](engine::Collider& other) { CarCollidPhysics_onTriggerEnter(other); };
  }
  if (frontCollider) {
    frontCollider->onCollisionStay += [this](CustomCollisionData d) { FrontCollisionEnter(d); };
    frontCollider->onTriggerStay += [this](CustomCollisionData d) { TriggerObjects(d); };
  }
  if (backCollider) backCollider->onCollisionStay += [this](CustomCollisionData d) { BackCollisionEnter(d); };
  onCollidGround += [this](float s) { OnCollidGround(s); };
  RecalculateCarScore();
  // The random offset of up to half a second keeps cars started together from checking in the same
  // step.
  nextNearCheckTime = engine::Time::fixedTime() + engine::Random::Range(0.0f, 0.5f);
  skipFrameBodyRotation = static_cast<uint8_t>(engine::Random::Range(0, 6));
  InitLights();
}

void Car::FixedUpdate() {
  if (paused) return;
  const float dt = engine::Time::fixedDeltaTime();
  SimulateNitro();
  // Only the player branch polls InputManager; an AI car runs on whatever the setters last stored.
  switch (ctrlType) {
    case CarCtrlType::player:
      GetInput();
      SimulateMove();
      SimulateDrift();
      break;
    case CarCtrlType::aiInput:
      SimulateMove();
      SimulateDrift();
      break;
    case CarCtrlType::craft:
      SimulateMoveInCraft();
      SimulateDriftInCraft();
      break;
    default: break;
  }
  SimulateSprings();
  // Removes a share of the bounce each step: at dt 0.02 the share is 0.2, so 2 m/s becomes 1.6.
  // The clamp stops a step longer than 0.1 s from overshooting zero and reversing the push.
  SecondaryVelocity += (Vector3(0.0f) - SecondaryVelocity) * Mathf::Clamp01(10.0f * dt);
  // Signed metres along the heading, negative when rolling back; needed before
  // CalculateDriveTimeDistance adds it.
  deltaForward = dt * engine::Vec3::Dot(transform().forward(), velocity);
  CalculateDriveTimeDistance();
  if (carCollidPhysics) carCollidPhysics->UpdateCollider(transform());
}

void Car::Update() {
  if (paused) return;
  SimulateGears();
  ManageLights();
  if (fade) {
    ProcessFade();
    return;
  }
  // True here means the flicker ended while the car was hidden, because ProcessFade flips the flag
  // after applying it. The body and wheels are shown once more.
  if (nextFrameFade) {
    nextFrameFade = false;
    if (body) body->gameObject().SetActive(true);
    for (wheel* w : {_wheelFL, _wheelFR, _wheelBL, _wheelBR})
      if (w) w->SetFade(true);
  }
}

void Car::OnDestroy() {
  if (engine::Object* o = colliderObject_.get()) engine::Object::Destroy(o);
}

void Car::Pause() {
  paused = true;
  if (engineAudio) engineAudio->CanWork(false);
}

void Car::UnPause() {
  paused = false;
  if (engineAudio) engineAudio->CanWork(true);
}

void Car::GetInput() {
  if (!canMove) return;
  const InputManager* in = InputManager::p();
  // Without a manager the previous inputs stay in force.
  if (!in) return;
  InputMove = in->inputMove;
  InputSteer = in->inputSteer;
  InputBrake = in->inputBrake;
  InputNitro = in->inputNitro;
}

Vector3 Car::GetPosition() const { return transform().position(); }

// Takes x and z from p but keeps the car's own height. Speed is derived from the move, so this
// expects one call per physics step: 0.6 m at dt 0.02 gives 30 m/s.
void Car::SetPosition(const Vector3& p) {
  if (!canMove) return;
  const Vector3 current = transform().position();
  const Vector3 next(p.x + SecondaryPosEffect.x, current.y + SecondaryPosEffect.y, p.z + SecondaryPosEffect.z);
  speed = engine::Vec3::Distance(current, next) / engine::Time::fixedDeltaTime();
  transform().set_position(next);
}

float Car::GetRotation() const { return transform().localEulerAngles().y; }

void Car::SetRotation(float yaw) {
  if (!canMove) return;
  // RotationY is stored with the transform so that later steps continue from this heading.
  RotationY = yaw;
  transform().set_localEulerAngles({0.0f, yaw, 0.0f});
  if (wheelBodyRot) lastBodyRotation = wheelBodyRot->rotation();
}

void Car::SetSpeedToZero() {
  speed = 0.0f;
  nitroSpeed = 0.0f;
  fade = false;
  if (body) {
    body->gameObject().SetActive(true);
    body->set_localEulerAngles(Vector3(0.0f));
  }
  for (wheel* w : {_wheelFL, _wheelFR, _wheelBL, _wheelBR})
    if (w) w->SetFade(true);
  if (driftPivot) {
    // Only the roll is cleared; the pivot's other two angles stay.
    const Vector3 e = driftPivot->localEulerAngles();
    driftPivot->set_localEulerAngles({e.x, e.y, 0.0f});
  }
  for (SkidmarkMaker* s : skidmarks)
    if (s) s->SetDrawing(false);
}

void Car::TurnOffAllSounds() {
  // Fetched again so that the call also works before Awake has run.
  engineAudio = GetComponent<EngineSound>();
  if (engineAudio) engineAudio->set_enabled(false);
  if (auto* src = GetComponent<engine::AudioSource>()) src->set_enabled(false);
  if (auto* sounds = GetComponent<CarSounds>()) sounds->set_enabled(false);
  if (engine::Transform* s = transform().Find("Sound")) s->gameObject().SetActive(false);
}

void Car::SetEngineWorking(bool b) {
  if (engineAudio) engineAudio->CanWork(b);
  if (auto* sounds = GetComponent<CarSounds>()) sounds->TurnOf();
}

// Hands over the totals and clears them, so a second call adds only what was driven since.
void Car::UpdateDriveTimeDistance() {
  if (auto* property = GetComponent<CarProperty>()) {
    property->AddDriveDistance(driveDistance);
    property->AddDriveTime(driveTime);
  }
  driveDistance = 0.0f;
  driveTime = 0.0f;
}

void Car::CalculateDriveTimeDistance() {
  if (!canMove) return;
  driveTime += engine::Time::fixedDeltaTime();
  // Rolling backwards lowers the distance.
  driveDistance += deltaForward;
}

void Car::SetLightsState(const std::vector<OptimizeFlare*>& lights, OptimizeFlare::State state) {
  for (OptimizeFlare* f : lights)
    if (f) f->SetState(state);
}

void Car::InitLights() {
  if (lightsInited) return;
  lightsInited = true;
  // The state starts as Off, so the first call does push Low to the flares.
  if (backLightsState != OptimizeFlare::State::Low) {
    SetLightsState(backLights, OptimizeFlare::State::Low);
    backLightsState = OptimizeFlare::State::Low;
  }
}

void Car::ManageLights() {
  if (!canMove) return;
  const auto wanted = InputBrake > 0.0f ? OptimizeFlare::State::High : OptimizeFlare::State::Low;
  // Flares are touched only when braking starts or ends, not every frame.
  if (wanted == backLightsState) return;
  SetLightsState(backLights, wanted);
  backLightsState = wanted;
}

void Car::ProcessFade() {
  fadeTime += Velmo::Core::Util_old::deltaTime();
  // At 20 toggles per second the wait is 0.05 s. The timer restarts from zero, so it rounds up to
  // whole frames: at 30 frames per second a toggle comes every second frame, about 0.067 s.
  if (fadeTime < 1.0f / flakePerSecond) return;
  fadeTime = 0.0f;
  if (body) body->gameObject().SetActive(nextFrameFade);
  for (wheel* w : {_wheelFL, _wheelFR, _wheelBL, _wheelBR})
    if (w) w->SetFade(nextFrameFade);
  nextFrameFade = !nextFrameFade;
}

// Throttle is always full and tilt steers. On a screen 800 wide, a touch at x 300 brakes and one
// at x 500 fires nitro.
void Car::GetInputMobile() {
  InputMove = 1.0f;
  InputSteer = engine::Input::acceleration().x;
  // The primary pointer is the one touch the headless input knows.
  if (!engine::Input::GetMouseButton(0)) {
    InputBrake = 0.0f;
    InputNitro = false;
    return;
  }
  const bool left = engine::Input::mousePosition().x < engine::Screen::width() * 0.5f;
  InputBrake = left ? 1.0f : 0.0f;
  if (!left) InputNitro = true;
}

}  // namespace vehicle
