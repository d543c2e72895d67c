/*
 * Plays the show, loop and hide clips of a warning view and keeps the view active until the hide
 * clip has run out. The showing flag makes repeated Show or Hide calls harmless.
 */
#include "race/inverse_indicator.h"

#include "engine/animation.h"
#include "engine/runtime.h"

namespace race {

namespace {
struct IndicatorState {
  engine::Ref<InverseIndicator> current;
};
}  // namespace

InverseIndicator* InverseIndicator::p() { return engine::State<IndicatorState>().current.get(); }

void InverseIndicator::Awake() {
  engine::State<IndicatorState>().current = this;
  if (!anim) anim = gameObject().GetComponent<engine::Animation>();
}

void InverseIndicator::OnDestroy() {
  auto& s = engine::State<IndicatorState>();
  // Only the registered instance clears the entry, so one that woke later stays reachable.
  if (s.current == this) s.current = nullptr;
}

void InverseIndicator::Show() {
  if (showing) return;
  ++timesShown;
  showing = true;
  // A hide still waiting for its clip would otherwise switch off the view that is about to be
  // shown.
  StopRoutine("HideAfterClip");
  if (engine::Object* v = view.get()) v->SetActive(true);
  if (engine::Animation* a = anim.get()) {
    a->Play(kShowClip);
    a->PlayQueued(kLoopClip);
  }
}

void InverseIndicator::Hide() {
  if (!showing) return;
  showing = false;
  engine::Animation* a = anim.get();
  if (!a) {
    if (engine::Object* v = view.get()) v->SetActive(false);
    return;
  }
  a->Stop();
  a->Play(kHideClip);
  StartRoutine(HideAfterClip(a->GetClipLength(kHideClip)), "HideAfterClip");
}

engine::Routine InverseIndicator::HideAfterClip(float seconds) {
  co_await engine::WaitSeconds(seconds);
  if (engine::Object* v = view.get()) v->SetActive(false);
}

}  // namespace race
