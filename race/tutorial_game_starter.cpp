/*
 * Plays the start camera, then trades control between hint windows, the pedal and the count-down.
 * StartGameAsync ends by showing window 0, FixedUpdate moves the revs while canAddGaz is set and
 * shows window 1 once they first pass 3, and StartCoundDown opens the pedal again for CountDown.
 * The routines and the physics step share rpm and canAddGaz: clearing the flag freezes the revs
 * where they are.
 */
#include "race/tutorial_game_starter.h"

#include <cmath>

#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/time.h"
#include "ui/fade_manager.h"
#include "ui/push_btn.h"
#include "ui/small_components.h"
#include "ui/tutorial_window.h"
#include "vehicle/car.h"

namespace race {

namespace {

void SetActive(engine::Object* o, bool on) {
  if (o) o->SetActive(on);
}

void Cinematic(bool on) {
  if (ui::FadeManager::p()) ui::FadeManager::SetFadeCinematic(on);
}

}  // namespace

const engine::MethodTable& TutorialGameStarter::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("CanAddGaz", &TutorialGameStarter::CanAddGaz)
                                               .Add("StartCoundDown", &TutorialGameStarter::StartCoundDown);
  return table;
}

void TutorialGameStarter::ShowWindow(size_t i) {
  if (i < tutorials.size())
    if (ui::TutorialWindow* w = tutorials[i].get()) w->Show();
}

float TutorialGameStarter::LaunchSpeed() const {
  const float d = std::fabs(rpm - bestRpm);
  if (d < 0.2f) return engine::Mathf::Lerp(7.0f, 4.5f, 5.0f * d);
  if (d < 0.5f) return engine::Mathf::Lerp(4.5f, 2.0f, 3.0f * (d - 0.2f));
  return 0.0f;
}

engine::Routine TutorialGameStarter::StartGameAsync() {
  SetActive(engineViewroot.get(), false);
  Cinematic(true);
  if (engine::Camera* cam = startCamera.get())
    if (auto* anim = cam->gameObject().GetComponent<engine::Animation>()) anim->Play();
  co_await engine::WaitSeconds(3.3);

  if (myPosIndex >= 0 && myPosIndex < static_cast<int>(engineCamera.size()))
    if (engine::Camera* cam = engineCamera[static_cast<size_t>(myPosIndex)].get()) cam->gameObject().SetActive(true);
  co_await engine::WaitSeconds(0.3);

  Cinematic(false);
  SetActive(engineViewroot.get(), true);
  bestRpm = 3.0f;
  if (EngineRPMMeter* meter = rpmMeter.get()) meter->SetBestRpm(bestRpm);
  co_await engine::WaitSeconds(1.0);
  ShowWindow(0);
}

void TutorialGameStarter::StartCoundDown() {
  canAddGaz = true;
  StartRoutine(CountDown(), "CountDown");
}

// Reads rpm anew each frame, so the count starts only once FixedUpdate has brought the revs to the
// hint level.
engine::Routine TutorialGameStarter::CountDown() {
  while (rpm < kHintRpm) co_await engine::EndOfFrame();
  for (int n = 3; n >= 0; --n) {
    if (ui::CountDowner* c = countDowner.get()) c->Show(n);
    if (n == 0) {
      // Freezes the revs at zero, so the LaunchSpeed call a second later judges what the player
      // held at this moment.
      canAddGaz = false;
      if (EngineRPMMeter* meter = rpmMeter.get()) meter->gameObject().SetActive(false);
      break;
    }
    co_await engine::WaitSeconds(1.0);
  }
  co_await engine::WaitSeconds(1.0);
  SetActive(engineViewroot.get(), false);
  if (vehicle::Car* car = currentCar.get()) car->speed = LaunchSpeed();
  End("GOOD");
}

void TutorialGameStarter::FixedUpdate() {
  ui::PushBTN* pedal = pushGaz.get();
  // A touch counts only on a pedal that was already taking touches before this step.
  const bool held = canAddGaz && pedal && pedal->enabled() && pedal->isTouched;
  if (pedal) pedal->set_enabled(canAddGaz);
  if (!canAddGaz) return;
  const float dt = engine::Time::fixedDeltaTime();
  if (held)
    rpm = engine::Mathf::MoveTowards(rpm, 7.0f, kRevUp * dt);
  else
    rpm = engine::Mathf::MoveTowards(rpm, 1.0f, kRevDown * dt);
  // Happens once. Clearing canAddGaz makes the next steps return early, which keeps the revs just
  // above 3 until a call from outside sets the flag again.
  if (!reachedRpm3forTutorial && rpm > kHintRpm) {
    reachedRpm3forTutorial = true;
    canAddGaz = false;
    ShowWindow(1);
  }
  const float d = std::fabs(rpm - bestRpm);
  if (EngineRPMMeter* meter = rpmMeter.get()) {
    meter->SetRpm(rpm);
    // The limits 0.5 and 0.2 match those in LaunchSpeed, so the meter shows which speed band a
    // launch would get.
    meter->SetLight(d < 0.5f);
    meter->SetBestBest(d < 0.2f);
  }
  if (vehicle::Car* car = currentCar.get()) car->SetRpm(engine::Mathf::Lerp(0.0f, 0.8f, rpm / 7.0f));
}

}  // namespace race
