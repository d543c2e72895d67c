#pragma once
// A simpler starter for a guided first race: the revs climb only while the on-screen pedal is
// held, the first time they pass 3 the revving pauses for a hint, and the count-down waits until
// the revs are at 3 before it runs. It always hands on a good launch. Scene data reaches
// `CanAddGaz` and `StartCoundDown` by name (a hint window's end action).
#include <vector>

#include "race/game_starter.h"

namespace ui {
class PushBTN;
class TutorialWindow;
}  // namespace ui

namespace race {

class TutorialGameStarter : public GameStarter {
 public:
  static constexpr float kRevUp = 7.0f;    // per second toward 7 while the pedal is held
  static constexpr float kRevDown = 3.0f;  // per second toward 1 otherwise
  static constexpr float kHintRpm = 3.0f;

  std::vector<engine::Ref<engine::Camera>> engineCamera;
  engine::Ref<engine::Object> engineViewroot;
  engine::Ref<EngineRPMMeter> rpmMeter;
  engine::Ref<ui::CountDowner> countDowner;
  std::vector<engine::Ref<ui::TutorialWindow>> tutorials;
  engine::Ref<ui::PushBTN> pushGaz;
  bool canAddGaz = false;
  float rpm = 1.0f;
  float bestRpm = 3.5f;

  const engine::MethodTable& methods() const override;
  engine::Routine StartGameAsync() override;
  void FixedUpdate() override;

  void CanAddGaz() { canAddGaz = true; }
  void StartCoundDown();
  // The car's speed at the launch for the present revs, in m/s.
  float LaunchSpeed() const;

 private:
  engine::Routine CountDown();
  void ShowWindow(size_t i);

  bool reachedRpm3forTutorial = false;
};

}  // namespace race
