/*
 * Moves a row or column of equally spaced items with the pointer and lets it settle on one of
 * them. AddItem and Clear keep the items and contentWidth in step; PointerDrag turns pointer
 * movement into deltaPos, which Update adds to scroll and applies to the root. On release
 * PickOnRelease chooses an item and ShowIndex scrolls to it. A horizontal list scrolls toward
 * negative values and a vertical one toward positive values, so each has its own ShowIndex and
 * range.
 */
#include "ui/step_list.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"
#include "ui/btn.h"
#include "ui/menu_sound_manager.h"

namespace ui {

namespace {
// Truncated toward zero; 0 when the item distance is 0.
int Steps(float offset, float distance) { return distance != 0.0f ? static_cast<int>(offset / distance) : 0; }
}  // namespace

void StepList::Start() {
  UICamera = FindUICamera();
  width = itemDistance;
  contentWidth = itemDistance * static_cast<float>(items.size());
}

// The place comes from the count before the item is added: with itemDistance 100 the third item
// goes to x = 200, or to y = -200 in a vertical list.
void StepList::AddItem(engine::Object* item) {
  const float at = itemDistance * static_cast<float>(items.size());
  Parent(item, vertical() ? engine::Vector3(0, -at, 0) : engine::Vector3(at, 0, 0));
  items.emplace_back(item);
  deltaPos = 0.0f;
  contentWidth = itemDistance * static_cast<float>(items.size());
}

void StepList::Clear() {
  items.clear();
  DestroyRootChildren();
  contentWidth = scroll = deltaPos = 0.0f;
  MoveRoot({0, 0, 0});
}

void StepList::ShowIndex(int index, bool animated) {
  if (items.empty()) return;
  index = std::min(index, static_cast<int>(items.size()) - 1);
  const float offset = -static_cast<float>(index) * itemDistance;
  ScrollTo(offset, animated);
  SendFocus(items, index);
}

int StepList::GetShowingIndex() const { return Steps(-scroll, itemDistance); }

void StepList::PointerDown() {
  oldDragPos = PointerWorld();
  animate = false;
}

void StepList::PointerDrag() {
  if (contentWidth < width) return;
  animate = false;
  dragPos = PointerWorld();
  deltaPos = Axis(dragPos) - Axis(oldDragPos);
  oldDragPos = dragPos;  // the last pointer step decides a flick
}

// A last step beyond 0.1 is a flick. Horizontal, itemDistance 100, scroll -230: deltaPos -5 gives
// 2 + 1 = 3, capped at the last index; +5 gives 2; with no flick item 2 wins, 30 away against 70
// for item 3. An empty list can give -1, which ShowIndex drops.
int StepList::PickOnRelease() const {
  const int last = static_cast<int>(items.size()) - 1;
  if (!vertical()) {
    if (deltaPos > 0.1f) return Steps(-scroll, itemDistance);
    if (deltaPos < -0.1f) return std::min(Steps(-scroll, itemDistance) + 1, last);
  } else {
    if (deltaPos > 0.1f) return std::min(Steps(scroll, itemDistance) + 1, last);
    if (deltaPos < -0.1f) return Steps(scroll, itemDistance);
  }
  int best = 0;
  float bestDistance = 10000.0f;
  for (int i = 0; i <= last; ++i) {
    const float at = itemDistance * static_cast<float>(i);
    const float d = std::fabs(vertical() ? scroll - at : scroll + at);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void StepList::PointerUp() {
  ShowIndex(PickOnRelease(), true);
  // Cleared after the pick, which still needs the last step's direction.
  deltaPos = 0.0f;
}

void StepList::Update() {
  if (std::fabs(lastScroll - scroll) >= 0.85f * itemDistance) {
    lastScroll = scroll;
    if (MenuSoundManager* s = MenuSoundManager::p()) s->PlayScrol();
  }
  float step = deltaPos;
  if (animate) {
    scroll = Ease(scroll, targetScroll);
    deltaPos = 0.0f;
    if (std::fabs(scroll - targetScroll) < 0.1f) {
      scroll = targetScroll;
      animate = false;
    }
    step = 0.0f;
  }
  // Past either end the list follows at a third of the step, so a step of 9 moves it by 3.
  const bool beyond = vertical() ? (scroll < 0.0f || scroll > contentWidth) : (scroll < -contentWidth || scroll > 0.0f);
  scroll += beyond ? step / 3.0f : step;
  if (contentWidth < width) return;
  MoveRoot(vertical() ? engine::Vector3(0, scroll, 0) : engine::Vector3(scroll, 0, 0));
}

void StepListVertical::ShowIndex(int index, bool animated) {
  if (items.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
  const float offset = static_cast<float>(index) * itemDistance;
  ScrollTo(offset, animated);
  SendFocus(items, index);
}

int StepListVertical::GetShowingIndex() const {
  // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs low <=
  // high.
  return std::clamp(Steps(scroll, itemDistance), 0, std::max(static_cast<int>(items.size()) - 1, 0));
}

void StepListVertical::PointerUp() {
  ShowIndex(PickOnRelease(), true);
  deltaPos = 0.0f;
}

}  // namespace ui
