// The car's nitro step and the registration of its exhausts.
#include <algorithm>
#include <string>

#include "engine/time.h"
#include "vehicle/car.h"
#include "vehicle/detail/exhaust.h"
#include "vehicle/detail/skidmark_maker.h"
#include "vehicle/race_services.h"

namespace vehicle {

namespace Mathf = engine::Mathf;

// The bottles advance even without an exhaust, but then presses are ignored and nitroSpeed keeps
// its value.
void Car::SimulateNitro() {
  const float dt = engine::Time::fixedDeltaTime();
  carNitro.Update(dt);
  if (!e_nitroObject) return;
  // Only a new press fires, not a held button, and the mean fill must exceed a tenth: over 0.3 in
  // total for three bottles.
  if (InputNitro && !oldInputNitro && carNitro.GetPercent() > 0.1f) {
    carNitro.Burn();
    NitroStart(carNitro.burninLevel);
  }
  const int level = carNitro.burninLevel;
  if (carNitro.burning) {
    for (Exhaust* e : nitroObj)
      if (e) e->SetNitro(true, level);
    for (SkidmarkMaker* s : skidmarks)
      if (s) s->SetNitroParticles2Emmit(level == 2);
    // Levels 0, 1 and 2 aim at 10, 17 and 24 m/s of extra speed; it builds up ten times faster
    // than it fades.
    nitroSpeed = Mathf::Lerp(nitroSpeed, 10.0f + 7.0f * static_cast<float>(level), 2.0f * dt);
  } else {
    NitroEnd();
    for (Exhaust* e : nitroObj)
      if (e) e->SetNitro(false, level);
    for (SkidmarkMaker* s : skidmarks)
      if (s) s->SetNitroParticles2Emmit(false);
    nitroSpeed = Mathf::Lerp(nitroSpeed, 0.0f, 0.2f * dt);
  }
  oldInputNitro = InputNitro;
}

void Car::NitroStart(int level) {
  onNitroStart.Raise(level);
  if (level > 0 && RaceServices::GetCurrentCar() == this)
    RaceServices::ShowNotif("نیتروژن", "سطح " + std::to_string(level + 1));
  // A chained bottle keeps the first start time, so NitroEnd reports the length of the whole
  // chain. The value -1 means that no burn is timed, which lets NitroEnd be called on every idle
  // step.
  if (nitroStartTime == -1.0f) nitroStartTime = engine::Time::time();
}

void Car::NitroEnd() {
  if (nitroStartTime == -1.0f) return;
  onNitroEnd.Raise(engine::Time::time() - nitroStartTime);
  nitroStartTime = -1.0f;
}

void Car::AddExhaustObject(Exhaust* e) {
  nitroObj.push_back(e);
  e_nitroObject = true;
}

void Car::RemoveExhaustObhect(Exhaust* e) {
  const auto it = std::find(nitroObj.begin(), nitroObj.end(), e);
  if (it != nitroObj.end()) nitroObj.erase(it);
  // Losing the last exhaust makes SimulateNitro stop after the bottle update.
  if (nitroObj.empty()) e_nitroObject = false;
}

}  // namespace vehicle
