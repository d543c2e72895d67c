#pragma once
// The result page of the tutorial race: always the win view, the tutorial's steps 21 to 24,
// the graphics level the tutorial chose told in the end window, then the first-car scene.
// It grants nothing.
#include <string>

#include "frontend/result_page.h"

namespace ui {
class TutorialWindow;
}  // namespace ui

namespace frontend {

class EndGamePageTutorial : public ResultPage {
 public:
  static constexpr float kCountTo = 27500.0f;
  static constexpr float kCountDoneAt = 27483.0f;

  engine::Ref<ui::TutorialWindow> endTutorial;
  bool winned = false;
  float timer = 0.0f;  // seconds visible; -1 once step 21 was reported
  std::string graphicLvl;  // the level name the tutorial race chose

  void Init() override;
  void WinOnline();
  void ClaimPrizes();
  void TutorialGotoMenu();
  void Garage();
  void Back() override { ClaimPrizes(); }
  void Share();
  void FixedUpdate() override;

  const engine::MethodTable& methods() const override;

 protected:
  void CalculatePrizes() override {}
  double FirstRowAfter() const override { return 0.0; }

 private:
  engine::Routine ClaimAfterFrame();
  bool winnedOnce_ = false;
};

}  // namespace frontend
