#pragma once
// The backend client's static events: multicast events whose handler lists may be changed from
// any thread (Velmo::Core::SafeEvent); they are raised on the main thread.
#include "core/safe_event.h"

namespace backend {

template <class... Args>
using StaticEvent = Velmo::Core::SafeEvent<Args...>;

}  // namespace backend
