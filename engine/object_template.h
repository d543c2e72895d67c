#pragma once
// Object templates: a builder that makes a tree of objects, instantiated by code or loaded by
// resource path (what an editor's saved object would be). A builder that wires fields before
// the components wake makes its root inactive and activates it last; Instantiate keeps the
// root as the builder leaves it.
#include <functional>
#include <memory>
#include <string>

#include "engine/object.h"

namespace engine {

class ObjectTemplate {
 public:
  using Builder = std::function<Object*()>;

  ObjectTemplate() = default;
  explicit ObjectTemplate(Builder build) : build_(std::make_shared<Builder>(std::move(build))) {}
  explicit operator bool() const { return build_ && *build_; }

  // None for an empty template or a builder that made nothing.
  Object* Instantiate() const;
  Object* Instantiate(const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) const;
  // The new object's component of that type (none when the template has none).
  template <class T>
  T* InstantiateComponent() const {
    Object* o = Instantiate();
    return o ? o->GetComponent<T>() : nullptr;
  }

 private:
  std::shared_ptr<Builder> build_;
};

class Templates {
 public:
  // Templates by resource path; forgotten when the engine is reset.
  static void Register(const std::string& path, ObjectTemplate t);
  // None (and an error logged) for an unknown path.
  static ObjectTemplate Load(const std::string& path);
};

}  // namespace engine
