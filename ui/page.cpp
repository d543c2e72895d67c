/*
 * Opens and closes menu pages and leads the back key from one page to the one before it. Show
 * makes a page current, activates its view and runs Init; Hide runs OnHideMenu and deactivates the
 * view. Both put off the visible flag to the end of the frame. The current page and the back-key
 * switch are shared by all pages, and the switch starts off.
 */
#include "ui/page.h"

#include "engine/input.h"
#include "engine/loop.h"
#include "engine/runtime.h"
#include "engine/routine.h"

namespace ui {

namespace {

struct PageStatics {
  engine::Ref<Page> current;
  bool backWork = false;
};

PageStatics& S() { return engine::State<PageStatics>(); }

}  // namespace

// The visible flag changes after the frame has been drawn.
engine::Routine ApplyVisibleAtEndOfFrame(engine::Ref<Page> page, bool value) {
  co_await engine::EndOfFrame();
  Page* p = page.get();
  if (!p || p->pendingVisible_ != value) co_return;  // a later request in the frame replaced it
  p->pendingVisible_.reset();
  p->visible = value;
}

// Compares with the pending value if there is one, so Show followed by Hide in one frame ends
// hidden: the second request replaces the first, whose routine then finds a different value and
// stops.
void Page::ScheduleVisible(bool value) {
  const bool differs = pendingVisible_ ? *pendingVisible_ != value : visible != value;
  if (!differs) return;
  pendingVisible_ = value;
  engine::Routines::Start(ApplyVisibleAtEndOfFrame(engine::Ref<Page>(this), value));
}

Page* Page::currentPage() { return S().current.get(); }
bool Page::backWork() { return S().backWork; }
void Page::set_backWork(bool on) { S().backWork = on; }

// The page is current and its view active before Init, so overrides can rely on both.
void Page::Show() {
  S().current = this;
  if (auto* root = rootView.get()) root->SetActive(true);
  Init();
  ScheduleVisible(true);
}

void Page::Show(Page* back) {
  backPage = back;
  Show();
}

void Page::Hide() {
  OnHideMenu();
  if (auto* root = rootView.get()) root->SetActive(false);
  ScheduleVisible(false);
}

// Uses the plain Show, which keeps the earlier page's own backPage, so the chain can be walked
// back further.
void Page::Back() {
  Hide();
  if (Page* back = backPage.get()) back->Show();
}

// As visible changes only after drawing, a hidden page reopened by Back does not react to the same
// key release and close as well.
void Page::OnFrame() {
  if (visible && engine::Input::GetKeyUp("escape") && currentPage() == this && backWork()) Back();
}

std::shared_ptr<const engine::Sprite> Page::GetSpriteByName(const std::string& name) {
  for (const auto& s : engine::Sprites::LoadAll("MenuSprites/Buttons"))
    if (s->name == name) return s;
  return nullptr;
}

void Page::Start() {
  if (visible)
    Show();
  else
    Hide();
}

const engine::MethodTable& Page::methods() const {
  // The cast selects the Show without arguments from the two overloads.
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("Show", static_cast<void (Page::*)()>(&Page::Show))
                                               .Add("Hide", &Page::Hide)
                                               .Add("Back", &Page::Back);
  return table;
}

}  // namespace ui
