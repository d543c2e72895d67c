#pragma once
// EditText: a text field shown through a CustomTextMesh (so typed Persian is shaped). One
// field in the program has the focus; it takes the on-screen keyboard on a phone and typed
// keys on a computer, and raises its two events.
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/touch_screen_keyboard.h"

namespace ui {

class CustomTextMesh;

class EditText : public engine::Component {
 public:
  engine::Event<std::string> onTextEdit;
  engine::Event<std::string> onTextEditEnd;

  std::string inputText;
  std::string defaultText;
  int maxLen = 0;
  int maxLineLength = 0;
  bool onlyNumber = false;
  std::shared_ptr<engine::TouchScreenKeyboard> keyboard;

  static EditText* currentActive();
  static void ClearFocus();

  void Focus();
  bool isFocused() const { return currentActive() == this; }
  void SetText(const std::string& text);
  CustomTextMesh* GetTextMesh();

  void Update() override;
  const engine::MethodTable& methods() const override;

 private:
  static bool OnMobile();
  engine::Ref<CustomTextMesh> cTextMesh;
};

}  // namespace ui
