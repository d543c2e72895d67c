#pragma once
// The speed-camera challenge: the speeds the track's cameras record are summed toward the
// score targets.
#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "race/challenge_game_manager.h"

namespace race {

class SpeedCamera;
class SpeedMeter;

class OfflineSpeedCamGameManager : public ChallengeGameManager {
 public:
  static OfflineSpeedCamGameManager* p();
  static nlohmann::json& myCarData();

  engine::Ref<SpeedMeter> speedMeter;
  bool& isSpeedCam = isChallenge;
  int& targetSpeedScoreIndex = targetIndex;
  std::vector<engine::Color>& targetSumSpeedTextColors = targetColors;

  void Awake() override;
  void OnDestroy() override;
  void OnSpeedCaptured(float kmh);

 protected:
  GameProperty::GameType Type() const override { return GameProperty::GameType::offlineSpeed; }
  const char* LogLine() const override { return "Game Mode : OfflineSpeedCam"; }
  const char* ProgressionPrefix() const override { return "SpeedCam"; }
  nlohmann::json& CarRecord() const override { return myCarData(); }
  float Total() const override;
  void ShowTarget(float score, const engine::Color& color) override;
  void Started() override;

 private:
  std::vector<std::pair<engine::Ref<SpeedCamera>, engine::SubscriptionId>> subscriptions_;
};

}  // namespace race
