#pragma once
// The result page of a ladder race: both racers and their times, the current ladder step paid
// once when the player wins it (the ladder then moves on), the shared reward rows, the
// double-prize video after every race, and another try for one fuel.
#include "frontend/result_page.h"

namespace frontend {

class EndGameLaderPage : public ResultPage {
 public:
  bool winned = false;

  void Init() override;
  void Win();
  void Lose();
  void Start2() { Win(); }
  void SetOpponentRecord(float seconds);
  void Again();
  void Garage() { Leave("Menu"); }
  void Back() override { Leave("Menu"); }
  void Share();
  void ShowVideoAd();
  void OnAdReady();
  void OnAdPlayed();

  const engine::MethodTable& methods() const override;

 protected:
  void CalculatePrizes() override;
  double FirstRowAfter() const override { return 5.0; }

 private:
  void Enter(bool won);
};

}  // namespace frontend
