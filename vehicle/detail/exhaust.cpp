/*
 * Shows the nitro state the car hands to SetNitro as flames, flares and bursts. Three groups of
 * effects each have a flag holding their last state, and Switch touches a group only when that
 * flag changes. The exhaust adds itself to the car on its root object when enabled and removes
 * itself when disabled.
 */
#include "vehicle/detail/exhaust.h"

#include "vehicle/car.h"

namespace vehicle {

namespace {

void Switch(bool enable, bool& flag, const std::vector<engine::ParticleSystem*>& systems,
            const std::vector<OptimizeFlare*>* flares) {
  if (enable == flag) return;
  for (auto* ps : systems)
    if (ps) ps->emission.enabled = enable;
  if (flares)
    for (auto* f : *flares)
      if (f) f->SetState(enable ? OptimizeFlare::State::High : OptimizeFlare::State::Off);
  flag = enable;
}

}  // namespace

void Exhaust::OnEnable() {
  Car* car = transform().root().gameObject().GetComponent<Car>();
  car_ = car;
  if (car) car->AddExhaustObject(this);
}

void Exhaust::OnDisable() {
  if (Car* car = car_.get()) car->RemoveExhaustObhect(this);
}

void Exhaust::Start() {
  // The flags begin as true, so these calls get past the early return in Switch and really turn
  // every group off.
  SetNitroParticlesEmmit(false);
  SetNitroParticles1Emmit(false);
  SetNitroParticles2Emmit(false);
}

void Exhaust::SetNitroParticlesEmmit(bool enable) { Switch(enable, emit0, nitroParticles, &nitroFlares); }
void Exhaust::SetNitroParticles1Emmit(bool enable) { Switch(enable, emit1, nitroParticles1, &nitroFlares1); }
void Exhaust::SetNitroParticles2Emmit(bool enable) { Switch(enable, emit2, nitroParticles2, nullptr); }

void Exhaust::PlayGearNitro() {
  for (auto* ps : gearParticles)
    if (ps) ps->Play();
}

void Exhaust::SetNitro(bool enable, int level) {
  // A burst plays at a new burn and at each change of level, so going from level 0 to 1 in
  // mid-burn fires it again.
  if ((enable && !nitroEnabled) || level != nitroLevel) {
    PlayGearNitro();
    nitroEnabled = true;
    switch (level) {
      case 2:
        SetNitroParticlesEmmit(false);
        // Level 2 adds the third group to the flames of level 1; level 0 has the first group
        // alone.
        SetNitroParticles1Emmit(true);
        SetNitroParticles2Emmit(true);
        break;
      case 1:
        SetNitroParticlesEmmit(false);
        SetNitroParticles1Emmit(true);
        SetNitroParticles2Emmit(false);
        break;
      case 0:
        SetNitroParticles1Emmit(false);
        SetNitroParticlesEmmit(true);
        SetNitroParticles2Emmit(false);
        break;
      default: break;
    }
  }
  if (nitroEnabled && !enable) {
    nitroEnabled = false;
    SetNitroParticlesEmmit(false);
    SetNitroParticles1Emmit(false);
    SetNitroParticles2Emmit(false);
  }
  nitroLevel = level;
}

}  // namespace vehicle
