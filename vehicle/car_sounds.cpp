/*
 * Turns the car's events into one-shot clips and adjusts two continuous sources, for drift and for
 * wind. Init finds the car, subscribes to its events and takes the sound settings; the handlers
 * then play clips and set the drift and nitro flags. Update reads those flags to blend volume and
 * pitch each frame. Until Init has run, working stays off and Update does nothing.
 */
#include "vehicle/car_sounds.h"

#include <cmath>

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/time.h"
#include "vehicle/car.h"
#include "vehicle/car_collider_physics.h"
#include "vehicle/sphere_collider.h"

namespace vehicle {

namespace Mathf = engine::Mathf;

// If Init came first, the two sources must keep playing, so they are silenced only while the
// component is not in use.
void CarSounds::Start() {
  if (working) return;
  if (driftAudioSource) driftAudioSource->Stop();
  if (airAudioSource) airAudioSource->Stop();
}

void CarSounds::Init() {
  working = true;
  car = GetComponent<Car>();
  if (driftAudioSource) driftAudioSource->Play();
  if (airAudioSource) airAudioSource->Play();
  if (car) {
    // The handlers capture this object and are not removed here, so it has to outlive the events.
    // A second Init would subscribe them again and double each sound.
    car->onGearUp += [this](int g) { OnGrearUp(g); };
    car->onGearDown += [this](int g) { OnGrearDown(g); };
    car->onNitroStart += [this](int level) { OnNitroStart(level); };
    car->onNitroEnd += [this](float t) { OnNitroEnd(t); };
    car->onDriftStart += [this] { OnDriftStart(); };
    car->onDriftEnd += [this](float d) { OnDriftEnd(d); };
    if (car->frontCollider) car->frontCollider->onCollisionStay += [this](CustomCollisionData d) { OnCollid(d); };
    if (car->carCollidPhysics) {
      car->carCollidPhysics->onCollisionEnter +=
          [this](const engine::Collision& c) { CarCollidPhysics_onCollisionEnter(c); };
      car->carCollidPhysics->onTriggerEnter += [this](engine::Collider& o) { CarCollidPhysics_onTriggerEnter(o); };
    }
  }
  // The settings are copied once, so a later change does not reach this car until Init runs again;
  // without stored settings the defaults apply.
  settings = RaceServices::GetSettings().value_or(CarSoundSettings{});
}

void CarSounds::TurnOf() {
  working = false;
  for (engine::AudioSource* s : {driftAudioSource, airAudioSource, audioSource})
    if (s) s->set_enabled(false);
}

// A missing source or clip just means silence, so callers pass optional clips unchecked.
void CarSounds::Play(const std::shared_ptr<engine::AudioClip>& clip, float volume) {
  if (audioSource && clip) audioSource->PlayOneShot(clip, volume);
}

void CarSounds::PlayFrom(const std::vector<std::shared_ptr<engine::AudioClip>>& pool, float lo, float hi) {
  // An index can be drawn only from a pool with at least one clip.
  if (pool.empty()) return;
  const auto& clip = pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
  Play(clip, engine::Random::Range(lo, hi));
}

void CarSounds::OnGrearUp(int) {
  if (working && settings.fxSoundStatus) PlayFrom(gearUp, 0.2f, 0.6f);
}

void CarSounds::OnGrearDown(int) {
  if (working && settings.fxSoundStatus) PlayFrom(gearDown, 0.2f, 0.6f);
}

void CarSounds::CarCollidPhysics_onCollisionEnter(const engine::Collision&) {
  if (working && settings.fxSoundStatus) PlayFrom(crash, 0.5f, 0.8f);
}

void CarSounds::CarCollidPhysics_onTriggerEnter(engine::Collider& other) {
  if (working && settings.fxSoundStatus && other.gameObject().CompareTag("NitroPickUp"))
    Play(addNitroSound, engine::Random::Range(0.5f, 0.7f));
}

void CarSounds::OnNitroStart(int) {
  if (!working || !settings.fxSoundStatus) return;
  Play(nitroSound, 0.8f);
  isNitro = true;
}

void CarSounds::OnNitroEnd(float) {
  if (!settings.fxSoundStatus) return;
  isNitro = false;
  // Stop cuts off what is left of the nitro clip, along with other one-shots on this source. It
  // has to precede the end clip, which would otherwise be cut too.
  if (audioSource) audioSource->Stop();
  Play(nitroEnd, 0.8f);
}

void CarSounds::OnCollid(const CustomCollisionData& data) {
  if (!settings.fxSoundStatus) return;
  // Touching another moving car makes no crash sound while collisions between cars are turned off
  // for this one.
  if (data.collisionType == collision_type::toSphere && data.otherPhysics && data.otherPhysics->isDynanic && car &&
      !car->collidOtherCars)
    return;
  PlayFrom(crash, 0.9f, 1.0f);
}

void CarSounds::Update() {
  if (!working || !settings.fxSoundStatus) return;
  const float dt = engine::Time::deltaTime();
  if (driftAudioSource) {
    engine::AudioSource& s = *driftAudioSource;
    if (isDrift) {
      s.volume = Mathf::Lerp(s.volume, 0.45f + 0.4f * std::sin(3.0f * dt), 5.0f * dt);
      s.pitch = Mathf::Lerp(s.pitch, 1.0f + 0.2f * std::sin(0.3f * dt), 2.0f * dt);
    } else {
      // The drift source is faded rather than stopped, so the next drift can swell from a sound
      // that is already playing.
      s.volume = Mathf::Lerp(s.volume, 0.0f, 5.0f * dt);
      s.pitch = Mathf::Lerp(s.pitch, 0.7f, dt);
    }
  }
  ManageAirSpeed();
}

void CarSounds::ManageAirSpeed() {
  if (!airAudioSource || !car) return;
  const float dt = engine::Time::deltaTime();
  // The wind follows the whole speed including nitro: halfway between minAirSpeed and maxAirSpeed
  // it aims halfway between the two volumes.
  const float target = Mathf::Lerp(minAirVolume, maxAirVolume,
                                   (car->speed + car->nitroSpeed - minAirSpeed) / (maxAirSpeed - minAirSpeed));
  engine::AudioSource& s = *airAudioSource;
  // During nitro the wind aims 0.1 louder and gets there three times as fast.
  s.volume = isNitro ? Mathf::Lerp(s.volume, target + 0.1f, 6.0f * dt) : Mathf::Lerp(s.volume, target, 2.0f * dt);
}

}  // namespace vehicle
