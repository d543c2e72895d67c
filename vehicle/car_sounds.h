#pragma once
// The effect sounds of the car the local player drives: gear changes, crashes, nitro, the drift
// screech and the wind. Silent until Init.
#include <memory>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "vehicle/race_services.h"

class Car;

class CarSounds : public engine::Component {
 public:
  bool working = false;
  engine::AudioSource* audioSource = nullptr;
  engine::AudioSource* driftAudioSource = nullptr;
  engine::AudioSource* airAudioSource = nullptr;
  std::vector<std::shared_ptr<engine::AudioClip>> gearUp, gearDown, crash;
  std::shared_ptr<engine::AudioClip> addNitroSound, nitroSound, nitroEnd;
  float minAirSpeed = 3.0f, maxAirSpeed = 70.0f;
  float minAirVolume = 0.0f, maxAirVolume = 0.5f;
  CarSoundSettings settings;
  Car* car = nullptr;
  bool isNitro = false, isDrift = false;

  void TurnOf();
};
