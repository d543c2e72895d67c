#pragma once
// Dates in JSON: ISO 8601 texts ("2024-03-01T12:00:00Z", fractions and offsets allowed), which is
// how the backend sends them. Offsets are applied, so the result is UTC.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/date_time.h"

namespace Velmo::detail {

std::optional<Velmo::Core::DateTime> ParseIsoDate(std::string_view text);
// The member as an ISO date; none when missing, no text or unreadable.
std::optional<Velmo::Core::DateTime> ReadJsonDate(const nlohmann::json& obj, const char* key);
// "yyyy-MM-ddTHH:mm:ss.fffffffZ"
std::string IsoDate(const Velmo::Core::DateTime& utc);

}  // namespace Velmo::detail
