/*
 * Turns a made-up throttle into engine noise in stages. AudioSim and the routines it awaits only
 * choose a target and a speed through SetGas; FixedUpdate moves rpm towards that target and
 * derives the smoothed values from it. Update then maps those values to the mixer's parameters,
 * and LateUpdate steers the play head and pitch of the recording. Nothing sounds until
 * CanWork(true), which enables the component and starts the routine; collisions reach the routines
 * through collidTime.
 */
#include "vehicle/detail/engine_sound.h"

#include <cmath>
#include <string>

#include "core/util_old.h"
#include "engine/random.h"
#include "engine/time.h"
#include "vehicle/car.h"
#include "vehicle/sphere_collider.h"

namespace vehicle {

namespace Mathf = engine::Mathf;
using Velmo::Core::Util_old;

namespace {

float Now() { return engine::Time::fixedTime(); }

// The mixer's parameter names, made once rather than on every call.
struct MixerNames {
  std::string centerFreq = EngineSound::kCenterFreq, frequencyGain = EngineSound::kFrequencyGain,
              octave = EngineSound::kOctave, volume = EngineSound::kVolume;
};
const MixerNames& Names() {
  static const MixerNames names;
  return names;
}

}  // namespace

void EngineSound::Awake() {
  audioSource = GetComponent<engine::AudioSource>();
  settings = RaceServices::GetSettings().value_or(CarSoundSettings{});
  car = GetComponent<Car>();
  // Stamped with fixed time at every step of contact, so Accident and Drift can compare it with
  // Now() to tell how fresh the last contact is.
  if (car && car->frontCollider)
    car->frontCollider->onCollisionStay += [this](CustomCollisionData) { collidTime = Now(); };
  if (audioSource) audioSource->set_enabled(false);
  set_enabled(false);
}

const engine::MethodTable& EngineSound::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("AudioSim", &EngineSound::AudioSim);
  return table;
}

void EngineSound::CanWork(bool on) {
  if (on == state) return;
  state = on;
  // Stopped before a possible start, so that two simulations never set the throttle against each
  // other.
  StopRoutine("AudioSim");
  if (on && settings.carSoundStatus) {
    if (audioSource) {
      audioSource->set_enabled(true);
      audioSource->mute = false;
    }
    StartRoutine("AudioSim");
  } else {
    if (audioSource) {
      audioSource->set_enabled(false);
      audioSource->mute = true;
    }
    if (mainMixer) mainMixer->SetFloat(kVolume, 0.0f);
  }
  set_enabled(state);
}

void EngineSound::FixedUpdate() {
  if (!settings.carSoundStatus || !state) return;
  const float dt = engine::Time::fixedDeltaTime();
  // rpmLerp trails rpm: with a 0.02 s step it closes 4% of the gap each time. The difference
  // between the two is what shows below as a rise or fall of the revs.
  rpmLerp = Mathf::Lerp(rpmLerp, rpm, 2.0f * dt);
  rmpSpring_EnigneCenterFreq =
      Util_old::Spring(rmpSpring_EnigneCenterFreq, rpm, rmpSptingTemp_EnigneCenterFreq, 6.0f, 32.0f);
  const float rise = rpm - rpmLerp;
  // Attack is four times as quick as release: at a 0.02 s step, 40% of the gap when revs climb and
  // 10% when they drop.
  accereation = Mathf::Lerp(accereation, rise, rise > 0.0f ? dt * 20.0f : dt * 5.0f);
  // Moved last, so the values above are built on the rpm of the previous step. At gasSpeed 50 and
  // a 0.02 s step the factor reaches 1 and rpm lands on the target at once; at 6 it covers 12% of
  // the way.
  rpm = Mathf::Lerp(rpm, targetGas, gasSpeed * dt);
}

