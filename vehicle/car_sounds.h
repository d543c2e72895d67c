#pragma once
// The effect sounds of the car the local player drives: a random gear-change clip on each gear
// change, crash clips on contacts, nitro start, end and pickup clips, a drift screech that swells
// while the car drifts and a wind loop that follows the speed. Silent until Init.
#include <memory>
#include <vector>

#include "engine/object.h"
#include "vehicle/race_services.h"

namespace engine {
struct Collision;
class Collider;
class AudioClip;
class AudioSource;
}  // namespace engine

namespace vehicle {

class Car;
struct CustomCollisionData;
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

  void Init();
  void TurnOf();
  void OnGrearUp(int gear);
  void OnGrearDown(int gear);
  void OnNitroStart(int level);
  void OnNitroEnd(float time);
  void OnDriftStart() { isDrift = true; }
  void OnDriftEnd(float) { isDrift = false; }
  void OnCollid(const CustomCollisionData& data);
  void CarCollidPhysics_onCollisionEnter(const engine::Collision& collision);
  void CarCollidPhysics_onTriggerEnter(engine::Collider& other);
  void ManageAirSpeed();

  void Start() override;
  void Update() override;

 private:
  void PlayFrom(const std::vector<std::shared_ptr<engine::AudioClip>>& pool, float lo, float hi);
  void Play(const std::shared_ptr<engine::AudioClip>& clip, float volume);
};

}  // namespace vehicle
