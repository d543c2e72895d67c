/*
 * Plays the closing steps of the tutorial in order. Init enters the win view at once, and
 * FixedUpdate lets the coin total run up and then reports that it is done. The player's taps lead
 * on from there: ClaimPrizes opens the end window at the end of the frame, and TutorialGotoMenu
 * leaves the page.
 */
#include "frontend/end_game_tutorial_page.h"

#include <algorithm>

#include "engine/time.h"
#include "frontend/result_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/fade_manager.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"

namespace frontend {

namespace {
constexpr const char* kTutorialId = "FirstSession";
constexpr float kCountFrom = 3.0f;
constexpr float kCountRate = 4.0f;
}  // namespace

void EndGamePageTutorial::Init() {
  ui::Page::Init();
  WinOnline();
}

void EndGamePageTutorial::WinOnline() {
  winned = true;
  SetActive(win, true);
  SetActive(lose, false);
  // Repeated calls set the view again but start the jingle only once.
  if (!winnedOnce_) {
    winnedOnce_ = true;
    StartJingle(true);
  }
}

void EndGamePageTutorial::FixedUpdate() {
  if (!visible || timer < 0.0f) return;
  const float dt = engine::Time::fixedDeltaTime();
  timer += dt;
  if (timer < kCountFrom) return;
  if (lerpTotalCoin < kCountDoneAt) {
    // Each step closes a share of the gap, 8% at 0.02 s, so 27500 is approached ever more slowly;
    // counting from 0, the 27483 limit is passed after 89 steps.
    lerpTotalCoin += (kCountTo - lerpTotalCoin) * std::min(1.0f, dt * kCountRate);
    return;
  }
  // The negative timer makes the check at the top return from now on, so step 21 is reported once.
  timer = -1.0f;
  ui::TutorialManager::TutorialStep(21, kTutorialId);
}

void EndGamePageTutorial::ClaimPrizes() {
  ui::TutorialManager::TutorialStep(22, kTutorialId);
  StartRoutine(ClaimAfterFrame(), "ClaimAfterFrame");
}

engine::Routine EndGamePageTutorial::ClaimAfterFrame() {
  co_await engine::EndOfFrame();
  ui::TutorialManager::TutorialStep(23, kTutorialId);
  ui::FadeManager::SetFade(true);
  if (ui::TutorialWindow* window = endTutorial.get()) {
    const std::string text = std::string("تنظیمات گرافیک بازی روی حالت ") + "\"" + graphicLvl + "\"" + " تنظیم شد" +
                             "\n" + "در صورت تمایل می توانید با رفتن به قسمت تنظیمات گرافیک بازی را تغییر دهید";
    // Only the first text is replaced; further ones set in the window stay.
    if (window->texts.empty())
      window->texts.push_back(text);
    else
      window->texts[0] = text;
    window->Show();
  }
}

void EndGamePageTutorial::TutorialGotoMenu() {
  ui::TutorialManager::TutorialStep(24, kTutorialId);
  Leave("AutoShow");
}

void EndGamePageTutorial::Garage() {
  // Without this check a second tap would call LeaveSession again.
  if (leaving()) return;
  ResultHooks::LeaveSession();
  Leave("Menu");
}

void EndGamePageTutorial::Share() {
  if (race::UniversalGameMnager* director = race::UniversalGameMnager::p()) director->CaptureAndShareScreenShot();
}

const engine::MethodTable& EndGamePageTutorial::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&ui::Page::methods())
                                               .Add("ClaimPrizes", &EndGamePageTutorial::ClaimPrizes)
                                               .Add("TutorialGotoMenu", &EndGamePageTutorial::TutorialGotoMenu)
                                               .Add("Garage", &EndGamePageTutorial::Garage)
                                               .Add("Back", &EndGamePageTutorial::Back)
                                               .Add("Share", &EndGamePageTutorial::Share);
  return table;
}

}  // namespace frontend
