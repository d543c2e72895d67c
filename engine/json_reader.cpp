/*
 * Reads JSON only after checking its size and nesting. CheckJsonLimits does both checks on the raw
 * text, and every reader goes through it before calling the parser. The ReadJson forms report
 * failure by a discarded value and an error code, while ParseJsonOrThrow throws.
 */
#include "engine/json_reader.h"

namespace engine {

const char* JsonErrorText(JsonError error) {
  switch (error) {
    case JsonError::None: return "no error";
    case JsonError::TooLarge: return "JSON text larger than the limit";
    case JsonError::TooDeep: return "JSON nested deeper than the limit";
    case JsonError::Malformed: return "malformed JSON";
  }
  return "malformed JSON";
}

// Counts brackets without matching their kinds, which is left to the parser. In [{"a":"]"}] the
// quoted bracket is skipped and the result is 2.
std::size_t JsonDepth(std::string_view text, std::size_t stopAbove) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          // Returning stopAbove + 1 is enough for the caller's comparison and saves scanning the
          // rest.
          if (deepest > stopAbove) return deepest;
        }
        break;
      case ']':
      case '}':
        // A stray closing bracket must not wrap the unsigned depth below zero.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

JsonError CheckJsonLimits(std::string_view text, const JsonLimits& limits) {
  // The size test costs nothing and bounds the scan that follows.
  if (text.size() > limits.maxBytes) return JsonError::TooLarge;
  if (JsonDepth(text, limits.maxDepth) > limits.maxDepth) return JsonError::TooDeep;
  return JsonError::None;
}

namespace {

template <typename Json>
Json Read(std::string_view text, JsonError* error, const JsonLimits& limits) {
  JsonError why = CheckJsonLimits(text, limits);
  // The false turns off parser exceptions, so malformed text comes back as a discarded value.
  Json value = why == JsonError::None ? Json::parse(text, nullptr, false) : Json(Json::value_t::discarded);
  if (why == JsonError::None && value.is_discarded()) why = JsonError::Malformed;
  if (error) *error = why;
  return value;
}

}  // namespace

nlohmann::json ReadJson(std::string_view text, JsonError* error, const JsonLimits& limits) {
  return Read<nlohmann::json>(text, error, limits);
}

nlohmann::json ReadJson(std::span<const uint8_t> bytes, JsonError* error, const JsonLimits& limits) {
  return ReadJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error, limits);
}

nlohmann::ordered_json ReadOrderedJson(std::string_view text, JsonError* error, const JsonLimits& limits) {
  return Read<nlohmann::ordered_json>(text, error, limits);
}

nlohmann::json ParseJsonOrThrow(std::string_view text, const JsonLimits& limits) {
  if (const auto why = CheckJsonLimits(text, limits); why != JsonError::None) throw JsonRefused(why);
  return nlohmann::json::parse(text);
}

}  // namespace engine
