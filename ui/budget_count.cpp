/*
 * Shows and hides count badges. BudgetCount only records the wanted state in Set, and Update then
 * springs the scale towards it; SimpleBudget switches its whole object at once.
 */
#include "ui/budget_count.h"

#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/time.h"
#include "ui/custom_text_mesh.h"
#include "ui/shadow_text.h"

namespace ui {

void BudgetCount::Set(const std::string& text) {
  // When hiding, the old text stays in place, so it remains readable while the badge shrinks.
  visible = !(text.empty() || text == "0");
  if (visible)
    if (auto* t = txt.get()) t->SetText(text);
}

void BudgetCount::OnEnable() {
  // Starting from zero makes a visible badge pop up again on each enable.
  if (auto* r = root.get()) r->transform().set_localScale({0, 0, 0});
}

void BudgetCount::Update() {
  if (auto* r = root.get()) {
    const engine::Vector3 target = visible ? engine::Vector3(1.0f) : engine::Vector3(0.0f);
    r->transform().set_localScale(
        Velmo::Core::Util_old::SpringPosition(r->transform().localScale(), target, buffer, 8.0f, 15.0f));
  }
  if (auto* g = lightGlow.get()) g->SetActive(visible);
  if (!visible) return;
  time += engine::Time::deltaTime();
  // The timer advances only while visible, so a hidden badge pauses it.
  if (time > flareInterval) {
    time = 0.0f;
    if (auto* g = lightGlow.get())
      if (auto* a = g->GetComponent<engine::Animation>()) {
        a->Rewind();
        a->Play();
      }
  }
}

void SimpleBudget::SetCount(int count) {
  if (count <= 0) {
    gameObject().SetActive(false);
    return;
  }
  gameObject().SetActive(true);
  if (auto* t = txt.get()) t->SetText(count >= 100 ? "99+" : std::to_string(count));
}

}  // namespace ui
