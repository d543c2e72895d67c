/*
 * Static calls set a target and raise an animation flag on the scene's one manager, which Awake
 * records; without a manager they do nothing. Update then moves the value of each raised flag,
 * writes it to the scene object and lowers the flag once the cover has settled, so idle covers
 * cost almost nothing. Covers are activated by the calls and deactivated by Update when they are
 * fully clear. Page changes run as a routine on top of the black fade.
 */
#include "ui/fade_manager.h"

#include <cmath>

#include "engine/sprite.h"
#include "engine/time.h"
#include "ui/detail/scene_static.h"
#include "ui/page.h"

namespace ui {

using engine::Mathf::Lerp;

FadeManager* FadeManager::p() { return detail::StaticRef<FadeManager>().get(); }

void FadeManager::Awake() { detail::StaticRef<FadeManager>() = this; }

// Raising the flags makes the first Update bring the scene objects in line with the fields: with
// the defaults fadeVal 1 and fadeTarget 0 the scene opens out of black.
void FadeManager::Start() { animCfade = animFade = animWFade = true; }

void FadeManager::SetFade(bool on) {
  FadeManager* m = p();
  if (!m) return;
  m->fadeTarget = on ? 1.0f : 0.0f;
  if (auto* f = m->fade.get()) f->gameObject().SetActive(true);
  m->animFade = true;
}

void FadeManager::SetFadeCinematic(bool on) {
  FadeManager* m = p();
  if (!m) return;
  m->cFadeTarget = on ? 1.0f : 0.0f;
  for (auto& bar : m->cinematicFades)
    if (auto* b = bar.get()) b->SetActive(true);
  m->animCfade = true;
}

// start is the first opacity and speed the opacity lost per second: 1 and 2 clear the screen in
// half a second.
void FadeManager::FlashWhite(float start, float speed) {
  FadeManager* m = p();
  if (!m) return;
  m->wFadeVal = start;
  m->wfadeSpeed = speed;
  if (auto* w = m->whiteFade.get()) w->gameObject().SetActive(true);
  m->animWFade = true;
}

void FadeManager::ChangePageWithFade(Page* previous, Page* next) {
  if (FadeManager* m = p()) m->StartRoutine(m->ChangePage(previous, next, 1.3f, true));
}

void FadeManager::BackPageWithFade(Page* previous, Page* next) {
  if (FadeManager* m = p()) m->StartRoutine(m->ChangePage(previous, next, 1.2f, false));
}

// The pages are held as Refs and looked up after the wait, because either may be gone by then. The
// swap must happen under full black: the fade snaps to its target after roughly half a second,
// well within both waits.
engine::Routine FadeManager::ChangePage(engine::Ref<Page> previous, engine::Ref<Page> next, float wait,
                                        bool setBackLink) {
  SetFade(true);
  co_await engine::WaitSeconds(wait);
  if (Page* prev = previous.get()) prev->Hide();
  if (Page* n = next.get()) {
    if (setBackLink)
      n->Show(previous.get());
    else
      n->Show();
  }
  SetFade(false);
}

void FadeManager::Update() {
  const float dt = engine::Time::deltaTime();
  if (animCfade) {
    cFadeVal = Lerp(cFadeVal, cFadeTarget, dt * 7.0f);
    if (std::fabs(cFadeVal - cFadeTarget) < 0.1f) cFadeVal = cFadeTarget;
    engine::Object* first = cinematicFades.empty() ? nullptr : cinematicFades.front().get();
    const float firstScale = first ? first->transform().localScale().y : 0.0f;
    // The bar's real scale is checked too, because cFadeVal can snap to 0 while the bar still has
    // last frame's scale. The last branch then writes the 0, and the next frame switches the bars
    // off.
    if (cFadeVal == 0.0f && cFadeTarget == 0.0f && (!first || firstScale < 0.001f)) {
      for (auto& bar : cinematicFades)
        if (auto* b = bar.get()) b->SetActive(false);
      animCfade = false;
    } else if (cFadeVal == 1.0f && cFadeTarget == 1.0f && (!first || firstScale > 0.99f)) {
      animCfade = false;
    } else {
      for (auto& bar : cinematicFades)
        if (auto* b = bar.get()) b->transform().set_localScale({1.0f, cFadeVal, 1.0f});
    }
  }
  if (animFade) {
    fadeVal = Lerp(fadeVal, fadeTarget, dt * 5.0f);
    // Easing alone only approaches its target, so the last tenth is jumped: 0.92 on the way to 1
    // becomes 1.
    if (std::fabs(fadeVal - fadeTarget) < 0.1f) fadeVal = fadeTarget;
    engine::SpriteRenderer* f = fade.get();
    // The drawn alpha trails fadeVal by a frame; without a renderer the value itself lets the fade
    // finish.
    const float alpha = f ? f->color.a : fadeVal;
    if (fadeTarget == 0.0f && alpha < 0.01f) {
      fadeVal = 0.0f;
      if (f) {
        f->color = engine::Color(0, 0, 0, 0);
        f->gameObject().SetActive(false);
      }
      animFade = false;
    } else if (fadeTarget == 1.0f && alpha > 0.99f) {
      fadeVal = 1.0f;
      if (f) f->color = engine::Color(0, 0, 0, 1);
      animFade = false;
    } else if (f) {
      f->color = engine::Color(0, 0, 0, fadeVal);
    }
  }
  if (animWFade) {
    wFadeVal = std::max(wFadeVal - wfadeSpeed * dt, 0.0f);
    if (wFadeVal <= 0.001f) {
      wFadeVal = 0.0f;
      animWFade = false;
      if (auto* w = whiteFade.get()) w->gameObject().SetActive(false);
    }
    if (auto* w = whiteFade.get()) w->color = engine::Color(1, 1, 1, wFadeVal);
  }
}

}  // namespace ui
