/*
 * Supplies the drift part of a challenge: the running total is the drift meter's distance, the
 * current target is shown on that same meter, and the start hook sets up the missions before it
 * starts the players. The current manager and the player's car record share one engine-held state,
 * which the static accessors read.
 */
#include "race/offline_drift_game_manager.h"

#include "engine/runtime.h"
#include "race/challenge_meters.h"
#include "race/universal_game_mnager.h"
#include "vehicle/car.h"

namespace race {

namespace {
struct DriftState {
  engine::Ref<OfflineDriftGameManager> current;
  nlohmann::json myCarData;
};
DriftState& State() { return engine::State<DriftState>(); }
}  // namespace

OfflineDriftGameManager* OfflineDriftGameManager::p() { return State().current.get(); }
nlohmann::json& OfflineDriftGameManager::myCarData() { return State().myCarData; }

void OfflineDriftGameManager::Awake() { State().current = this; }

void OfflineDriftGameManager::OnDestroy() {
  // A newer manager may have registered itself already, so the entry is cleared only while it
  // still names this one.
  if (State().current == this) State().current = nullptr;
}

float OfflineDriftGameManager::Total() const {
  const DriftMeter* meter = driftMeter.get();
  // With no meter the total reads 0.
  return meter ? meter->totalDistance : 0.0f;
}

void OfflineDriftGameManager::ShowTarget(float score, const engine::Color& color) {
  if (DriftMeter* meter = driftMeter.get()) meter->SetTargetDrfitDistance(score, color);
}

void OfflineDriftGameManager::Started() {
  if (vehicle::Car* car = currentCar.get()) RaceHooks::MissionInit(*car);
  UniversalGameMnager::StartGamePlayers();
}

}  // namespace race
