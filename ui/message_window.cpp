/*
 * Opens a modal message, waits for a button and passes the choice on by handler name. A caller
 * sets the buttons with SetOkBtn or SetYesNoBtn and opens the window with Show; a press goes
 * through DoBtn, which notifies the target and closes the window. Opening and closing share one
 * routine slot, so only the latest sequence runs.
 */
#include "ui/message_window.h"

#include "engine/animation.h"
#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/detail/scene_static.h"
#include "ui/detail/send_handler.h"
#include "ui/page.h"

namespace ui {

MessageWindow* MessageWindow::p() { return detail::StaticRef<MessageWindow>().get(); }

void MessageWindow::Awake() { detail::StaticRef<MessageWindow>() = this; }

void MessageWindow::ShowButtons(bool ok, bool yesNo) {
  if (auto* b = okBtn.get()) b->gameObject().SetActive(ok);
  if (auto* b = yesBtn.get()) b->gameObject().SetActive(yesNo);
  if (auto* b = noBtn.get()) b->gameObject().SetActive(yesNo);
}

void MessageWindow::Show(MessageWindowType t, const std::string& text) {
  type = t;
  if (auto* d = descText.get()) d->SetText(text);
  isActive = true;
  if (auto* r = rootView.get()) r->SetActive(true);
  Page::set_backWork(false);
  StartSequence(ShowSequence());
}

// The buttons stay hidden for the 0.8 s of the opening, so nothing can be pressed before the text
// is in place. The wait uses real time, so a changed game time scale does not stretch it.
engine::Routine MessageWindow::ShowSequence() {
  ShowButtons(false, false);
  if (auto* a = GetComponent<engine::Animation>()) a->Play("TutorialShow");
  co_await engine::WaitRealSeconds(0.8);
  if (type == MessageWindowType::ok)
    ShowButtons(true, false);
  else
    ShowButtons(false, true);
}

// The button calls this window's DoBtn with the handler name as its parameter, rather than the
// caller's target, so that every choice also closes the window. An empty label keeps the button's
// present text.
void MessageWindow::SetButton(BTN* b, const std::string& label, const std::string& handler) {
  if (!b) return;
  if (!label.empty()) b->SetText(label);
  b->SetObj(&gameObject());
  b->SetFunc("DoBtn");
  b->SetParam(handler);
}

void MessageWindow::SetOkBtn(const std::string& label, engine::Object* target, const std::string& handler) {
  obj = target;
  SetButton(okBtn.get(), label, handler);
}

void MessageWindow::SetYesNoBtn(const std::string& yesLabel, const std::string& noLabel, engine::Object* target,
                                const std::string& yesHandler, const std::string& noHandler) {
  obj = target;
  SetButton(yesBtn.get(), yesLabel, yesHandler);
  SetButton(noBtn.get(), noLabel, noHandler);
}

// A missing target is logged, but the window still closes; otherwise the player would be stuck
// behind it with the back key off.
void MessageWindow::DoBtn(std::string handler) {
  if (obj)
    SendHandler(obj.get(), handler, {}, true);
  else
    engine::Log::Error("SendMessage " + handler + " has no receiver!");
  Hide(true);
}

// The back key and isActive change at once, while an animated close keeps the view on screen for
// another 0.8 s.
void MessageWindow::Hide(bool animate) {
  Page::set_backWork(true);
  isActive = false;
  if (animate) {
    StartSequence(HideSequence());
  } else {
    // A sequence still waiting would otherwise change the buttons or the view after this immediate
    // close.
    StopRoutine(sequence_);
    if (auto* r = rootView.get()) r->SetActive(false);
  }
}

void MessageWindow::StartSequence(engine::Routine sequence) {
  StopRoutine(sequence_);
  sequence_ = StartRoutine(std::move(sequence));
}

engine::Routine MessageWindow::HideSequence() {
  ShowButtons(false, false);
  if (auto* a = GetComponent<engine::Animation>()) a->Play("TutorialHide");
  co_await engine::WaitRealSeconds(0.8);
  if (auto* r = rootView.get()) r->SetActive(false);
}

const engine::MethodTable& MessageWindow::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("DoBtn", &MessageWindow::DoBtn).Add("Hide", &MessageWindow::Hide);
  return table;
}

}  // namespace ui
