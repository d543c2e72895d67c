/*
 * Runs the builders held by templates and keeps templates by path in engine state; a loaded
 * template is a copy that shares its builder.
 */
#include "engine/object_template.h"

#include <map>

#include "engine/runtime.h"

namespace engine {
namespace {
struct TemplateRegistry {
  std::map<std::string, ObjectTemplate> byPath;
};
std::map<std::string, ObjectTemplate>& Registry() { return State<TemplateRegistry>().byPath; }
}  // namespace

Object* ObjectTemplate::Instantiate() const {
  if (!*this) return nullptr;
  try {
    return (*build_)();
  } catch (const std::exception& e) {
    Log::Error(std::string("Object template failed to build: ") + e.what());
    return nullptr;
  }
}

Object* ObjectTemplate::Instantiate(const Vector3& position, const Quaternion& rotation, Transform* parent) const {
  Object* o = Instantiate();
  if (!o) return nullptr;
  if (parent) o->transform().SetParent(parent, false);
  // Set after parenting, so whatever SetParent does to the transform cannot overwrite the pose.
  o->transform().set_position(position);
  o->transform().set_rotation(rotation);
  return o;
}

// Registering a path again replaces its template, while copies already loaded keep the old
// builder.
void Templates::Register(const std::string& path, ObjectTemplate t) { Registry()[path] = std::move(t); }

ObjectTemplate Templates::Load(const std::string& path) {
  auto& r = Registry();
  if (auto it = r.find(path); it != r.end()) return it->second;
  Log::Error("Template '" + path + "' not found");
  return {};
}

}  // namespace engine
