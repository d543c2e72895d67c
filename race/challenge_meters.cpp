#include "race/challenge_meters.h"

#include "engine/time.h"
#include "race/universal_game_mnager.h"
#include "vehicle/car.h"

namespace race {

void HUDTimer::SetData(const std::string& titleText, float seconds) {
  title = titleText;
  time = seconds;
}

void HUDTimer::FixedUpdate() {
  if (working) time -= engine::Time::fixedDeltaTime();
}

void DriftMeter::SetTargetDrfitDistance(float target) {
  totalShown = true;
  targetDistance = target;
}

void DriftMeter::SetTargetDrfitDistance(float target, const engine::Color& color) {
  SetTargetDrfitDistance(target);
  targetColor = color;
}

void DriftMeter::FixedUpdate() {
  if (!currentCar) {
    vehicle::Car* car = UniversalGameMnager::GetCurrentCar();
    if (!car) return;
    currentCar = car;
    startId = car->onDriftStart.Subscribe([this] { isDrifting = true; });
    endId = car->onDriftEnd.Subscribe([this](float) { isDrifting = false; });
  }
  if (isDrifting) totalDistance += currentCar->deltaForward;
}

void DriftMeter::OnDestroy() {
  if (vehicle::Car* car = currentCar.get()) {
    car->onDriftStart.Unsubscribe(startId);
    car->onDriftEnd.Unsubscribe(endId);
  }
}

void SpeedMeter::SetTargetSumSpeed(float target, const engine::Color& color) {
  sumShown = true;
  targetSumSpeed = target;
  targetColor = color;
}

}  // namespace race
