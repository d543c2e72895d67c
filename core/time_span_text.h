#pragma once
// The text form of a duration, as stored in data trees and sent by the backend:
// [-][d.]hh:mm:ss[.fffffff] (days only when there are any, the fraction only when there is one).
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"

namespace Velmo::Core {

std::string TimeSpanToString(TimeSpan span);
// Reads [-]d, or [-][d.]h:m[:s[.f]] with h < 24, m < 60, s < 60 and one to seven fraction digits
// (surrounding blanks allowed); none for anything else or a value out of range.
std::optional<TimeSpan> TryParseTimeSpan(std::string_view text);

}  // namespace Velmo::Core
