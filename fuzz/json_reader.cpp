// The limited JSON reader against the unlimited parser: for any text, a tree is returned exactly
// when the parser accepts the text and its nesting is within the depth limit, and it is the same
// tree. The first byte sets the depth limit. The parser ends a text at a NUL byte; the limit
// counts past it, so it may refuse such a text but never lets a deeper one through.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/json_reader.h"
#include "fuzz_support.h"

namespace {

// Nesting of arrays and objects as the parser meets them (a tree may be shallower than its text:
// a repeated key replaces the earlier value).
struct DepthCounter : nlohmann::json_sax<nlohmann::json> {
  std::size_t depth = 0, deepest = 0;
  bool Open() {
    deepest = std::max(deepest, ++depth);
    return true;
  }
  bool Close() {
    --depth;
    return true;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  if (size == 0) return 0;
  engine::JsonLimits limits;
  limits.maxDepth = data[0] % 40;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  engine::JsonError error = engine::JsonError::None;
  const nlohmann::json limited = engine::ReadJson(text, &error, limits);
  const nlohmann::json full = nlohmann::json::parse(text, nullptr, false);

  if (full.is_discarded()) {
    Check(limited.is_discarded());
    Check(error == engine::JsonError::Malformed || error == engine::JsonError::TooDeep);
    return 0;
  }
  DepthCounter counter;
  Check(nlohmann::json::sax_parse(text, &counter));
  const std::size_t depth = counter.deepest;
  const std::string_view parsed = text.substr(0, text.find('\0'));
  Check(engine::JsonDepth(parsed, 1u << 20) == depth);
  const std::size_t counted = engine::JsonDepth(text, 1u << 20);
  Check(counted >= depth);
  if (counted <= limits.maxDepth) {
    Check(error == engine::JsonError::None);
    Check(limited == full);
    Check(engine::ReadOrderedJson(text, nullptr, limits) == nlohmann::ordered_json::parse(text));
  } else {
    Check(error == engine::JsonError::TooDeep && limited.is_discarded());
  }
  return 0;
}
