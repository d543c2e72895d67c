#pragma once
// Base64 with the standard alphabet and padding.
#include <optional>
#include <string>
#include <string_view>

namespace Velmo::detail {

std::string Base64Encode(std::string_view bytes);
// None when the text is not Base64.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace Velmo::detail
