#pragma once
// The on-screen keyboard of a phone. Opening one makes it the current keyboard; what the user
// types and whether they pressed done or closed it are set by tests (or the platform layer).
#include <memory>
#include <string>

namespace engine {

class TouchScreenKeyboard {
 public:
  enum class Type {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress
  };
  enum class Status { Visible, Done, Canceled, LostFocus };

  static std::shared_ptr<TouchScreenKeyboard> Open(const std::string& text, Type type = Type::Default,
                                                   bool autocorrection = true, bool multiline = false,
                                                   bool secure = false, bool alert = false);
  // The keyboard opened last while it is still open; none otherwise.
  static std::shared_ptr<TouchScreenKeyboard> current();

  std::string text;
  Type type = Type::Default;
  bool autocorrection = true, multiline = false, secure = false, alert = false;
  Status status = Status::Visible;
  bool active() const { return status == Status::Visible; }
  bool done() const { return status == Status::Done; }

  // What the user does.
  void Submit() { status = Status::Done; }
  void Close() { status = Status::Canceled; }
};

}  // namespace engine
