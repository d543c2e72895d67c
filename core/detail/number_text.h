#pragma once
// Number texts independent of the process locale (std::to_chars / std::from_chars only).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmo::Core::detail {

// The general text: the shortest digits that read back to the same value, in fixed notation
// unless the decimal exponent is beyond the precision (15 for double, 7 for float) or the
// value is below 1e-4, then "d.dddE+XX". Infinities and NaN as "Infinity", "-Infinity", "NaN".
std::string GeneralText(double value);
std::string GeneralText(float value);
// At most `decimals` decimals without trailing zeros (the format "0.###" for 3), rounded half
// away from zero on the value's first 15 significant digits.
std::string MaxDecimalsText(double value, int decimals);
// Replaces the '.' of an invariant number text by the given separator.
std::string WithDecimalSeparator(std::string text, std::string_view separator);

// A floating-point number: blanks around it, a sign, digits with group separators before the
// decimal separator, a fraction, an exponent; "Infinity", "∞" and "NaN" in any case. Values
// beyond the type's range read as infinities. None when the text is no such number.
std::optional<double> ParseDouble(std::string_view text, std::string_view decimalSeparator = ".",
                                  std::string_view groupSeparator = ",");
std::optional<float> ParseFloat(std::string_view text, std::string_view decimalSeparator = ".",
                                std::string_view groupSeparator = ",");
// A decimal integer with blanks around it and a sign; none when it is no such number or out of range.
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<int32_t> ParseInt32(std::string_view text);

bool IsBlank(char c);
std::string_view Trim(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace Velmo::Core::detail
