/*
 * Declares the challenge whose hooks report the drift game type, its own car record and the
 * "Drift" progression prefix, and leaves the flow of the challenge to the base class.
 */
#pragma once
// The drift challenge: the metres driven while drifting climb the score targets.
#include <nlohmann/json.hpp>

#include "race/challenge_game_manager.h"

namespace race {

class DriftMeter;

class OfflineDriftGameManager : public ChallengeGameManager {
 public:
  static OfflineDriftGameManager* p();
  static nlohmann::json& myCarData();

  engine::Ref<DriftMeter> driftMeter;
  // These three references are second names for the base's members, so a write through either name
  // is seen through both.
  bool& isDrift = isChallenge;
  int& targetDriftDistanceIndex = targetIndex;
  std::vector<engine::Color>& drfitTargetTextColors = targetColors;

  void Awake() override;
  void OnDestroy() override;

 protected:
  GameProperty::GameType Type() const override { return GameProperty::GameType::offlinedrift; }
  const char* LogLine() const override { return "Game Mode : OfflineDrift"; }
  const char* ProgressionPrefix() const override { return "Drift"; }
  nlohmann::json& CarRecord() const override { return myCarData(); }
  float Total() const override;
  void ShowTarget(float score, const engine::Color& color) override;
  void Started() override;
};

}  // namespace race
