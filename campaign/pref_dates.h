#pragma once
// Dates kept in the player's synced preferences. They are written in one fixed form
// ("yyyy-MM-dd HH:mm:ss", the same on every device); texts written by older builds in the
// device's culture still read through the tolerant reader.
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"

namespace campaign {

std::string WritePrefDate(Velmo::Core::DateTime date);
// None for empty or unreadable text.
std::optional<Velmo::Core::DateTime> ReadPrefDate(std::string_view text);

}  // namespace campaign
