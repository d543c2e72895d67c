#include "engine/touch_screen_keyboard.h"

#include "engine/loop.h"

namespace engine {
namespace {
std::shared_ptr<TouchScreenKeyboard>& Last() {
  static std::shared_ptr<TouchScreenKeyboard> k;
  static const bool hooked = (Runtime::AddResetHook([] { k.reset(); }), true);
  (void)hooked;
  return k;
}
}  // namespace

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, Type type, bool autocorrection,
                                                               bool multiline, bool secure, bool alert) {
  auto k = std::make_shared<TouchScreenKeyboard>();
  k->text = text;
  k->type = type;
  k->autocorrection = autocorrection;
  k->multiline = multiline;
  k->secure = secure;
  k->alert = alert;
  Last() = k;
  return k;
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::current() {
  auto& k = Last();
  return k && k->active() ? k : nullptr;
}

}  // namespace engine
