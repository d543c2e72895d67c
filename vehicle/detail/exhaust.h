#pragma once
// An exhaust of a car: nitro flames of the current chain level and a burst at each new burn.
// It registers itself with the car on its root object while enabled.
#include <vector>

#include "engine/object.h"
#include "engine/particles.h"
#include "vehicle/optimize_flare.h"

namespace vehicle {

class Car;

class Exhaust : public engine::Component {
 public:
  bool nitroEnabled = false;
  std::vector<engine::ParticleSystem*> nitroParticles, nitroParticles1, nitroParticles2, gearParticles;
  std::vector<OptimizeFlare*> nitroFlares, nitroFlares1;
  int nitroLevel = 0;
  bool emit0 = true, emit1 = true, emit2 = true;

  void SetNitro(bool enable, int burninLevel);
  void PlayGearNitro();
  void SetNitroParticlesEmmit(bool enable);
  void SetNitroParticles1Emmit(bool enable);
  void SetNitroParticles2Emmit(bool enable);

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  engine::Ref<Car> car_;
};

}  // namespace vehicle
