#pragma once
// The numeric patterns of the result screens: "#" an optional digit, "0" a required digit,
// "." the decimal point, "," thousands grouping. Fractions are rounded half away from zero to
// the pattern's decimals; optional decimals drop their trailing zeros, and a pattern of
// optional digits alone writes nothing for a value that rounds to 0.
#include <string>
#include <string_view>

namespace frontend {

std::string FormatNumber(double value, std::string_view pattern);

// A race time followed by the seconds mark, a double-quote character.
std::string FormatSeconds(double seconds, std::string_view pattern);

}  // namespace frontend
