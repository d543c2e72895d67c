/*
 * Opens a hint window, pages through its texts and closes it with an animation and an optional end
 * call. Show starts at page 0 and Continue goes on through ShowText until the last page, after
 * which Hide runs the closing steps. On an action page the arrow replaces the Continue button, and
 * Action closes the window and passes the press to the real button. Closing can overlap a new
 * opening, so the closing code compares openings_ before it switches the view off.
 */
#include "ui/tutorial_window.h"

#include "engine/animation.h"
#include "engine/sprite.h"
#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/detail/send_handler.h"
#include "ui/page.h"

namespace ui {

namespace {
const std::string& PageText(const std::vector<std::string>& texts, int index) {
  // Static, because the function returns a reference that must stay valid when the index is out of
  // range.
  static const std::string none;
  return index >= 0 && index < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(index)] : none;
}
}  // namespace

void TutorialWindowBase::SetShown(engine::Object* o, bool on) {
  if (o) o->SetActive(on);
}

void TutorialWindowBase::Play(const std::string& clip) {
  if (auto* a = GetComponent<engine::Animation>()) a->Play(clip);
}

void TutorialWindowBase::StartContinueLater() {
  // Stopping the earlier routine leaves at most one pending Continue, so an old wait cannot show
  // the button early.
  StopRoutine(continueLater_);
  continueLater_ = StartRoutine(ShowContinueLater());
}

void TutorialWindowBase::Show() {
  ++openings_;
  isActive = true;
  SetShown(rootView.get(), true);
  Play("TutorialShow");
  ShowText(0);
  // ShowText has just decided whether the first page wants a Continue button; only if it does is
  // the button hidden again and brought back after the 1.2 s wait.
  if (auto* c = continueBtn.get(); c && c->activeSelf()) {
    c->SetActive(false);
    StartContinueLater();
  }
  if (blocksBackKey()) Page::set_backWork(false);
}

engine::Routine TutorialWindowBase::ShowContinueLater() {
  co_await engine::WaitRealSeconds(1.2);
  SetShown(continueBtn.get(), true);
}

void TutorialWindowBase::ShowText(int index) {
  descIndex = index;
  for (auto& o : objects) SetShown(o.get(), false);
  if (index >= 0 && index < static_cast<int>(objects.size())) SetShown(objects[static_cast<size_t>(index)].get(), true);
  // With three texts and haveAction, index 2 is the action page. With no texts the limit is -1, so
  // page 0 already is one.
  if (index >= static_cast<int>(texts.size()) - 1 && haveAction) {
    SetShown(continueBtn.get(), false);
    SetShown(actionArrow.get(), true);
    PlaceFake();
  } else {
    SetShown(continueBtn.get(), true);
    SetShown(actionArrow.get(), false);
  }
  const std::string& text = PageText(texts, index);
  if (text == kHideCharachter) {
    // The marker text plays the hide animation once. The flag stays set until a page with real
    // text comes, and HideSequence reads it so as not to play the animation again.
    if (!isHideCharachter) {
      isHideCharachter = true;
      SetShown(continueBtn.get(), false);
      Play("TutorialHide");
    }
  } else {
    isHideCharachter = false;
    ShowPageText(text);
  }
}

void TutorialWindowBase::ShowPageText(const std::string& text) {
  if (auto* d = descText.get()) d->SetText(text);
}

void TutorialWindowBase::Continue() {
  if (descIndex >= static_cast<int>(texts.size()) - 1)
    Hide(true);
  else
    ShowText(descIndex + 1);
}

void TutorialWindowBase::Action() {
  // The window is marked inactive and the back key restored before the real button's handler runs,
  // so whatever that handler sets afterwards is not undone by this call to Hide.
  Hide(true);
  if (BTN* b = actionBTN.get()) {
    HideFake();
    b->OnMouseUp();
  }
}

void TutorialWindowBase::Hide(bool animate) {
  Page::set_backWork(true);
  SetShown(actionArrow.get(), false);
  SetShown(continueBtn.get(), false);
  StopRoutine(continueLater_);
  isActive = false;
  if (animate) {
    StartRoutine(HideSequence());
  } else {
    // The end action may open this window again. If openings_ was 1 here and the handler calls
    // Show, it becomes 2 and the view is left on.
    const int opening = openings_;
    DoEndAction();
    if (openings_ == opening) SetShown(rootView.get(), false);
  }
}

float TutorialWindowBase::HideWait() { return 0.8f; }

engine::Routine TutorialWindowBase::HideSequence() {
  // Taken before the wait, so an opening during the animation is noticed as well as one made by
  // the end action.
  const int opening = openings_;
  if (!isHideCharachter) {
    Play("TutorialHide");
    co_await engine::WaitRealSeconds(HideWait());
  }
  DoEndAction();
  if (openings_ == opening) SetShown(rootView.get(), false);
}

// Shows a single text without going through ShowText: the page objects, the arrow and descIndex
// stay as they were.
void TutorialWindowBase::OnlyShowIndex(int index) {
  ++openings_;
  isActive = true;
  SetShown(rootView.get(), true);
  Play("TutorialShow");
  if (auto* d = descText.get()) d->SetText(PageText(texts, index));
  SetShown(continueBtn.get(), false);
  StartContinueLater();
}

