#pragma once
// A template nested in a model: made once, on first use, under this element's object.
#include "engine/object.h"
#include "engine/object_template.h"

namespace vehicle {

class NestedPerfab : public engine::Component {
 public:
  engine::ObjectTemplate nested;

  // The made object's component of that kind; none when the template is missing or has none.
  template <class T>
  T* GetNestedComponent() {
    if (!made_) {
      if (!nested) return nullptr;
      engine::Object* o = nested.Instantiate();
      if (!o) return nullptr;
      o->transform().SetParent(&transform(), false);
      made_ = o;
    }
    engine::Object* o = made_.get();
    return o ? o->GetComponent<T>() : nullptr;
  }

 private:
  engine::Ref<engine::Object> made_;
};

}  // namespace vehicle
