/*
 * Turns a double into text by a small digit pattern. Parse reduces the pattern to digit counts and
 * a grouping flag, and FormatNumber rounds the magnitude to a whole number of smallest decimals,
 * then pads, trims and groups the digits. The sign is handled apart and added last.
 */
#include "frontend/number_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace frontend {

namespace {

struct Pattern {
  int minInt = 0;  // required integer digits
  int minDec = 0;  // required decimals
  int maxDec = 0;  // decimals at most
  bool grouping = false;
};

Pattern Parse(std::string_view p) {
  Pattern out;
  bool fraction = false;
  for (char c : p) {
    if (c == '.') {
      fraction = true;
    } else if (c == ',') {
      // A comma counts only before the decimal point; its exact position doesn't matter.
      if (!fraction) out.grouping = true;
    } else if (c == '0' || c == '#') {
      if (fraction) {
        ++out.maxDec;
        if (c == '0') out.minDec = out.maxDec;  // a required decimal makes the ones before it required
      } else if (c == '0') {
        ++out.minInt;
      }
    }
  }
  return out;
}

std::string Group(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes wherever a multiple of three digits remains: "1234567" gets them before 2 and
    // 5.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  const Pattern p = Parse(pattern);
  const bool negative = value < 0;
  double magnitude = std::fabs(value);

  // Beyond what a 64-bit count of the smallest decimal holds the decimals are dropped.
  int decimals = p.maxDec;
  double scale = std::pow(10.0, decimals);
  while (decimals > 0 && magnitude * scale >= 9.0e18) scale = std::pow(10.0, --decimals);
  std::string intDigits, decDigits;
  if (magnitude * scale < 9.0e18) {
    // With "0.##", 2.5 becomes 250, split into 2 and 50; the trailing zero goes later, leaving
    // "2.5".
    const auto scaled = static_cast<uint64_t>(std::round(magnitude * scale));
    const auto unit = static_cast<uint64_t>(scale);
    const uint64_t whole = scaled / unit;
    uint64_t frac = scaled % unit;
    // A zero whole part stays empty, so 0.5 gives ".5" with "#.#" but "0.5" with "0.#".
    if (whole > 0) intDigits = std::to_string(whole);
    for (int i = 0; i < decimals; ++i) {
      decDigits.insert(decDigits.begin(), static_cast<char>('0' + frac % 10));
      frac /= 10;
    }
  } else {
    char buffer[400];
    // The largest double has 309 digits, so the buffer suffices.
    std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    intDigits = buffer;
  }
  // Trailing optional decimals go.
  while (static_cast<int>(decDigits.size()) > p.minDec && !decDigits.empty() && decDigits.back() == '0')
    decDigits.pop_back();
  while (static_cast<int>(intDigits.size()) < p.minInt) intDigits.insert(intDigits.begin(), '0');

  std::string out = p.grouping ? Group(intDigits) : intDigits;
  if (!decDigits.empty()) out += "." + decDigits;
  // Checked after rounding, so -0.04 with "0.0" gives "0.0" without a minus.
  const bool zero = intDigits.find_first_not_of('0') == std::string::npos &&
                    decDigits.find_first_not_of('0') == std::string::npos;
  if (negative && !zero) out.insert(out.begin(), '-');
  return out;
}

std::string FormatSeconds(double seconds, std::string_view pattern) { return FormatNumber(seconds, pattern) + "\""; }

}  // namespace frontend
