/*
 * Runs text fields of which at most one has the focus, held in a static reference for the run.
 * While focused, Update takes input from the touch keyboard on Android or from the keys elsewhere,
 * passes it through SetText, and raises onTextEdit. ClearFocus ends the edit and raises
 * onTextEditEnd with the final text.
 */
#include "ui/edit_text.h"

#include <cctype>

#include "core/util_old.h"
#include "engine/input.h"
#include "engine/loop.h"
#include "engine/utf8.h"
#include "ui/custom_text_mesh.h"
#include "ui/detail/scene_static.h"

namespace ui {

namespace {

// Parses as a 32-bit integer: an optional sign and at least one digit, nothing else.
bool ParsesAsInteger(const std::string& s) {
  // An empty text and a lone sign both leave no digit to read and fail on the next line.
  size_t i = s.empty() ? 0 : (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i >= s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
    // Stopping here keeps v from overflowing on long input. 2147483648 itself gets through,
    // because it is valid after a minus; the last line refuses it otherwise.
    if (v > 2147483648LL) return false;
  }
  return s[0] == '-' ? v <= 2147483648LL : v <= 2147483647LL;
}

// Works on code points, so a letter of several bytes is removed whole.
std::string DropLastCharacter(const std::string& s) {
  std::u32string cps = engine::Utf::ToCodePoints(s);
  if (!cps.empty()) cps.pop_back();
  return engine::Utf::FromCodePoints(cps);
}

}  // namespace

EditText* EditText::currentActive() { return detail::StaticRef<EditText>().get(); }

bool EditText::OnMobile() { return engine::Application::platform == "Android"; }

void EditText::ClearFocus() {
  if (EditText* f = currentActive()) {
    // The focus is released before the event, so a handler that focuses another field keeps that
    // focus.
    detail::StaticRef<EditText>() = nullptr;
    f->onTextEditEnd.Raise(f->inputText);
  }
}

void EditText::Focus() {
  detail::StaticRef<EditText>() = this;
  if (OnMobile())
    keyboard = engine::TouchScreenKeyboard::Open(inputText, engine::TouchScreenKeyboard::Type::Default, false, false,
                                                 false, false);
}

CustomTextMesh* EditText::GetTextMesh() {
  if (!cTextMesh) cTextMesh = gameObject().GetComponentInChildren<CustomTextMesh>(true);
  return cTextMesh.get();
}

void EditText::SetText(const std::string& text) {
  inputText = text;
  CustomTextMesh* display = GetTextMesh();
  if (inputText.empty()) {
    if (display) {
      // The placeholder goes to the display only, at half opacity; inputText stays empty.
      display->SetText(defaultText);
      display->SetColor(display->GetColor().WithAlpha(0.5f));
    }
    return;
  }
  if (maxLen > 0) {
    const std::u32string cps = engine::Utf::ToCodePoints(inputText);
    if (cps.size() > static_cast<size_t>(maxLen)) {
      inputText = engine::Utf::FromCodePoints(cps.substr(0, static_cast<size_t>(maxLen)));
      // Without writing the cut text back, the keyboard's text would differ from inputText on
      // every frame and Update would raise onTextEdit each time.
      if (OnMobile() && keyboard && keyboard->active()) keyboard->text = inputText;
    }
  }
  // Line breaks are added for display only; inputText keeps the text without them.
  const std::string shown =
      maxLineLength > 0 ? Velmo::Core::Util_old::FixMultiLineString(maxLineLength, inputText) : inputText;
  if (display) {
    display->SetText(shown);
    display->SetColor(display->GetColor().WithAlpha(1.0f));
  }
}

void EditText::Update() {
  if (!isFocused()) return;
  if (OnMobile() && keyboard) {
    if (keyboard->text != inputText) {
      SetText(keyboard->text);
      onTextEdit.Raise(inputText);
    }
    // Checked after the text was taken over, so the last change is part of the final text.
    if (keyboard->done() || !keyboard->active()) ClearFocus();
    return;
  }
  if (engine::Input::GetKeyDown("return") || engine::Input::GetKeyDown("enter")) {
    ClearFocus();
    return;
  }
  const std::string& typed = engine::Input::inputString();
  if (!engine::Input::anyKey()) return;
  if (typed == "\b") {
    if (!inputText.empty()) inputText = DropLastCharacter(inputText);
  } else if (!onlyNumber || ParsesAsInteger(typed)) {
    // The number check covers the newly typed piece, not the whole text: "7" is added, "a" or a
    // lone "-" is not.
    inputText += typed;
  }
  SetText(inputText);
  onTextEdit.Raise(inputText);
}

const engine::MethodTable& EditText::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("Focus", &EditText::Focus).Add("SetText", &EditText::SetText);
  return table;
}

}  // namespace ui
