#pragma once
// The one way to read JSON text that comes from outside (sockets, files, content): texts longer
// than a size limit or nested deeper than a depth limit are refused before any tree is built,
// so nothing later (copies, dumps, comparisons, the data tree) recurses deeper than the limit.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

struct JsonLimits {
  // Arrays and objects nested in one another; the data tree accepts as many.
  static constexpr std::size_t kMaxDepth = 512;
  static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
  std::size_t maxDepth = kMaxDepth;
  std::size_t maxBytes = kMaxBytes;
};

enum class JsonError { None, TooLarge, TooDeep, Malformed };
// "nested too deep", ...; never quotes the text.
const char* JsonErrorText(JsonError error);

// Raised by ParseJsonOrThrow for a text over a limit (malformed text raises nlohmann's parse_error).
class JsonRefused : public std::runtime_error {
 public:
  explicit JsonRefused(JsonError error) : std::runtime_error(JsonErrorText(error)), error_(error) {}
  JsonError error() const { return error_; }

 private:
  JsonError error_;
};

// Deepest nesting of arrays and objects in `text` (strings skipped), found in one pass without
// recursion; stops at the first level past `stopAbove`.
std::size_t JsonDepth(std::string_view text, std::size_t stopAbove);
// None when `text` is within the limits (it may still be malformed).
JsonError CheckJsonLimits(std::string_view text, const JsonLimits& limits = {});

// A discarded value (is_discarded()) when the text is over a limit or malformed; the reason goes
// to `error` when given.
nlohmann::json ReadJson(std::string_view text, JsonError* error = nullptr, const JsonLimits& limits = {});
nlohmann::json ReadJson(std::span<const uint8_t> bytes, JsonError* error = nullptr, const JsonLimits& limits = {});
nlohmann::ordered_json ReadOrderedJson(std::string_view text, JsonError* error = nullptr,
                                       const JsonLimits& limits = {});
// As nlohmann::json::parse(text), but JsonRefused for a text over a limit.
nlohmann::json ParseJsonOrThrow(std::string_view text, const JsonLimits& limits = {});

}  // namespace engine
