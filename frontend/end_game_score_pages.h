#pragma once
// The result pages of the drift and speed-camera challenges: the player's score against the
// level's score targets on a bar that fills after 2.5 s, each target reached for the first time
// paid once (and stored), then the shared reward rows; another try for one fuel.
#include <string>
#include <vector>

#include "frontend/result_page.h"

namespace ui {
class ProgressBar;
}  // namespace ui

namespace frontend {

// One target marker on the score bar.
class RewardScoreView : public engine::Component {
 public:
  engine::Ref<ui::CustomTextMesh> distance, reward;
  engine::Ref<engine::Object> particle;
  bool aciveMode = false;

  void SetDriftReward(float distance, int coin);
  void SetSumSpeedReward(float sumSpeed, int coin);
  // Once only: lights the marker.
  void SetActiveMode();
};

// What the drift and speed-camera pages share; they differ in their measure's unit and rows.
class EndGameScorePage : public ResultPage {
 public:
  // Scene data (the running score text is a 3D text on these pages).
  engine::Ref<ui::CustomTextMesh> scoreRecord, targetText;
  engine::Ref<ui::ProgressBar> progress;
  std::vector<engine::Ref<RewardScoreView>> rewardsRoot;

  // State.
  float lerpedScore = 0.0f;
  float totalScore = 0.0f;
  float showTime = 0.0f;
  int paidTiers = 0;  // the tier sum paid by this race

  void Init() override;
  void Win();
  void Lose();
  void Start2() { Win(); }
  // The meter's total (metres or summed km/h) of the challenge that ended.
  void SetScore(float score) { totalScore = score; }
  void Again();
  void Garage() { Leave("Menu"); }
  void Back() override { Leave("Menu"); }
  void Share();
  void ShowVideoAd() {}
  void FixedUpdate() override;

  const engine::MethodTable& methods() const override;

 protected:
  virtual bool isDrift() const = 0;
  void CalculatePrizes() override;
  double FirstRowAfter() const override { return 7.65; }

 private:
  void Enter(bool won);
  void FillView();
  const char* unit() const { return isDrift() ? "متر" : "km/h"; }
};

class EndGameDriftPage : public EndGameScorePage {
 protected:
  bool isDrift() const override { return true; }
};

class EndGameSpeedCamPage : public EndGameScorePage {
 protected:
  bool isDrift() const override { return false; }
};

}  // namespace frontend
