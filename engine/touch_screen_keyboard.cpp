/*
 * Creates keyboards and remembers the one opened last, which current() returns while it is active.
 */
#include "engine/touch_screen_keyboard.h"

#include "engine/runtime.h"

namespace engine {
namespace {
// The keyboard opened last in this run.
struct Keyboards {
  std::shared_ptr<TouchScreenKeyboard> last;
};
std::shared_ptr<TouchScreenKeyboard>& Last() { return State<Keyboards>().last; }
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
  // An earlier keyboard is only replaced here, not closed: its holder still sees its old status,
  // but current() no longer returns it.
  Last() = k;
  return k;
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::current() {
  auto& k = Last();
  // A finished keyboard stays stored; its status alone hides it from callers.
  return k && k->active() ? k : nullptr;
}

}  // namespace engine
