#pragma once
// Helpers that lay a scene out in code: named children, pages over an inactive root view,
// the text and sprite parts of a view, and the clips of its animation.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "ui/custom_text_mesh.h"
#include "ui/push_btn.h"
#include "ui/shadow_text.h"

namespace ui::build {

// A new object under `parent` (none: at the scene's root).
engine::Object* Child(engine::Object* parent, const std::string& name, bool active = true);

// A component of type T on a new child.
template <class T>
T* ChildWith(engine::Object* parent, const std::string& name) {
  return Child(parent, name)->AddComponent<T>();
}

// A page on an inactive object of its own under `parent` (none: at the root), its "Root" view
// inactive too. The object wakes once the caller has wired the page: see Wake.
template <class T>
T* SleepingPage(engine::Object* parent, const std::string& name) {
  engine::Object* o = Child(parent, name, false);
  auto* page = o->AddComponent<T>();
  page->rootView = Child(o, "Root", false);
  return page;
}
template <class T>
T* SleepingPage(const std::string& name) {
  return SleepingPage<T>(nullptr, name);
}

inline void Wake(engine::Component* page) { page->gameObject().SetActive(true); }

// A page as SleepingPage makes it, awake at once.
template <class T>
T* PageObject(engine::Object* parent, const std::string& name) {
  T* page = SleepingPage<T>(parent, name);
  Wake(page);
  return page;
}
template <class T>
T* PageObject(const std::string& name) {
  return PageObject<T>(nullptr, name);
}

// Texts draw through a TextMesh on the same object.
CustomTextMesh* Text(engine::Object* parent, const std::string& name);
ShadowText* Shadow(engine::Object* parent, const std::string& name);
engine::TextMesh* Mesh(engine::Object* parent, const std::string& name);
engine::SpriteRenderer* Sprite(engine::Object* parent, const std::string& name);
CheckBox* Box(engine::Object* parent, const std::string& name);
// `n` check boxes named name0 .. name(n-1).
std::vector<engine::Ref<CheckBox>> Boxes(engine::Object* parent, const std::string& name, int n);

// An animation on `o` holding a clip per name, each `length` seconds; the first is its default.
engine::Animation* Clips(engine::Object* o, std::initializer_list<const char*> names, float length = 1.0f);

}  // namespace ui::build