void TutorialWindowBase::DoEndAction() {
  // Both the object and the handler name must be set; otherwise the window just closes.
  if (endObject && !endFunc.empty()) SendHandler(endObject.get(), endFunc, {}, true);
}

// A window destroyed while open would otherwise leave the back key switched off.
void TutorialWindowBase::OnDestroy() { Page::set_backWork(true); }

const engine::MethodTable& TutorialWindowBase::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("Show", &TutorialWindowBase::Show)
                                               .Add("Continue", &TutorialWindowBase::Continue)
                                               .Add("Action", &TutorialWindowBase::Action)
                                               .Add("Hide", &TutorialWindowBase::Hide)
                                               .Add("OnlyShowIndex", &TutorialWindowBase::OnlyShowIndex)
                                               .Add("HideCharachter", &TutorialWindowBase::HideCharachter);
  return table;
}

// --- TutorialWindow -----------------------------------------------------------------------

void TutorialWindow::Start() {
  if (engine::Object* r = rootView.get())
    if (engine::Transform* fake = r->transform().Find("actionButtonFake"))
      actionButtonFake = fake->gameObject().GetComponent<engine::SpriteRenderer>();
  if (isActive) Show();
}

// Lays a copy of the action button's sprite over the real button, with the same position, rotation
// and overall size. Without a button or a copy nothing happens; without a renderer on the button
// its own transform is used and the copy keeps its sprite.
void TutorialWindow::PlaceFake() {
  BTN* b = actionBTN.get();
  engine::SpriteRenderer* fake = actionButtonFake.get();
  if (!b || !fake) return;
  engine::SpriteRenderer* real = b->GetSpriteRenderer();
  if (!real) real = b->GetComponent<engine::SpriteRenderer>();
  if (real) fake->sprite = real->sprite;
  engine::Transform& from = real ? real->transform() : b->transform();
  engine::Transform& to = fake->transform();
  to.set_position(from.position());
  to.set_rotation(from.rotation());
  const engine::Vector3 world = from.lossyScale();
  const engine::Vector3 parent = to.parent() ? to.parent()->lossyScale() : engine::Vector3(1.0f);
  // Local scale is the wanted world scale divided by the parent's: 2 under a parent of 0.5 gives
  // 4. An axis where the parent is 0 takes the world value, avoiding a division by zero.
  to.set_localScale({parent.x != 0 ? world.x / parent.x : world.x, parent.y != 0 ? world.y / parent.y : world.y,
                     parent.z != 0 ? world.z / parent.z : world.z});
  fake->gameObject().SetActive(true);
}

void TutorialWindow::HideFake() {
  if (auto* f = actionButtonFake.get()) f->gameObject().SetActive(false);
}

// Closes with the animation but, unlike Hide, never calls the end action.
void TutorialWindow::Close() {
  Page::set_backWork(true);
  SetShown(actionArrow.get(), false);
  SetShown(continueBtn.get(), false);
  StopRoutine(continueLater_);
  StartRoutine(CloseSequence());
}

engine::Routine TutorialWindow::CloseSequence() {
  const int opening = openings_;
  Play("TutorialHide");
  co_await engine::WaitRealSeconds(0.8);
  if (openings_ == opening) SetShown(rootView.get(), false);
}

void TutorialWindow::SetContinueBtnText(const std::string& text) {
  if (engine::Object* c = continueBtn.get())
    if (engine::Transform* t = c->transform().Find("root/Text"))
      if (auto* ctm = t->gameObject().GetComponent<CustomTextMesh>()) ctm->SetText(text);
}

const engine::MethodTable& TutorialWindow::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&TutorialWindowBase::methods()).Add("Close", &TutorialWindow::Close);
  return table;
}

// --- TutorialMiniCircleWindow -------------------------------------------------------------

void TutorialMiniCircleWindow::Awake() {
  // A window not marked active in the scene starts hidden; an active one is opened by Start.
  if (!isActive) SetShown(rootView.get(), false);
}

void TutorialMiniCircleWindow::Start() {
  if (isActive) Show();
}

void TutorialMiniCircleWindow::SetText(const std::string& text) {
  if (CustomTextMesh* t = tempText.get()) {
    // The text is set before its bounds are read, so the balloon fits the new text and not the
    // previous one.
    t->SetText(text);
    const float s = transform().localScale().x;
    engine::TextMesh* tm = t->GetTextMesh();
    if (auto* b = balloon.get(); b && tm && s != 0.0f) {
      const engine::Vector3 size = tm->bounds().size();
      // The bounds are divided by this object's x scale, then a margin is added: a 4 by 1 text at
      // scale 2 gives 2.9 by 1.15.
      b->size = {size.x / s + 0.9f, size.y / s + 0.65f};
    }
  }
  if (auto* d = descText.get()) d->SetText(text);
}

float TutorialMiniCircleWindow::HideWait() {
  auto* a = GetComponent<engine::Animation>();
  // Waits as long as the clip lasts, or not at all when there is no animation to play.
  return a ? a->GetClipLength("TutorialHide") : 0.0f;
}

}  // namespace ui
