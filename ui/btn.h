#pragma once
// Buttons that call a handler by name on a target object, with at most one text argument.
// BTN clicks on release (or press), locks itself for 2 s, plays its sound and animations and
// calls the handler once they have ended; inside a list a sideways drag cancels the call.
// A button in a list hands its touches on to the list too. BTNDown calls on every press, without sound and lock.
#include <string>

#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/pointer.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"

namespace ui {

class ScrollListBase;

class BTN : public engine::Component, public engine::PointerHandler {
 public:
  // Scene data.
  engine::Ref<engine::TextMesh> textMesh;
  engine::Ref<engine::TextMesh> shadowText;
  engine::Ref<engine::Object> obj;
  std::string func;
  std::string param;
  bool isInList = false;
  bool waitUntilAnimationEnd = true;
  std::string clickAnim;
  engine::Ref<engine::Animation> clickGlow;
  bool preventQuickClick = true;
  bool workWithMouseDown = false;

  engine::Ref<engine::Camera> UICamera;
  engine::Ref<engine::Animation> anim;
  bool dragged = false;
  engine::Vector3 oldDragPos{0.0f}, dragPos{0.0f};
  float dis = 0.0f;
  bool flag = true;
  float nextTime = -1.0f;

  static constexpr float kLockSeconds = 2.0f;
  static constexpr float kDragCancel = 0.3f;

  void SetObj(engine::Object* o) { obj = o; }
  void SetFunc(const std::string& f) { func = f; }
  void SetParam(const std::string& p) { param = p; }
  void SetText(const std::string& t);
  void SetTextColor(const engine::Color& c);
  void SetTexture(std::shared_ptr<const engine::Sprite> sprite);
  std::shared_ptr<const engine::Sprite> GetTexture();
  engine::SpriteRenderer* GetSpriteRenderer();
  void SetTextureOrder(int order);
  void SetTextureColor(const engine::Color& c);
  void Click();

  void Awake() override;
  void OnMouseDown() override;
  void OnMouseDrag() override;
  void OnMouseUp() override;
  void OnMouseExit() override;
  const engine::MethodTable& methods() const override;

 protected:
  // The list the button lies in: it shares the button's touches, so a drag on it scrolls.
  ScrollListBase* List() const;
  engine::Routine ClickSequence(bool withSound);
  engine::Vector3 PointerWorld();

 private:
  engine::Ref<engine::SpriteRenderer> texture_;
  bool textureLooked_ = false;
  int pendingSequences_ = 0;  // click sequences that have not yet sent (or dropped) their call
};

class ColorBTN : public BTN {
 public:
  engine::Ref<engine::Object> selected;
  void SetColor(const engine::Color& c);
  void SetSelected(bool on);
};

class OtherItemBTN : public BTN {
 public:
  engine::Ref<engine::Object> selected;
  void SetSelected(bool on);
};

class BTNDown : public BTN {
 public:
  void SetTexture(std::shared_ptr<const engine::Sprite> sprite);  // looks "Texture" up each call
  void OnMouseDown() override;
  void OnMouseDrag() override {}
  void OnMouseUp() override {}
  void OnMouseExit() override {}
};

// Finds the camera of the object tagged "UICamera".
engine::Camera* FindUICamera();

}  // namespace ui
