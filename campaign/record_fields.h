#pragma once
// One field of a record stored as JSON text in the synced preferences (a car's daily missions,
// the promotion bundles), read without trusting the text: a value of the wrong kind is told
// apart from a missing one, and numbers are held to ±1e9 before they are narrowed.
#include <algorithm>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace campaign {

enum class FieldRead { Read, Missing, Wrong };

// `out` changes only when the field is read.
template <class T>
FieldRead ReadField(const nlohmann::json& j, const char* key, T& out) {
  const auto it = j.find(key);
  if (it == j.end()) return FieldRead::Missing;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) return FieldRead::Wrong;
    out = it->template get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return FieldRead::Wrong;
    out = it->template get<bool>();
  } else {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>);
    if (!it->is_number()) return FieldRead::Wrong;
    out = static_cast<T>(std::clamp(it->template get<double>(), -1e9, 1e9));
  }
  return FieldRead::Read;
}

}  // namespace campaign
