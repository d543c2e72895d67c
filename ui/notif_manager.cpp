/*
 * Queues race banners and shows them one after another. Each static Show method creates a banner
 * from its template, hidden by Init, and appends it to notifs; the manager's FixedUpdate calls
 * Show on the front one. That banner counts its own time, then leaves the queue and destroys its
 * object, which lets the next one come to the front.
 */
#include "ui/notif_manager.h"

#include <algorithm>

#include "engine/animation.h"
#include "engine/sprite.h"
#include "engine/time.h"
#include "ui/custom_text_mesh.h"
#include "ui/detail/scene_static.h"

namespace ui {

// The inited flag makes repeated calls harmless, which matters because SetData and Show call this
// too. Without an animation destroyTime stays 0, and the banner goes at its first physics step
// after being shown.
void Notif::Init() {
  if (inited) return;
  inited = true;
  anim = GetComponent<engine::Animation>();
  destroyTime = anim ? anim->GetClipLength(animationName) : 0.0f;
  if (auto* r = root.get()) r->SetActive(false);
}

void Notif::SetData(const std::string& t, const std::string& d) {
  Init();
  title = t;
  desc = d;
  if (auto* tt = titleTXT.get()) tt->SetText(t);
  if (auto* dt = descTXT.get()) dt->SetText(d);
}

// Called at every physics step for the front banner; the showing flag keeps the animation from
// restarting.
void Notif::Show() {
  if (showing) return;
  Init();
  showing = true;
  if (auto* r = root.get()) r->SetActive(true);
  if (auto* a = anim.get()) a->Play(animationName);
}

void Notif::DestroyNotif() {
  showing = false;
  NotifManager::RemoveMe(this);
  engine::Object::Destroy(&gameObject());
}

// Time counts only while showing, so waiting in the queue does not shorten a banner. At a 0.02 s
// step, a 2 s clip lasts about 100 steps.
void Notif::FixedUpdate() {
  if (!showing) return;
  time += engine::Time::fixedDeltaTime();
  if (time >= destroyTime) DestroyNotif();
}

// Earlier flags get the done colour and the newest plays its animation. With 3 flags and a count
// of 5, the count becomes 3: flags 0 and 1 are coloured and flag 2 turns on. A count of 0 only
// makes the flags active.
void NotifFlagDone::ShowFlags(int count) {
  Init();
  // More captured flags than the template holds: the last flag is the one turning on.
  const int n = static_cast<int>(flags.size());
  count = std::min(count, n);
  for (int i = 0; i < n; ++i) {
    engine::Object* f = flags[static_cast<size_t>(i)].get();
    if (!f) continue;
    f->SetActive(true);
    if (i < count - 1)
      if (engine::Transform* s = f->transform().Find("Flag"))
        if (auto* r = s->gameObject().GetComponent<engine::SpriteRenderer>()) r->color = flagDoneColor;
  }
  if (count >= 1)
    if (engine::Object* last = flags[static_cast<size_t>(count - 1)].get())
      if (auto* a = last->GetComponent<engine::Animation>()) a->Play("FlagTurnOn");
}

// Puts the tick just right of the text, taking the text as centred on its position: at x = 2 with
// a width of 3, the tick goes to 2 + 1.5 + 0.6 = 4.1. This part runs on every call, unlike the
// base Init.
void NotifMissionDone::Init() {
  Notif::Init();
  CustomTextMesh* d = descTXT.get();
  engine::Object* t = tik.get();
  if (!d || !t) return;
  engine::TextMesh* tm = d->GetTextMesh();
  const float half = tm ? tm->bounds().size().x * 0.5f : 0.0f;
  engine::Vector3 p = t->transform().position();
  p.x = d->transform().position().x + half + 0.6f;
  t->transform().set_position(p);
}

NotifManager* NotifManager::p() { return detail::StaticRef<NotifManager>().get(); }

void NotifManager::Awake() { detail::StaticRef<NotifManager>() = this; }

// An instance without a Notif component is destroyed at once rather than left in the scene, and
// null is returned. Without a root, the banner is created at the template's default place.
Notif* NotifManager::Queue(const engine::ObjectTemplate& from) {
  engine::Object* at = root.get();
  engine::Object* o =
      at ? from.Instantiate(at->transform().position(), at->transform().rotation()) : from.Instantiate();
  Notif* n = o ? o->GetComponent<Notif>() : nullptr;
  if (!n) {
    if (o) engine::Object::Destroy(o);
    return nullptr;
  }
  notifs.emplace_back(n);
  return n;
}

void NotifManager::ShowNotif(const std::string& title, const std::string& text) {
  if (NotifManager* m = p())
    if (Notif* n = m->Queue(m->defaultNotif)) {
      n->SetData(title, text);
      n->Init();
    }
}

void NotifManager::ShowPerfectStart() {
  if (NotifManager* m = p())
    if (Notif* n = m->Queue(m->perfectStart)) n->Init();
}

void NotifManager::ShowGoodStart() {
  if (NotifManager* m = p())
    if (Notif* n = m->Queue(m->goodStart)) n->Init();
}

void NotifManager::ShowNitroAddedDriftNotif() {
  if (NotifManager* m = p())
    if (Notif* n = m->Queue(m->nitroAdded)) n->Init();
}

void NotifManager::ShowMissionDoneNotif(const std::string& missionText) {
  if (NotifManager* m = p())
    if (Notif* n = m->Queue(m->missionDone)) {
      n->SetData("", missionText);
      // SetData runs Init before it sets the text, so this second call is what places the tick by
      // the mission text's real width.
      n->Init();
    }
}

void NotifManager::ShowFlagAdded() {
  NotifManager* m = p();
  if (!m) return;
  // The count rises even when no banner can be made, so the next banner still shows the right
  // number of flags.
  m->flagCount += 1;
  if (Notif* n = m->Queue(m->notifFlagDone)) {
    if (auto* f = dynamic_cast<NotifFlagDone*>(n)) f->ShowFlags(m->flagCount);
    n->Init();
  }
}

void NotifManager::RemoveMe(Notif* banner) {
  if (NotifManager* m = p())
    std::erase_if(m->notifs, [banner](const engine::Ref<Notif>& r) { return !r || r.get() == banner; });
}

void NotifManager::FixedUpdate() {
  // Banners destroyed by other means leave empty references; dropping them keeps the front valid
  // and the queue moving.
  std::erase_if(notifs, [](const engine::Ref<Notif>& r) { return !r; });
  if (!notifs.empty()) notifs.front()->Show();
}

}  // namespace ui
