#pragma once
// Base64 (standard alphabet, with padding) and UTF-8 helpers.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmo::Core::detail {

std::string Base64Encode(std::span<const uint8_t> bytes);
// Blanks are skipped; none when the text is no padded Base64.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);
// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string Utf8FromBytes(std::span<const uint8_t> bytes);
// One byte per code point: ASCII as itself, anything else (an invalid byte included) as '?'.
std::vector<uint8_t> AsciiBytes(std::string_view utf8);

}  // namespace Velmo::Core::detail
