#pragma once
// A static reference to a component (a scene's `p`, a run's instance) that reads as none once
// the component is gone and is forgotten when the engine is reset.
#include "engine/loop.h"
#include "engine/object.h"

namespace ui_detail {

template <class T>
engine::Ref<T>& StaticRef() {
  static engine::Ref<T> ref;
  static const bool hooked = (engine::Runtime::AddResetHook([] { ref = nullptr; }), true);
  (void)hooked;
  return ref;
}

}  // namespace ui_detail
