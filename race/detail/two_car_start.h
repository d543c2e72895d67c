#pragma once
// The steps the two-car tutorial races (the tutorial and the test race) share: the start of the
// run and the hints of the count-down.
#include <cstddef>
#include <vector>

#include "engine/object.h"

namespace ui {
class Page;
class TutorialMiniCircleWindow;
}  // namespace ui

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race::detail {

using TutorialHints = std::vector<engine::Ref<ui::TutorialMiniCircleWindow>>;

// Both cars go, the start page gives way to the HUD, `running` is set, the race's players
// start, the missions begin and the launch hint closes.
void StartTwoCarRun(vehicle::Car& me, ui::Page* startPage, ui::Page* hud, const TutorialHints& hints, bool& running);
// The hint at `index`, when there is one.
void ShowHint(const TutorialHints& hints, size_t index);
// The player's car moves again and the opponent is sent "GO".
void ContinueTwoCarRun(vehicle::Car* me);

}  // namespace race::detail
