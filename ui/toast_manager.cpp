/*
 * Keeps one manager alive across scenes and lets static code show a short text through it. The
 * first manager to wake registers itself and later ones destroy their own object; Show does
 * nothing while none is registered.
 */
#include "ui/toast_manager.h"

#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/detail/scene_static.h"

namespace ui {

ToastManager* ToastManager::p() { return detail::StaticRef<ToastManager>().get(); }

void ToastManager::Awake() {
  if (ToastManager* other = p(); other && other != this) {
    engine::Object::Destroy(&gameObject());
    return;
  }
  detail::StaticRef<ToastManager>() = this;
  engine::Object::DontDestroyOnLoad(&gameObject());
}

void ToastManager::Show(const std::string& text) {
  ToastManager* m = p();
  if (!m) return;
  engine::Object* cam = engine::Object::FindWithTag("UICamera");
  // Without a tagged camera the toast appears at the manager's own x and y; z is -1 either way.
  const engine::Vector3 at = cam ? cam->transform().position() : m->transform().position();
  engine::Object* o = m->toastTemplate.Instantiate({at.x, at.y, -1.0f}, engine::Quat::identity);
  if (!o) return;
  if (Toast* t = o->GetComponent<Toast>())
    if (auto* tm = t->text.get()) tm->SetText(text);
  engine::Object::Destroy(o, kSeconds);
}

}  // namespace ui