void EngineSound::Update() {
  if (!settings.carSoundStatus || !state || !mainMixer) return;
  const float a = accereation;
  const MixerNames& names = Names();
  // The spring's overshoot and the acceleration are added before mapping: a sum of 0.3 lies
  // halfway between -0.4 and 1 and gives 1000.
  mainMixer->SetFloat(
      names.centerFreq,
      Mathf::LerpUnclamped(500.0f, 1500.0f, Mathf::InverseLerp(-0.4f, 1.0f, rmpSpring_EnigneCenterFreq + a)));
  mainMixer->SetFloat(names.frequencyGain, Mathf::Lerp(0.5f, 4.35f, Mathf::InverseLerp(-0.2f, 1.3f, a)) +
                                          (car && car->IsNitroEnabled() ? 0.4f : 0.0f));
  mainMixer->SetFloat(names.octave, Mathf::Lerp(2.0f, 6.0f, Mathf::InverseLerp(-0.3f, 1.0f, a)));
  // Steady revs (a = 0) map to 0, the same value CanWork writes when it turns the sound off.
  mainMixer->SetFloat(names.volume, Mathf::Lerp(-1.0f, 1.0f, Mathf::InverseLerp(-1.0f, 1.0f, a)) * volume);
}

void EngineSound::LateUpdate() {
  if (!settings.carSoundStatus || !audioSource || !audioSource->clip) return;
  const float len = audioSource->clip->length();
  if (!(len > 0.0f)) return;
  // The point the play head hovers around: 15% into the clip at rest, 85% at full revs. A 10 s
  // clip with rpmLerp at 0.5 hovers around 5 s.
  const float target = Mathf::Lerp(0.15f, 0.85f, rpmLerp) * len;
  const float pos = audioSource->time();
  // Past the target by more than t the clip turns round and plays backwards; the mirrored test
  // below turns it forwards again. Drawing t anew at each turn keeps the back-and-forth from
  // settling into an audible fixed loop.
  if (pitchSign > 0.0f && pos - t > target) {
    t = engine::Random::Range(0.01f, 0.08f);
    pitchSign = -std::fabs(pitchSign);
  }
  if (pitchSign < 0.0f && pos < target - t) {
    t = engine::Random::Range(0.01f, 0.08f);
    pitchSign = std::fabs(pitchSign);
  }
  // A stopped source is restarted near the end that suits the revs, heading inwards: from 0.2 s
  // before the end backwards when high, from 2% in forwards when low.
  if (!audioSource->isPlaying()) {
    if (rpm > 0.5f) {
      audioSource->set_time(len - 0.2f);
      pitchSign = -1.0f;
    } else {
      audioSource->set_time(0.02f * len);
      pitchSign = 1.0f;
    }
    audioSource->Play();
  }
  // With the play head exactly at rpm and no acceleration the factors are 1.0 and 1.13; timeScale
  // makes the noise slow down with the game.
  audioSource->pitch = pitchSign * Mathf::LerpUnclamped(0.9f, 1.1f, Mathf::InverseLerp(-1.0f, 1.0f, pos / len - rpm)) *
                       Mathf::LerpUnclamped(0.96f, 1.3f, accereation + 0.5f) * pitch * engine::Time::timeScale();
  audioSource->volume = volume;
}

// Counts whole physics steps: 0.05 s at a 0.02 s step takes three. Zero or less returns without
// waiting.
engine::Routine EngineSound::Wait(float seconds) {
  float left = seconds;
  while (left > 0.0f) {
    left -= engine::Time::fixedDeltaTime();
    co_await engine::NextPhysicsStep();
  }
}

// Ends for good once the car is not under player control; only CanWork(false) followed by
// CanWork(true) starts it again. Every pass awaits a physics step, so the loop cannot spin. The 2
// handed to each routine is a nesting budget: Break(2) awaits Drift(1), whose Nitro(0) returns at
// once, which bounds the calls between them.
engine::Routine EngineSound::AudioSim() {
  for (;;) {
    if (!car || car->ctrlType != Car::CarCtrlType::player) co_return;
    if (!car->canMove) {
      co_await IdleGas(2);
      co_await engine::NextPhysicsStep();
      continue;
    }
    co_await Nitro(2);
    co_await Accident(2);
    co_await Drift(2);
    // Braking skips Gas, so gasState stays false after Break and the first pass off the brake
    // plays the opening blip.
    if (car->InputBrake > 0.5f) {
      co_await Break(2);
      co_await engine::NextPhysicsStep();
      continue;
    }
    co_await Gas(2);
    if (car->GetSpeedKM() > 120.0f && Now() > autoChangeGearTime) {
      autoChangeGearTime = Now() + engine::Random::Range(0.6f, 2.0f);
      SetGas(0.0f, engine::Random::Range(1.0f, 2.0f));
      co_await Wait(engine::Random::Range(0.05f, 0.3f));
      SetGas(1.0f, engine::Random::Range(7.0f, 15.0f));
    }
    co_await engine::NextPhysicsStep();
  }
}

