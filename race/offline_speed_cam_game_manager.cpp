#include "race/offline_speed_cam_game_manager.h"

#include "engine/runtime.h"
#include "race/challenge_meters.h"
#include "race/speed_camera.h"
#include "race/universal_game_mnager.h"
#include "vehicle/car.h"

namespace race {

namespace {
struct SpeedCamState {
  engine::Ref<OfflineSpeedCamGameManager> current;
  nlohmann::json myCarData;
};
SpeedCamState& State() { return engine::State<SpeedCamState>(); }
}  // namespace

OfflineSpeedCamGameManager* OfflineSpeedCamGameManager::p() { return State().current.get(); }
nlohmann::json& OfflineSpeedCamGameManager::myCarData() { return State().myCarData; }

void OfflineSpeedCamGameManager::Awake() { State().current = this; }

void OfflineSpeedCamGameManager::OnDestroy() {
  for (auto& [cam, id] : subscriptions_)
    if (SpeedCamera* c = cam.get()) c->Unsubscribe(id);
  subscriptions_.clear();
  if (State().current == this) State().current = nullptr;
}

void OfflineSpeedCamGameManager::OnSpeedCaptured(float kmh) {
  if (SpeedMeter* meter = speedMeter.get()) meter->AddNewSpeed(kmh);
}

float OfflineSpeedCamGameManager::Total() const {
  const SpeedMeter* meter = speedMeter.get();
  return meter ? meter->sumSpeeds : 0.0f;
}

void OfflineSpeedCamGameManager::ShowTarget(float score, const engine::Color& color) {
  if (SpeedMeter* meter = speedMeter.get()) meter->SetTargetSumSpeed(score, color);
}

void OfflineSpeedCamGameManager::Started() {
  UniversalGameMnager::StartGamePlayers();
  if (vehicle::Car* car = currentCar.get()) RaceHooks::MissionInit(*car);
  for (SpeedCamera* cam : SpeedCamera::allSpeedCams())
    subscriptions_.emplace_back(cam, cam->Subscribe([this](float kmh) { OnSpeedCaptured(kmh); }));
}

}  // namespace race
