/*
 * Moves a two-car race from count-down to driving by freeing the player's car and messaging "GO"
 * through the game objects, skipping null pages and hints.
 */
#include "race/detail/two_car_start.h"

#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/page.h"
#include "ui/tutorial_window.h"
#include "vehicle/car.h"

namespace race::detail {

void StartTwoCarRun(vehicle::Car& me, ui::Page* startPage, ui::Page* hud, const TutorialHints& hints, bool& running) {
  me.canMove = true;
  // Without a car at index 1 neither car is sent "GO", yet the run still starts.
  if (vehicle::Car* other = UniversalGameMnager::GetGamePlayerCarAt(1)) {
    me.gameObject().SendMessage("GO");
    other->gameObject().SendMessage("GO");
  }
  if (startPage) startPage->Hide();
  if (hud) hud->Show();
  running = true;
  UniversalGameMnager::StartGamePlayers();
  RaceHooks::MissionInit(me);
  // The size is tested before indexing, so a list with fewer than two hints is accepted.
  if (hints.size() > 1)
    if (ui::TutorialMiniCircleWindow* w = hints[1].get()) w->Hide(true);
}

void ShowHint(const TutorialHints& hints, size_t index) {
  if (index < hints.size())
    if (ui::TutorialMiniCircleWindow* w = hints[index].get()) w->Show();
}

void ContinueTwoCarRun(vehicle::Car* me) {
  if (me) me->canMove = true;
  if (vehicle::Car* other = UniversalGameMnager::GetGamePlayerCarAt(1)) other->gameObject().SendMessage("GO");
}

}  // namespace race::detail
