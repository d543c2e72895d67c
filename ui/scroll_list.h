#pragma once
// The four world-space scroll lists. Each moves its content root along one axis by `scroll`
// and reads the pointer through its own collider (and through the buttons placed in it),
// turned into world units by the camera tagged "UICamera". List and ListVertical scroll freely
// with momentum and elastic ends; StepList and StepListVertical snap to one item per step.
// The horizontal and paged lists send "SetFocused" to the item in front and "SetUnFocused" to
// the others, by name. An empty list stays still.
#include <vector>

#include "engine/camera.h"
#include "engine/pointer.h"

namespace ui {

class ScrollListBase : public engine::Component, public engine::PointerHandler {
 public:
  engine::Ref<engine::Object> rootView;
  float itemDistance = 1.0f;
  float width = 2.0f;
  float scroll = 0.0f;
  float targetScroll = 0.0f;
  bool animate = false;
  float contentWidth = 0.0f;
  engine::Ref<engine::Camera> UICamera;
  engine::Vector3 oldDragPos{0.0f}, dragPos{0.0f};
  float deltaPos = 0.0f;
  float lastScroll = 0.0f;

  // Pointer entry points (also reached from buttons in the list).
  virtual void PointerDown() = 0;
  virtual void PointerDrag() = 0;
  virtual void PointerUp() = 0;
  void OnMouseDown() override { PointerDown(); }
  void OnMouseDrag() override { PointerDrag(); }
  void OnMouseUp() override { PointerUp(); }

 protected:
  engine::Vector3 PointerWorld();
  void Parent(engine::Object* item, const engine::Vector3& localPosition);
  void MoveRoot(const engine::Vector3& localPosition);
  static float Ease(float value, float target);
  // Moves to `offset`, gliding there when animated; the drag's momentum ends.
  void ScrollTo(float offset, bool animated);
  void SendFocus(const std::vector<engine::Ref<engine::Object>>& items, int focused);
  void DestroyRootChildren();
};

class List : public ScrollListBase {
 public:
  std::vector<engine::Ref<engine::Object>> items;
  bool filling = false;

  void AddItem(engine::Object* item) { AddItem(item, itemDistance); }
  void AddItem(engine::Object* item, float itemWidth);
  void Clear();
  void ShowIndex(int index, bool animated);

  void Start() override;
  void Update() override;
  void PointerDown() override;
  void PointerDrag() override;
  void PointerUp() override;
};

class ListVertical : public ScrollListBase {
 public:
  struct ListItem {
    engine::Ref<engine::Object> item;
    float width = 0.0f;  // the row's height
  };
  std::vector<ListItem> items;
  bool filling = false;
  bool draging = false;

  void AddItem(engine::Object* item) { AddItem(item, itemDistance); }
  void AddItem(engine::Object* item, float height);
  void InsertItem(engine::Object* item, float height, int index);
  void RemoveItemIndex(int index);
  void Clear();
  void ReAlocateItems();
  void ShowIndex(int index, bool animated);
  float GetScroll() const { return scroll; }
  void SetScroll(float f, bool anim = false);
  void SetScrollEnd(bool anim);
  bool isScrolledEnd() const;

  void Start() override;
  void Update() override;
  void PointerDown() override;
  void PointerDrag() override;
  void PointerUp() override;
};

}  // namespace ui
