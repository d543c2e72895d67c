/*
 * Turns touches into one delayed call of a named handler. A press resets the gesture, drags add up
 * sideways travel, and the release (or the press, with workWithMouseDown) runs Click, which
 * applies the lock and starts ClickSequence. The sequence plays the effects, waits, and only then
 * looks at dragged to decide whether the call goes out. The count of running sequences keeps a new
 * press from wiping a mark that one of them still has to read.
 */
#include "ui/btn.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/time.h"
#include "ui/detail/send_handler.h"
#include "ui/menu_sound_manager.h"
#include "ui/scroll_list.h"

namespace ui {

engine::Camera* FindUICamera() {
  engine::Object* o = engine::Object::FindWithTag("UICamera");
  return o ? o->GetComponent<engine::Camera>() : nullptr;
}

void BTN::Awake() {
  UICamera = FindUICamera();
  anim = GetComponent<engine::Animation>();
}

void BTN::SetText(const std::string& t) {
  if (auto* tm = textMesh.get()) tm->text = t;
  if (auto* sh = shadowText.get()) sh->text = t;
}

void BTN::SetTextColor(const engine::Color& c) {
  if (auto* tm = textMesh.get()) tm->color = c;
}

// The child "Texture" is looked up once, and a miss is remembered too: a child added after the
// first call is not found.
engine::SpriteRenderer* BTN::GetSpriteRenderer() {
  if (!textureLooked_) {
    textureLooked_ = true;
    if (engine::Transform* t = transform().Find("Texture"))
      texture_ = t->gameObject().GetComponent<engine::SpriteRenderer>();
  }
  return texture_.get();
}

void BTN::SetTexture(std::shared_ptr<const engine::Sprite> sprite) {
  if (auto* r = GetSpriteRenderer()) r->sprite = std::move(sprite);
}

std::shared_ptr<const engine::Sprite> BTN::GetTexture() {
  auto* r = GetSpriteRenderer();
  return r ? r->sprite : nullptr;
}

void BTN::SetTextureOrder(int order) {
  if (auto* r = GetSpriteRenderer()) r->sortingOrder = order;
}

void BTN::SetTextureColor(const engine::Color& c) {
  if (auto* r = GetSpriteRenderer()) r->color = c;
}

engine::Vector3 BTN::PointerWorld() {
  // Looks again when Awake found no camera or the camera has since gone. With none at all every
  // position is zero, so a drag measures no travel and cancels nothing.
  if (!UICamera) UICamera = FindUICamera();
  engine::Camera* cam = UICamera.get();
  return cam ? cam->ScreenToWorldPoint(engine::Input::mousePosition()) : engine::Vector3(0.0f);
}

ScrollListBase* BTN::List() const { return isInList ? gameObject().GetComponentInParent<ScrollListBase>() : nullptr; }

void BTN::OnMouseDown() {
  if (ScrollListBase* list = List()) list->PointerDown();
  flag = true;
  // A mark left by a drag that clicked nothing does not outlive its gesture; one that a click
  // sequence is still to read stays, so a touch right after a flick does not call the handler.
  if (pendingSequences_ == 0) dragged = false;
  if (workWithMouseDown) Click();
  // Both positions start at the press point, so the first drag step is measured from there.
  oldDragPos = dragPos = PointerWorld();
  dis = 0.0f;
}

void BTN::OnMouseDrag() {
  if (!isInList) return;
  if (ScrollListBase* list = List()) list->PointerDrag();
  dragPos = PointerWorld();
  // Adds up the size of each sideways step, not the net distance: 0.2 right and 0.2 back make 0.4,
  // which passes 0.3 and cancels. Vertical movement does not count.
  dis += std::fabs(dragPos.x - oldDragPos.x);
  if (dis > kDragCancel) dragged = true;
  oldDragPos = dragPos;
}

void BTN::OnMouseUp() {
  if (ScrollListBase* list = List()) list->PointerUp();
  // OnMouseExit clears flag, so a release after the pointer has left does not click, even if it
  // came back; the next press sets flag again.
  if (flag && !workWithMouseDown) Click();
}

void BTN::OnMouseExit() { flag = false; }

void BTN::Click() {
  const float now = engine::Time::time();
  // A click at 10 s locks until 12 s; one at exactly 12 s passes. The initial nextTime of -1 lets
  // the first click through.
  if (preventQuickClick && now < nextTime) return;
  nextTime = now + kLockSeconds;
  StartRoutine(ClickSequence(true));
}

engine::Routine BTN::ClickSequence(bool withSound) {
  // Counted while it runs; the count is left alone once the button is gone.
  struct Pending {
    // A Ref rather than a plain pointer, because the button may be destroyed during the wait,
    // before this destructor runs.
    engine::Ref<BTN> button;
    explicit Pending(BTN* b) : button(b) { ++b->pendingSequences_; }
    ~Pending() {
      if (BTN* b = button.get()) --b->pendingSequences_;
    }
  } pending(this);
  if (withSound)
    if (MenuSoundManager* sound = MenuSoundManager::p()) sound->PlayClick(0);
  float a = 0.0f, b = 0.0f;
  if (engine::Animation* glow = clickGlow.get()) {
    a = glow->GetClipLength("BTNGlowEffect");
    glow->Rewind("BTNGlowEffect");
    glow->Play("BTNGlowEffect");
  }
  if (!clickAnim.empty())
    if (engine::Animation* own = anim.get()) {
      own->Rewind(clickAnim);
      own->Play(clickAnim);
      b = own->GetClipLength(clickAnim);
    }
  // Waits for the longer clip: glow 0.5 s and own animation 0.8 s give 0.8 s. A missing clip
  // counts as 0.
  if (waitUntilAnimationEnd)
    co_await engine::WaitSeconds(std::max(a, b));
  else
    co_await engine::EndOfFrame();
  dis = 0.0f;
  // Read after the wait, so a drag that follows a click on press can still cancel it. Clearing the
  // mark lets the next click work.
  if (dragged) {
    dragged = false;
    co_return;
  }
  if (obj && !func.empty()) {
    // An empty param means a call with no argument, so a handler cannot be sent an empty text this
    // way.
    if (param.empty())
      SendHandler(obj.get(), func);
    else
      SendHandler(obj.get(), func, std::string(param));
  }
}

const engine::MethodTable& BTN::methods() const {
  // Built once and shared by all buttons; it extends the base component's table, so inherited
  // names stay callable.
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("Click", &BTN::Click)
                                               .Add("SetText", &BTN::SetText)
                                               .Add("SetFunc", &BTN::SetFunc)
                                               .Add("SetParam", &BTN::SetParam);
  return table;
}

void ColorBTN::SetColor(const engine::Color& c) {
  if (engine::Transform* t = transform().Find("Texture"))
    if (auto* r = t->gameObject().GetComponent<engine::SpriteRenderer>()) r->color = c;
}

void ColorBTN::SetSelected(bool on) {
  if (auto* s = selected.get()) s->SetActive(on);
}

void OtherItemBTN::SetSelected(bool on) {
  if (auto* s = selected.get()) s->SetActive(on);
}

void BTNDown::SetTexture(std::shared_ptr<const engine::Sprite> sprite) {
  if (engine::Transform* t = transform().Find("Texture"))
    if (auto* r = t->gameObject().GetComponent<engine::SpriteRenderer>()) r->sprite = std::move(sprite);
}

// Goes straight to the sequence and past Click, so nextTime is neither read nor set.
void BTNDown::OnMouseDown() { StartRoutine(ClickSequence(false)); }

}  // namespace ui
