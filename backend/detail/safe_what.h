#pragma once
// The text of an exception for a log line. JSON parse errors quote the input they choke on,
// which may hold a credential: only their position is kept.
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

namespace Velmo::detail {

inline std::string SafeWhat(const std::exception& e) {
  if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&e))
    return "malformed JSON at byte " + std::to_string(parse->byte);
  return e.what();
}

}  // namespace Velmo::detail
