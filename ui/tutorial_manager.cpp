/*
 * Remembers which hints a player has seen and reports progress through the first-run tutorial. The
 * hint states are loaded lazily: GetState and Reset call Init first, which reads the stored flags
 * once the facade is connected. The funnel functions are static, need no manager and keep their
 * progress in device preferences.
 */
#include "ui/tutorial_manager.h"

#include <cstdio>
#include <cstdlib>

#include "engine/log.h"
#include "engine/prefs.h"
#include "ui/detail/scene_static.h"
#include "ui/ui_services.h"

namespace ui {

namespace {
// A number written with at least two digits, the sign before them ("03", "-07", "123").
std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%02d", n < 0 ? "-" : "", std::abs(n));
  return buf;
}
}  // namespace

void TutorialManager::TutorialState::Init(bool showTutorial) {
  shown = UiServices::GetBoolean("Tutorial." + name, false);
  // With hints switched off each one counts as shown for this scene only; the stored flag is not
  // written.
  if (!showTutorial) shown = true;
}

void TutorialManager::TutorialState::SetShowed(bool value) {
  shown = value;
  UiServices::SetBoolean("Tutorial." + name, value);
}

TutorialManager* TutorialManager::p() { return detail::StaticRef<TutorialManager>().get(); }

void TutorialManager::Awake() { detail::StaticRef<TutorialManager>() = this; }

void TutorialManager::Init() {
  if (inited || !UiServices::FacadeConnected()) return;
  inited = true;
  for (auto& s : tutorials) s.Init(showTutorial);
}

TutorialManager::TutorialState* TutorialManager::GetState(const std::string& name) {
  Init();
  for (auto& s : tutorials)
    if (s.name == name) return &s;
  return nullptr;
}

void TutorialManager::Reset() {
  Init();
  for (auto& s : tutorials) s.SetShowed(false);
}

// A device with no stored value counts as completed, so step events are sent only after
// TutorialStart has stored 0.
bool TutorialManager::tutorialCompleted() { return engine::PlayerPrefs::GetInt("tutorialCompleted", 1) == 1; }
void TutorialManager::set_tutorialCompleted(bool value) {
  engine::PlayerPrefs::SetInt("tutorialCompleted", value ? 1 : 0);
}

void TutorialManager::TutorialStep(int step, const std::string&) {
  // Progress never goes back: with 3 stored, step 2 is dropped, while 3 or 5 is stored and, during
  // an unfinished tutorial, reported.
  if (step < engine::PlayerPrefs::GetInt("lastTStep", -1)) return;
  engine::PlayerPrefs::SetInt("lastTStep", step);
  if (!tutorialCompleted()) UiServices::DesignEvent("Tutorial:StepNew:" + TwoDigits(step));
}

void TutorialManager::TutorialStart(const std::string&) {
  set_tutorialCompleted(false);
  UiServices::DesignEvent("Tutorial:Start");
}

void TutorialManager::TutorialComplete(const std::string&) {
  // Completion is reported once per start, since the flag set below stops a second call.
  if (tutorialCompleted()) return;
  UiServices::DesignEvent("Tutorial:Completed");
  set_tutorialCompleted(true);
  engine::Log::Info("TutorialComplete");
}

void TutorialManager::FirstInterAction() {
  if (tutorialCompleted()) return;
  UiServices::DesignEvent("Tutorial:FirstInteraction");
  engine::Log::Info("FirstInterAction");
}

std::string TutorialManager::GetABString() { return UiServices::IsA() ? "A" : "B"; }

}  // namespace ui
