// Gears and RPM of the player's car, the power score and the upgrade setters.
#include <cmath>

#include "core/util_old.h"
#include "engine/time.h"
#include "vehicle/car.h"
#include "vehicle/detail/engine_sound.h"
#include "vehicle/detail/exhaust.h"

namespace vehicle {

namespace Mathf = engine::Mathf;

// Only a player's car that can move shifts gears. The event handlers run before gearIndex changes,
// so during a shift they still see the old gear there.
void Car::SimulateGears() {
  if (ctrlType != CarCtrlType::player || !canMove || gears.empty()) return;
  if (engineAudio) engineAudio->CanWork(true);
  if (gearChangeTime > 0.0f) gearChangeTime -= engine::Time::deltaTime();
  for (int i = 0; i < static_cast<int>(gears.size()); ++i) {
    const Gear& g = gears[static_cast<size_t>(i)];
    // Both bounds are strict, so a speed exactly on a limit, or in a gap between bands, matches no
    // gear and the previous index stays.
    if (!(g.minSpeed < speed && speed < g.maxSpeed)) continue;
    if (gearIndex < i) {
      // For 0.7 s after an upshift SimulateSprings holds the body's pitch target at 2; a downshift
      // sets no such time.
      gearChangeTime = 0.7f;
      GearUp(i);
    } else if (gearIndex > i) {
      onGearDown.Raise(i);
    }
    gearIndex = i;
    break;
  }
  // No band may have matched, and the index is about to be used on the table, so one outside it
  // falls back to the first gear.
  if (gearIndex < 0 || gearIndex >= static_cast<int>(gears.size())) gearIndex = 0;
  const Gear& r = gears[static_cast<size_t>(gearIndex)];
  // The place of the speed within its band picks the RPM: 15 in a 10 to 20 band gives the midpoint
  // of minRpm and maxRpm.
  SetRpm(Mathf::Lerp(r.minRpm, r.maxRpm, (speed - r.minSpeed) / (r.maxSpeed - r.minSpeed)));
}

void Car::GearUp(int index) {
  onGearUp.Raise(index);
  for (Exhaust* e : nitroObj)
    if (e) e->PlayGearNitro();
}

void Car::GearDown(int index) { onGearDown.Raise(index); }

void Car::SetRpm(float rpm) {
  Rpm = rpm;
  if (engineAudio) engineAudio->CanWork(true);
}

int Car::GetCarStatusScore(const CarStatus& cs) {
  const float sum = cs.topSpeed + cs.acceleration + cs.handeling + cs.nitro;
  if (!std::isfinite(sum)) return 0;
  // The clamp keeps the sum inside the range of int, where the cast is defined; fractions are
  // dropped toward zero.
  return static_cast<int>(std::trunc(Mathf::Clamp(sum, -2.0e9f, 2.0e9f)));
}

void Car::InstallUpgrade(const CarStatus& item) {
  currentCarStatus = {Mathf::Lerp(minCarStatus.topSpeed, maxCarStatus.topSpeed, item.topSpeed),
                      Mathf::Lerp(minCarStatus.acceleration, maxCarStatus.acceleration, item.acceleration),
                      Mathf::Lerp(minCarStatus.handeling, maxCarStatus.handeling, item.handeling),
                      Mathf::Lerp(minCarStatus.nitro, maxCarStatus.nitro, item.nitro)};
  carNitro.SetNitroUpgrade(currentCarStatus.nitro);
  RecalculateCarScore();
}

void Car::InstallPreviewUpgrade(const CarStatus& item) {
  previewCarStatus = {Mathf::Lerp(minCarStatus.topSpeed, maxCarStatus.topSpeed, item.topSpeed),
                      Mathf::Lerp(minCarStatus.acceleration, maxCarStatus.acceleration, item.acceleration),
                      Mathf::Lerp(minCarStatus.handeling, maxCarStatus.handeling, item.handeling),
                      Mathf::Lerp(minCarStatus.nitro, maxCarStatus.nitro, item.nitro)};
  RecalculatePreviewCarScore();
}

// The wanted score becomes a place between the two sums: 250 between 200 and 300 gives t = 0.5 for
// the stats. Handling is then fixed at 75, so their sum need not equal the stored score.
void Car::SetScoreForAi(int wantedScore, const CarStatus& min, const CarStatus& max) {
  score = wantedScore;
  const float a = static_cast<float>(GetCarStatusScore(min)), b = static_cast<float>(GetCarStatusScore(max));
  // Equal sums leave the place of the score undefined: take the middle of the range.
  const float t =
      a == b ? 0.5f
             : Mathf::Clamp01(Velmo::Core::Util_old::InverseLerpUnclamped(a, b, static_cast<float>(wantedScore)));
  currentCarStatus = CarStatus::LerpUnlcamped(min, max, t);
  currentCarStatus.handeling = 75.0f;
}

}  // namespace vehicle
