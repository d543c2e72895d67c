/*
 * Passes a named call to a target; a null target or empty name returns false without logging, even
 * where a receiver is expected.
 */
#include "ui/detail/send_handler.h"

#include <string>

namespace ui {

bool SendHandler(engine::Object* target, std::string_view name, const std::any& arg, bool receiverExpected) {
  if (!target || name.empty()) return false;
  const bool received = target->SendMessage(name, arg);
  if (!received && receiverExpected)
    engine::Log::Error("SendMessage " + std::string(name) + " has no receiver on '" + target->name() + "'!");
  return received;
}

}  // namespace ui
