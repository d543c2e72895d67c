/*
 * Builds parts of a scene from small factories. Each part helper makes a named object through
 * Child, then adds the components to it and returns the one the caller will wire up. Clips
 * differs: it adds an animation to an object that already exists.
 */
#include "ui/scene_build.h"

namespace ui::build {

engine::Object* Child(engine::Object* parent, const std::string& name, bool active) {
  engine::Object* o = engine::Object::Create(name);
  if (parent) o->transform().SetParent(&parent->transform(), false);
  o->SetActive(active);
  return o;
}

CustomTextMesh* Text(engine::Object* parent, const std::string& name) {
  engine::Object* o = Child(parent, name);
  o->AddComponent<engine::TextMesh>();
  return o->AddComponent<CustomTextMesh>();
}

ShadowText* Shadow(engine::Object* parent, const std::string& name) {
  engine::Object* o = Child(parent, name);
  // ShadowText finds its TextMesh with GetComponent on its own object, so both must sit on the
  // same one. Its shadow mesh is left unset for the caller.
  o->AddComponent<engine::TextMesh>();
  return o->AddComponent<ShadowText>();
}

engine::TextMesh* Mesh(engine::Object* parent, const std::string& name) { return ChildWith<engine::TextMesh>(parent, name); }

engine::SpriteRenderer* Sprite(engine::Object* parent, const std::string& name) {
  return ChildWith<engine::SpriteRenderer>(parent, name);
}

CheckBox* Box(engine::Object* parent, const std::string& name) { return ChildWith<CheckBox>(parent, name); }

std::vector<engine::Ref<CheckBox>> Boxes(engine::Object* parent, const std::string& name, int n) {
  std::vector<engine::Ref<CheckBox>> boxes;
  for (int i = 0; i < n; ++i) boxes.push_back(Box(parent, name + std::to_string(i)));
  return boxes;
}

engine::Animation* Clips(engine::Object* o, std::initializer_list<const char*> names, float length) {
  auto* anim = o->AddComponent<engine::Animation>();
  anim->playAutomatically = false;
  for (const char* n : names) anim->AddClip(n, length);
  // With no names there is no first element to read, so the default clip is left alone.
  if (names.size()) anim->defaultClip = *names.begin();
  return anim;
}

}  // namespace ui::build
