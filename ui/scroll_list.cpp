/*
 * Scrolls a row or column of items by moving their common root. The pointer handlers turn each
 * drag step into deltaPos, and Update adds that to scroll and places the root. After release,
 * filling lets deltaPos fade out as momentum and pulls scroll back inside its ends; animate
 * instead glides to targetScroll. The horizontal list scrolls from 0 down to width - contentWidth,
 * the vertical one from 0 up to contentWidth - width.
 */
#include "ui/scroll_list.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/time.h"
#include "ui/btn.h"
#include "ui/detail/send_handler.h"
#include "ui/menu_sound_manager.h"

namespace ui {

using engine::Mathf::Clamp;

// The camera is looked up again whenever the reference is empty. While none is found, every
// reading is the origin, so drag steps come out as zero.
engine::Vector3 ScrollListBase::PointerWorld() {
  if (!UICamera) UICamera = FindUICamera();
  engine::Camera* cam = UICamera.get();
  return cam ? cam->ScreenToWorldPoint(engine::Input::mousePosition()) : engine::Vector3(0.0f);
}

void ScrollListBase::Parent(engine::Object* item, const engine::Vector3& p) {
  if (!item) return;
  if (auto* r = rootView.get()) item->transform().SetParent(&r->transform(), false);
  item->transform().set_localPosition(p);
}

void ScrollListBase::MoveRoot(const engine::Vector3& p) {
  if (auto* r = rootView.get()) r->transform().set_localPosition(p);
}

// Closes deltaTime * 8 of the remaining gap per frame: at 0.025 s that is a fifth, so 10 easing to
// 0 becomes 8.
float ScrollListBase::Ease(float value, float target) {
  return engine::Mathf::Lerp(value, target, engine::Time::deltaTime() * 8.0f);
}

void ScrollListBase::ScrollTo(float offset, bool animated) {
  if (animated) {
    targetScroll = offset;
    animate = true;
  } else {
    scroll = offset;
  }
  deltaPos = 0.0f;
}

void ScrollListBase::SendFocus(const std::vector<engine::Ref<engine::Object>>& items, int focused) {
  for (size_t i = 0; i < items.size(); ++i)
    SendHandler(items[i].get(), static_cast<int>(i) == focused ? "SetFocused" : "SetUnFocused");
}

void ScrollListBase::DestroyRootChildren() {
  auto* r = rootView.get();
  if (!r) return;
  const auto children = r->transform().children();
  for (engine::Transform* c : children) engine::Object::Destroy(&c->gameObject());
}

// --- List ---------------------------------------------------------------------------------

void List::Start() {
  UICamera = FindUICamera();
  // Items already in the list at start are each counted as itemDistance wide.
  contentWidth = itemDistance * static_cast<float>(items.size());
}

void List::AddItem(engine::Object* item, float itemWidth) {
  // The item goes at the old end of the content, which then grows: widths 2 and 3 land at x 0 and
  // 2 and leave contentWidth 5.
  Parent(item, {contentWidth, 0, 0});
  items.emplace_back(item);
  contentWidth += itemWidth;
}

void List::Clear() {
  DestroyRootChildren();
  items.clear();
  contentWidth = 0.0f;
  scroll = 0.0f;
  animate = false;
  MoveRoot({0, 0, 0});
}

void List::ShowIndex(int index, bool animated) {
  if (items.empty()) return;
  index = std::min(index, static_cast<int>(items.size()) - 1);
  // With itemDistance 2, width 5 and six items, contentWidth is 12 and the lower limit -7. Index 2
  // gives -4; index 5 gives -10, which is held at -7 so that the last item ends at the view's
  // edge.
  const float offset = Clamp(-static_cast<float>(index) * itemDistance, width - contentWidth, 0.0f);
  ScrollTo(offset, animated);
  SendFocus(items, index);
}

void List::PointerDown() {
  filling = false;
  oldDragPos = PointerWorld();
}

void List::PointerDrag() {
  filling = false;
  if (contentWidth < width) return;
  dragPos = PointerWorld();
  deltaPos = dragPos.x - oldDragPos.x;
  // Moving the reference point makes each step relative to the previous one, not to the press.
  oldDragPos = dragPos;
}

void List::PointerUp() {
  dragPos = PointerWorld();
  // The last step's movement becomes the starting speed of the momentum that Update fades out.
  deltaPos = dragPos.x - oldDragPos.x;
  filling = true;
}

void List::Update() {
  const float end = width - contentWidth;
  if (animate) {
    scroll = Ease(scroll, targetScroll);
    deltaPos = 0.0f;
    // Easing only approaches its target, so the last 0.05 is snapped to let the glide end.
    if (std::fabs(scroll - targetScroll) < 0.05f) {
      scroll = targetScroll;
      animate = false;
    }
  } else if (filling) {
    deltaPos = Ease(deltaPos, 0.0f);
    scroll += deltaPos;
    if (scroll < end) scroll = Ease(scroll, end);
    if (scroll > 0.0f) scroll = Ease(scroll, 0.0f);
  } else {
    // Past either end a drag counts for a third, which gives the elastic feel: a step of 0.3 moves
    // the list 0.1.
    scroll += (scroll > 0.0f || scroll < end) ? deltaPos / 3.0f : deltaPos;
  }
  if (contentWidth < width) return;
  // lastScroll changes only when the sound plays, so it marks where the travel toward the next
  // sound is measured from.
  if (std::fabs(lastScroll - scroll) >= itemDistance) {
    lastScroll = scroll;
    if (MenuSoundManager* s = MenuSoundManager::p()) s->PlayScrol();
  }
  MoveRoot({scroll, 0, 0});
}

// --- ListVertical -------------------------------------------------------------------------

void ListVertical::Start() { UICamera = FindUICamera(); }

// Stacks the rows downward from 0 and recomputes the content height: heights 2 and 3 put rows at y
// 0 and -2, with contentWidth 5. It must run after every change to items.
void ListVertical::ReAlocateItems() {
  float y = 0.0f;
  for (auto& row : items) {
    if (auto* o = row.item.get()) o->transform().set_localPosition({0, y, 0});
    y -= row.width;
  }
  contentWidth = -y;
}

void ListVertical::AddItem(engine::Object* item, float height) {
  Parent(item, {0, 0, 0});
  items.push_back({item, height});
  ReAlocateItems();
}

void ListVertical::InsertItem(engine::Object* item, float height, int index) {
  Parent(item, {0, 0, 0});
  index = std::clamp(index, 0, static_cast<int>(items.size()));
  items.insert(items.begin() + index, ListItem{item, height});
  // Rows after the new one move down by its height; raising scroll by the same amount keeps them
  // in place on screen.
  scroll += height;
  ReAlocateItems();
}

void ListVertical::RemoveItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  engine::Object::DestroyImmediate(items[static_cast<size_t>(index)].item.get());
  items.erase(items.begin() + index);
  ReAlocateItems();
}

