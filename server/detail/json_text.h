#pragma once
// Reading the texts of a client's request: a value of another type reads as missing, so a hostile
// input never throws here.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace korvask::server::detail {

// The string member `key` of `obj`; `def` when `obj` is no object or the member is missing or no string.
inline std::string Text(const nlohmann::json& obj, const char* key, const std::string& def = "") {
  if (!obj.is_object()) return def;
  const auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : def;
}

// The characters of a UTF-8 text: every byte that does not continue a sequence.
inline size_t Characters(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace korvask::server::detail
