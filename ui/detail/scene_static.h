#pragma once
// A static reference to a component (a scene's `p`, a run's instance) that reads as none once
// the component is gone; each engine run has its own.
#include "engine/object.h"
#include "engine/runtime.h"

namespace ui::detail {

template <class T>
struct SceneStatic {
  engine::Ref<T> ref;
};

template <class T>
engine::Ref<T>& StaticRef() {
  return engine::State<SceneStatic<T>>().ref;
}

}  // namespace ui::detail
