/*
 * Plays a story dialogue as one coroutine, which taps steer through two flags. Awake stores the
 * page in the engine's state; Play finds it there, lowers the flags and starts Playing, which
 * works through the speakers and their sentences. Continue and Skip raise nextFlag and skipFlag,
 * and the coroutine looks at them between its waits. Meanwhile OnFrame turns the targets show and
 * size, set by the coroutine, into gliding weights. The end action runs at once when nothing can
 * be played, else as the coroutine's last step.
 */
#include "campaign/dialogue_menu.h"

#include <algorithm>

#include "engine/animation.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/utf8.h"

namespace campaign {

namespace {

struct DialogueState {
  engine::Ref<DialogueMenu> p;
};
DialogueState& State() { return engine::State<DialogueState>(); }

// Stops on the target instead of passing it: Toward(0.9, 1, 0.25) gives 1, not 1.15.
float Toward(float from, float to, float step) {
  return from < to ? std::min(to, from + step) : std::max(to, from - step);
}

void SetActive(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::Object* obj = o.get()) obj->SetActive(on);
}

}  // namespace

DialogueMenu* DialogueMenu::p() { return State().p.get(); }
bool DialogueMenu::CanPlay() { return p() != nullptr; }

void DialogueMenu::Awake() { State().p = this; }

void DialogueMenu::OnDestroy() {
  // Cleared only while the entry is still this page, so a page that woke later keeps its place
  // when an older one goes.
  if (State().p == this) State().p = nullptr;
}

void DialogueMenu::Play(const DialogueClip* clip, std::function<void()> onEnd) {
  DialogueMenu* page = p();
  if (!page || !clip) {
    if (onEnd) onEnd();
    return;
  }
  // Playing never lowers skipFlag, so a skip in the last dialogue would cut this one short without
  // the reset.
  page->nextFlag = false;
  page->skipFlag = false;
  // Playing takes its clip by value: the coroutine reads it over many frames, when the caller's
  // own clip may be gone.
  page->StartRoutine(page->Playing(*clip, std::move(onEnd)), "DialoguePlaying");
}

void DialogueMenu::Continue() {
  nextFlag = true;
  SetActive(continueBtn, false);
}

void DialogueMenu::Skip() {
  skipFlag = true;
  SetActive(skipBtn, false);
  // Releases the coroutine when it is waiting for nextFlag after a whole sentence; it then meets
  // skipFlag and leaves the loop.
  Continue();
}

void DialogueMenu::ResetAnim() {
  showWeight = sizeWeight = 0.0f;
  showW = sizeW = 0.0f;
  show = size = false;
}

void DialogueMenu::OnFrame() {
  Page::OnFrame();
  if (!visible) return;
  if (engine::Input::GetMouseButtonUp(0)) Continue();
  const float dt = engine::Time::deltaTime();
  // The step is the frame's time, so a full swing from 0 to 1 takes one second; curveAnim then
  // shapes the result.
  showW = Toward(showW, show ? 1.0f : 0.0f, dt);
  sizeW = Toward(sizeW, size ? 1.0f : 0.0f, dt);
  showWeight = curveAnim.Evaluate(showW);
  sizeWeight = curveAnim.Evaluate(sizeW);
}

engine::Routine DialogueMenu::Playing(DialogueClip clip, std::function<void()> onEnd) {
  playing = true;
  SetActive(continueBtn, false);
  visible = true;
  SetActive(rootView, true);
  SetActive(rootItem, false);
  co_await engine::WaitSeconds(0.5);
  SetActive(rootItem, true);
  ResetAnim();
  for (const DialogueClip::DialogueItem& item : clip.items) {
    ResetAnim();
    if (engine::SpriteRenderer* portrait = charachter.get())
      portrait->sprite = item.charachter.empty() ? nullptr : engine::Sprites::Load(item.charachter);
    const bool right = item.position == DialogueClip::DialogueItem::Position::right;
    if (engine::Object* group = rootItem.get()) {
      engine::Vector3 s = group->transform().localScale();
      s.x = right ? 1.0f : -1.0f;
      group->transform().set_localScale(s);
    }
    for (engine::TextMesh* t : {text.get(), textTemp.get()})
      if (t) {
        t->anchor = right ? engine::TextAnchor::UpperRight : engine::TextAnchor::UpperLeft;
        t->alignment = right ? engine::TextAlignment::Right : engine::TextAlignment::Left;
      }
    for (size_t k = 0; k < item.scentences.size(); ++k) {
      const auto& sentence = item.scentences[k];
      if (engine::TextMesh* measure = textTemp.get()) {
        measure->text = sentence.message;
        const engine::Vector2 measured = measure->LocalSize();
        // The measured size is divided by the page's scale before the margin is added: 3.0 by 1.0
        // at scale 0.5 makes a balloon of 6.9 by 2.65. The lower bound keeps a page scaled to zero
        // from dividing by zero.
        const float scale = std::max(0.001f, std::abs(gameObject().transform().localScale().x));
        if (engine::SpriteRenderer* b = balloon.get()) b->size = {measured.x / scale + 0.9f, measured.y / scale + 0.65f};
      }
      show = true;
      size = sentence.isBig;
      if (skipFlag) break;
      co_await engine::WaitSeconds(0.5);
      animatorBalloon.show = true;
      ++animatorBalloon.clocks;
      if (engine::TextMesh* t = text.get()) t->text.clear();
      if (skipFlag) break;
      co_await engine::WaitSeconds(0.5);
      // Typing goes by code points, because cutting UTF-8 by bytes would split the Persian
      // letters.
      const std::u32string letters = engine::Utf::ToCodePoints(sentence.message);
      std::u32string typed;
      for (const char32_t letter : letters) {
        if (skipFlag) break;
        if (nextFlag) {
          // Lowered here so that the tap which completes the sentence does not also pass the wait
          // below.
          nextFlag = false;
          break;
        }
        typed += letter;
        if (engine::TextMesh* t = text.get()) t->text = engine::Utf::FromCodePoints(typed);
        co_await engine::WaitSeconds(kCharSeconds);
        if (letter == U' ') co_await engine::WaitSeconds(kSpaceSeconds);
      }
      if (skipFlag) break;
      if (engine::TextMesh* t = text.get()) t->text = sentence.message;
      SetActive(continueBtn, true);
      while (!nextFlag) co_await engine::NextFrame();
      nextFlag = false;
      animatorBalloon.show = false;
      ++animatorBalloon.clocks;
      // The last sentence goes without the short pause, as the speaker's closing wait follows
      // directly.
      if (k + 1 == item.scentences.size() || skipFlag) break;
      co_await engine::WaitSeconds(0.3);
    }
    show = false;
    co_await engine::WaitSeconds(0.6);
  }
  SetActive(rootItem, false);
  if (clip.hideOnEnd) {
    if (engine::Object* root = rootView.get())
      if (auto* anim = root->GetComponent<engine::Animation>()) anim->Play("HideDialogueMenu");
    co_await engine::WaitSeconds(0.5);
    SetActive(rootView, false);
    visible = false;
  }
  playing = false;
  // Called last, with playing already false and the page hidden if the clip asked for that.
  if (onEnd) onEnd();
}

const engine::MethodTable& DialogueMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("Continue", &DialogueMenu::Continue)
                                               .Add("Skip", &DialogueMenu::Skip);
  return table;
}

}  // namespace campaign
