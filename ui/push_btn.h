#pragma once
// PushBTN: a hold button read by its owner each step (pressed sprite, scale ease).
// CheckBox: a toggle that shows one of two sprites; its owner reads the value.
#include <memory>

#include "engine/pointer.h"
#include "engine/sprite.h"

namespace ui {

class PushBTN : public engine::Component, public engine::PointerHandler {
 public:
  engine::Ref<engine::SpriteRenderer> renderer;
  std::shared_ptr<const engine::Sprite> state0, state1;
  bool isTouched = false;
  bool useMouse = false;
  float touchScale = 1.0f;
  float targetScale = 1.0f;
  engine::Vector3 firstScale{1.0f};
  float scale = 1.0f;
  bool vis = true;

  void SetTouched(bool on);
  void SetVisible(bool on);

  void Start() override;
  void Update() override;
  void OnMouseDown() override { SetTouched(true); }
  void OnMouseUp() override { SetTouched(false); }
};

class CheckBox : public engine::Component, public engine::PointerHandler {
 public:
  std::shared_ptr<const engine::Sprite> trueSprite, falseSprite;
  engine::Ref<engine::SpriteRenderer> renderer;
  bool value = false;

  void SetValue(bool v);
  void ToggleValue() { SetValue(!value); }
  void UpdateUI();

  void Start() override { UpdateUI(); }
  void OnMouseUp() override { ToggleValue(); }
};

}  // namespace ui
