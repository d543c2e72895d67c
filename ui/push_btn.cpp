/*
 * Drives a hold button and a check box by swapping sprites. A press sets the button's sprite and
 * target scale at once, and Update then eases the transform toward that target.
 */
#include "ui/push_btn.h"

#include "engine/input.h"
#include "engine/time.h"

namespace ui {

void PushBTN::SetTouched(bool on) {
  isTouched = on;
  targetScale = on ? touchScale : 1.0f;
  if (auto* r = renderer.get()) r->sprite = on ? state1 : state0;
}

void PushBTN::SetVisible(bool on) {
  if (on == vis) return;
  vis = on;
  // Hiding only fades the sprite; SetTouched does not look at vis, so presses still register.
  if (auto* r = renderer.get()) r->color = engine::Color(1, 1, 1, on ? 1.0f : 0.3f);
}

void PushBTN::Start() {
  if (auto* r = renderer.get()) r->sprite = state0;
  isTouched = false;
  firstScale = transform().localScale();
}

void PushBTN::Update() {
  if (touchScale != 1.0f) {
    scale = engine::Mathf::Lerp(scale, targetScale, engine::Time::deltaTime() * 10.0f);
    transform().set_localScale(firstScale * scale);
  }
  if (useMouse) {
    const bool held = engine::Input::GetMouseButton(0);
    if (held != isTouched) SetTouched(held);
  }
}

void CheckBox::SetValue(bool v) {
  value = v;
  UpdateUI();
}

void CheckBox::UpdateUI() {
  if (auto* r = renderer.get()) r->sprite = value ? trueSprite : falseSprite;
}

}  // namespace ui
