#pragma once
// ToastManager: a text in the middle of the interface camera's view for 2 s (the usual way to
// tell the player of a failure). One manager for the whole run.
#include <string>

#include "engine/object.h"
#include "engine/object_template.h"

namespace ui {

class CustomTextMesh;

class Toast : public engine::Component {
 public:
  engine::Ref<CustomTextMesh> text;
};

class ToastManager : public engine::Component {
 public:
  static constexpr float kSeconds = 2.0f;
  engine::ObjectTemplate toastTemplate;  // makes an object with a Toast

  static ToastManager* p();
  static void Show(const std::string& text);

  void Awake() override;
};

}  // namespace ui
