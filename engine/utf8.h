#pragma once
// UTF-8 and UTF-16 conversion for texts that come from anywhere: malformed bytes and unpaired
// surrogates become U+FFFD, never an error.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::Utf {

std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
// Code points of the UTF-8 text (each malformed byte counts as one).
std::u32string ToCodePoints(std::string_view utf8);
std::string FromCodePoints(std::u32string_view cps);

}  // namespace engine::Utf
