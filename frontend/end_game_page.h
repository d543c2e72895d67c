#pragma once
// The result page of a story race: the outcome, the place, both racers and their times, the
// level's missions and stars, and the reward rows; another race for one fuel, the garage or
// the menu, each after the level's win or lose dialogue.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "frontend/result_page.h"
#include "race/race_hooks.h"

namespace ui {
class CheckBox;
}  // namespace ui

namespace frontend {

class EndGamePage : public ResultPage {
 public:
  static constexpr const char* kNextArrowPref = "NextArrowViewCount";

  // Scene data.
  engine::Ref<ui::CustomTextMesh> missionTxt0, missionTxt1;
  std::vector<engine::Ref<ui::CheckBox>> starsCB;
  std::vector<engine::Ref<engine::Object>> starsAnim;
  std::vector<std::shared_ptr<const engine::Sprite>> rankSprites;
  std::vector<engine::Ref<engine::SpriteRenderer>> rankRenderers;
  engine::Ref<engine::Object> nextArrow;

  // State.
  std::optional<race::StoryLevel> gl;
  int place = 0;

  void Init() override;
  void Win();
  void Lose(int rank);
  void SetOpponentRecord(float seconds);
  void Again();
  void Garage();
  void Back() override;
  void Share();
  void ShowVideoAd();
  void OnAdReady();
  void OnAdPlayed();

  const engine::MethodTable& methods() const override;

 protected:
  void CalculatePrizes() override;
  double FirstRowAfter() const override { return 9.0; }

 private:
  void Enter(bool won, int rank);
  void FillView();
  void FillMissions();
  engine::Routine ShowNextArrow();
  // The level's dialogue for the outcome, then `scene`; at once without one.
  void LeaveAfterDialogue(const std::string& scene);
  bool leaving_ = false;
};

}  // namespace frontend
