#pragma once
// Util::JsonToListOfOvjects, apart from core/util.h so that only its users pay for the JSON
// library.
#include <stdexcept>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/util.h"
#include "engine/json_reader.h"

namespace Velmo::Core {

template <class T>
std::vector<T> Util::JsonToListOfOvjects(std::string_view jsonArrayText) {
  const auto array = engine::ReadJson(jsonArrayText);
  if (!array.is_array()) throw std::invalid_argument("JSON text is not an array");
  std::vector<T> out;
  out.reserve(array.size());
  for (const auto& element : array) {
    if (!element.is_object()) throw std::invalid_argument("JSON array element is not an object");
    out.push_back(T::Parse(element));
  }
  return out;
}

}  // namespace Velmo::Core