engine::Routine EngineSound::IdleGas(int d) {
  if (d <= 0) co_return;
  while (car && !car->canMove) {
    SetGas(0.6f * Mathf::Clamp01(6.0f * car->Rpm), 12.0f);
    co_await engine::NextPhysicsStep();
  }
}

engine::Routine EngineSound::Accident(int d) {
  if (d <= 0) co_return;
  if (Now() - collidTime < 0.2f) {
    SetGas(0.0f, 20.0f);
    co_await Wait(engine::Random::Range(0.4f, 0.7f));
    // Makes the next Gas call replay its opening blip instead of simply following the car.
    gasState = false;
  }
}

engine::Routine EngineSound::Gas(int d) {
  if (d <= 0 || !car) co_return;
  // Once the blip has played, the throttle just follows the car, full from a Rpm of 0.5 upwards.
  if (gasState) {
    SetGas(Mathf::Clamp01(2.0f * car->Rpm), 20.0f);
    co_return;
  }
  gasState = true;
  SetGas(1.0f, 6.0f);
  co_await Wait(engine::Random::Range(0.1f, 0.3f));
  SetGas(0.0f, 12.0f);
  co_await Wait(engine::Random::Range(0.1f, 0.3f));
  SetGas(Mathf::Clamp01(2.0f * car->Rpm), 20.0f);
}

engine::Routine EngineSound::Nitro(int d) {
  if (d <= 0 || !car) co_return;
  bool f = false;
  if (car->IsNitroEnabled()) {
    SetGas(0.0f, 20.0f);
    co_await Wait(engine::Random::Range(0.1f, 0.2f));
    SetGas(1.0f, 50.0f);
  }
  while (car->IsNitroEnabled()) {
    f = true;
    SetGas(1.0f, 50.0f);
    co_await engine::NextPhysicsStep();
  }
  // Only a burn still on after the opening dip gets the closing dip; a shorter one leaves the
  // throttle at 1.
  if (f) {
    SetGas(0.0f, 20.0f);
    co_await Wait(engine::Random::Range(0.2f, 0.3f));
    SetGas(1.0f, 6.0f);
  }
}

engine::Routine EngineSound::Drift(int d) {
  if (d <= 0 || !car) co_return;
  bool f = false;
  while (car->IsDrifting()) {
    f = true;
    SetGas(0.5f, 20.0f);
    co_await Wait(engine::Random::Range(0.05f, 0.1f));
    SetGas(1.0f, 20.0f);
    co_await Wait(engine::Random::Range(0.05f, 0.1f));
    co_await Nitro(d - 1);
    // A fresh contact hands over to the crash cut and skips the closing pattern below.
    if (Now() - collidTime < 0.2f) {
      co_await Accident(d - 1);
      co_return;
    }
  }
  if (f) {
    SetGas(0.5f, 20.0f);
    co_await Wait(engine::Random::Range(0.2f, 0.3f));
    SetGas(1.0f, 3.0f);
    co_await Wait(0.5f);
  }
}

engine::Routine EngineSound::Break(int d) {
  // gasState is cleared below and set again only by Gas, so the pattern plays once per press of
  // the brake, not on every pass while it is held.
  if (d <= 0 || !gasState) co_return;
  co_await Drift(d - 1);
  gasState = false;
  SetGas(0.0f, 12.0f);
  co_await Wait(0.2f);
  co_await Drift(d - 1);
  SetGas(0.5f, 6.0f);
  co_await Wait(0.4f);
  SetGas(0.0f, 2.0f);
}

}  // namespace vehicle
