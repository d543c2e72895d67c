#pragma once
// A scene's `p`: a reference to its component that reads as none once the component is gone;
// each engine run has its own.
#include "engine/object.h"
#include "engine/runtime.h"

namespace garage::detail {

template <class T>
struct SceneStatic {
  engine::Ref<T> ref;
};

template <class T>
engine::Ref<T>& StaticRef() {
  return engine::State<SceneStatic<T>>().ref;
}

}  // namespace garage::detail
