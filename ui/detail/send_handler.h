#pragma once
// Handlers by name: every component of the target that lists a method of that name runs it,
// with the argument when there is one. Where a receiver is expected, a target without one is
// reported as an error (and nothing else happens); otherwise it is no error.
#include <any>
#include <string_view>

#include "engine/object.h"

namespace ui {

// True when some component received it.
bool SendHandler(engine::Object* target, std::string_view name, const std::any& arg = {},
                 bool receiverExpected = false);

}  // namespace ui