void ListVertical::Clear() {
  for (auto& row : items) engine::Object::DestroyImmediate(row.item.get());
  items.clear();
  contentWidth = 0.0f;
  scroll = 0.0f;
  MoveRoot({0, 0, 0});
}

void ListVertical::ShowIndex(int index, bool animated) {
  if (items.empty()) return;
  const int count = static_cast<int>(items.size());
  // An index of -100, or one past the end, selects the last row.
  const int a = (index >= count || index == -100) ? count - 1 : index;
  if (animated) {
    targetScroll = Clamp(static_cast<float>(a) * itemDistance, 0.0f, contentWidth - width);
    animate = true;
  } else {
    scroll = static_cast<float>(a) * itemDistance;
  }
  deltaPos = 0.0f;
}

void ListVertical::SetScroll(float f, bool anim) {
  if (anim) {
    targetScroll = f;
    animate = true;
  } else {
    scroll = std::max(f, 0.0f);
  }
}

void ListVertical::SetScrollEnd(bool anim) {
  if (anim) {
    targetScroll = contentWidth - width;
    animate = true;
  } else {
    scroll = std::max(contentWidth - width, 0.0f);
  }
}

// Being within 2.2 units on either side counts as the end, so a list still settling there
// qualifies.
bool ListVertical::isScrolledEnd() const { return std::fabs(scroll - (contentWidth - width)) < 2.2f; }

void ListVertical::PointerDown() {
  filling = false;
  oldDragPos = PointerWorld();
}

void ListVertical::PointerDrag() {
  filling = false;
  if (contentWidth < width) return;
  draging = true;
  dragPos = PointerWorld();
  deltaPos = dragPos.y - oldDragPos.y;
  oldDragPos = dragPos;
}

void ListVertical::PointerUp() {
  filling = true;
  draging = false;
  dragPos = PointerWorld();
  deltaPos = dragPos.y - oldDragPos.y;
}

void ListVertical::Update() {
  const float end = contentWidth - width;
  if (animate) {
    if (targetScroll < 0.0f) targetScroll = 0.0f;
    scroll = Ease(scroll, targetScroll);
    // Zeroing the step keeps the momentum and drag branches below from adding to the glide in this
    // frame.
    deltaPos = 0.0f;
    if (std::fabs(scroll - targetScroll) < 0.01f) {
      scroll = targetScroll;
      animate = false;
    }
  }
  if (filling) {
    deltaPos = Ease(deltaPos, 0.0f);
    scroll += deltaPos;
  } else if (draging) {
    scroll += (scroll < 0.0f || scroll > end) ? deltaPos / 3.0f : deltaPos;
  }
  // Runs whenever no drag is under way. Clearing filling past an end stops the momentum, yet the
  // pull back continues on later frames because draging is still false.
  if (filling || !draging) {
    if (contentWidth < width) return;
    if (scroll > end) {
      filling = false;
      deltaPos = 0.0f;
      scroll = Ease(scroll, end);
    }
    if (scroll < 0.0f) {
      scroll = Ease(scroll, 0.0f);
      filling = false;
      deltaPos = 0.0f;
    }
  }
  MoveRoot({0, scroll, 0});
}

}  // namespace ui
