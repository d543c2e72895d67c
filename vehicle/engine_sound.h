#pragma once
// The engine noise of the car the local player drives: one recording whose play head moves back
// and forth around a point that rises with a sound-only throttle value, bending the pitch and
// the mixer's exposed parameters as that value changes.
#include <memory>

#include "engine/audio.h"
#include "engine/object.h"
#include "vehicle/race_services.h"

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

  void CanWork(bool on);
  void SetGas(float target, float speed) {
    targetGas = target;
    gasSpeed = speed;
  }

  void Awake() override;
};
