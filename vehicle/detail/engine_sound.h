#pragma once
// The engine noise of the car the local player drives: one recording whose play head moves back
// and forth around a point that rises with a sound-only throttle value, bending the pitch and
// the mixer's four exposed parameters as that value changes. Small routines drive the throttle
// value like a driver would: idle revs before the start, a blip on gas, a dip and surge on
// nitro, a cut on a crash, a pattern while drifting and braking, gear-change dips at speed.
#include <memory>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "vehicle/race_services.h"

namespace vehicle {

class Car;

class EngineSound : public engine::Component {
 public:
  engine::AudioSource* audioSource = nullptr;
  float rpm = 0.0f;
  float pitch = 1.0f;
  float volume = 1.0f;
  std::shared_ptr<engine::AudioMixer> mainMixer;
  CarSoundSettings settings;
  bool state = false;
  float t = 0.1f;
  float rpmLerp = 0.0f;
  float rmpSpring_EnigneCenterFreq = 0.0f, rmpSptingTemp_EnigneCenterFreq = 0.0f;
  float accereation = 0.0f;
  float pitchSign = 1.0f;
  Car* car = nullptr;
  float collidTime = 0.0f;
  float targetGas = 0.0f, gasSpeed = 0.0f;
  bool gasState = false;
  float autoChangeGearTime = 0.0f;

  // The parameter names the mixer must expose.
  static constexpr const char* kCenterFreq = "EnigneCenterFreq";
  static constexpr const char* kFrequencyGain = "EngineFrequencyGain";
  static constexpr const char* kOctave = "EngineOcrave";
  static constexpr const char* kVolume = "EngineVolume";

  void CanWork(bool on);
  void SetGas(float target, float speed) {
    targetGas = target;
    gasSpeed = speed;
  }

  engine::Routine AudioSim();
  engine::Routine IdleGas(int d);
  engine::Routine Accident(int d);
  engine::Routine Gas(int d);
  engine::Routine Nitro(int d);
  engine::Routine Drift(int d);
  engine::Routine Break(int d);
  engine::Routine Wait(float seconds);

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  const engine::MethodTable& methods() const override;
};

}  // namespace vehicle
