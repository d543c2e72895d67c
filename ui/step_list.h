#pragma once
// The paged lists: one item per step, snapped on release.
#include <vector>

#include "ui/scroll_list.h"

namespace ui {

class StepList : public ScrollListBase {
 public:
  std::vector<engine::Ref<engine::Object>> items;

  void AddItem(engine::Object* item);
  void Clear();
  void ShowIndex(int index, bool animated);
  virtual int GetShowingIndex() const;
  float GetScroll() const { return scroll; }
  void SetScroll(float f) { scroll = f; }

  void Start() override;
  void Update() override;
  void PointerDown() override;
  void PointerDrag() override;
  void PointerUp() override;

 protected:
  virtual bool vertical() const { return false; }
  float Axis(const engine::Vector3& v) const { return vertical() ? v.y : v.x; }
  int PickOnRelease() const;
};

class StepListVertical : public StepList {
 public:
  void ShowIndex(int index, bool animated);
  // The item at the scroll, within [0, count - 1] as ShowIndex takes it (0 when empty).
  int GetShowingIndex() const override;
  void PointerUp() override;

 protected:
  bool vertical() const override { return true; }
};

}  // namespace ui
