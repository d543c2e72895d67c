/*
 * Converts floating-point and integer values to text and back through std::to_chars and
 * std::from_chars. On the way out, the scientific text is split into a Decimal, trimmed or rounded
 * there, and laid out again by FixedPoint or with an exponent. On the way in, Normalise first
 * rewrites the given separators into plain ASCII, from_chars reads that, and Overflows settles
 * whether an out-of-range text becomes infinity or zero. No state is kept between calls.
 */
#include "core/detail/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace Velmo::Core::detail {
namespace {

// value = 0.d1d2d3... × 10^scale
struct Decimal {
  bool negative = false;
  std::string digits;
  // Place of the decimal point, counted from the first digit: the digits "125" are 1250 with scale
  // 4 and 0.0125 with scale -1.
  int scale = 0;
};

// From the text of std::to_chars in scientific form ("-1.25e+03").
Decimal Decompose(std::string_view s) {
  Decimal d;
  size_t i = 0;
  if (i < s.size() && s[i] == '-') d.negative = true, ++i;
  for (; i < s.size() && s[i] != 'e'; ++i)
    if (s[i] != '.') d.digits += s[i];
  int exponent = 0;
  if (i < s.size()) {
    ++i;
    // from_chars takes a '-' but no '+', so the plus of "e+03" is stepped over.
    if (i < s.size() && s[i] == '+') ++i;
    std::from_chars(s.data() + i, s.data() + s.size(), exponent);
  }
  // The scientific form has one digit before the point and a Decimal has none, hence one more:
  // "1.25e+03" becomes "125" with scale 4.
  d.scale = exponent + 1;
  return d;
}

// The scale counts from the front, so dropping zeros at the back leaves the value as it is.
void StripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  // Zero ends up with no digits at all; callers test for that, and its scale is reset to match.
  if (d.digits.empty()) d.scale = 0;
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

// The digits of `d` without an exponent: "123.45", "0.00012"; the sign only when asked.
std::string FixedPoint(const Decimal& d, bool withSign) {
  std::string out = withSign ? "-" : "";
  const int count = static_cast<int>(d.digits.size());
  if (d.scale > 0) {
    // Places the digits do not reach are filled with zeros: "12" with scale 4 gives "1200".
    for (int i = 0; i < d.scale; ++i) out += i < count ? d.digits[static_cast<size_t>(i)] : '0';
  } else {
    out += '0';
  }
  const int intDigits = d.scale > 0 ? d.scale : 0;
  if (count > intDigits) {
    out += '.';
    // Zeros between the point and the first digit: "12" with scale -2 gives "0.0012".
    if (d.scale < 0) out.append(static_cast<size_t>(-d.scale), '0');
    out += d.digits.substr(static_cast<size_t>(intDigits));
  }
  return out;
}

template <class F>
std::string General(F value, int precision) {
  if (!std::isfinite(value)) return NonFinite(static_cast<double>(value));
  char buf[64];
  // Without a precision, to_chars gives the shortest digits that read back to the same F. The call
  // must see the float itself: widened to double first, 0.1f would show many more digits.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  Decimal d = Decompose(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
  StripTrailingZeros(d);
  std::string out = d.negative ? "-" : "";
  const int count = static_cast<int>(d.digits.size());
  // The sign is already in the text, so negative zero gives "-0".
  if (count == 0) return out + "0";
  // A value with more digits than the precision may still stay in fixed notation: a double of 16
  // significant digits and scale 16 is written out, while 1e15 (one digit, scale 16) becomes
  // "1E+15". At the small end 0.0001 has scale -3 and stays fixed; 0.00001 becomes "1E-05".
  const int maxDigits = count > precision ? count : precision;
  if (d.scale > maxDigits || d.scale < -3) {
    out += d.digits[0];
    if (count > 1) {
      out += '.';
      out.append(d.digits, 1);
    }
    const int exponent = d.scale - 1;
    out += exponent < 0 ? "E-" : "E+";
    const int a = exponent < 0 ? -exponent : exponent;
    if (a < 10) out += '0';
    out += std::to_string(a);
    return out;
  }
  return out + FixedPoint(d, false);
}

bool StartsWith(std::string_view text, size_t at, std::string_view part) {
  // An empty part must not match: an empty group separator would otherwise keep Normalise's loop
  // at the same place forever. `at` may equal the text's size but not exceed it, or substr throws.
  return !part.empty() && text.substr(at, part.size()) == part;
}

// Reads the number into plain ASCII ("-123.45e6"); false when the text is no number.
// `special` receives infinity or NaN when the text names one.
bool Normalise(std::string_view text, std::string_view decimalSeparator, std::string_view groupSeparator,
               std::string& out, std::optional<double>& special) {
  text = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view rest = text.substr(i);
  if (EqualsIgnoreCase(rest, "Infinity") || rest == "\xE2\x88\x9E") {
    special = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (EqualsIgnoreCase(rest, "NaN")) {
    special = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  out.clear();
  if (negative) out += '-';
  int mantissaDigits = 0;
  // Group separators are dropped wherever they follow a digit, without a check of the group sizes:
  // "1,2,,3" reads as 123. One before the first digit ends the loop.
  while (i < text.size()) {
    if (text[i] >= '0' && text[i] <= '9') {
      out += text[i++];
      ++mantissaDigits;
    } else if (mantissaDigits > 0 && StartsWith(text, i, groupSeparator)) {
      i += groupSeparator.size();
    } else {
      break;
    }
  }
  // Tested after the loop above, so when both separators are the same text it counts as a group
  // separator.
  if (StartsWith(text, i, decimalSeparator)) {
    i += decimalSeparator.size();
    out += '.';
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      out += text[i++];
      ++mantissaDigits;
    }
  }
  // Digits on either side of the point will do: "5." and ".5" pass, "." and a lone sign do not.
  if (mantissaDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    out += 'e';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
    int expDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      out += text[i++];
      ++expDigits;
    }
    if (expDigits == 0) return false;
  }
  // Anything left over, such as a unit or a second point, makes the text no number.
  return i == text.size();
}

// For a text std::from_chars found out of range: whether it is too large (else too small).
bool Overflows(std::string_view ascii) {
  // Index 0 exists because Normalise succeeds only after writing at least one digit.
  size_t i = ascii[0] == '-' ? 1 : 0;
  long long position = 0;  // digits before the point, from the first significant one
  bool significant = false;
  for (; i < ascii.size() && ascii[i] != '.' && ascii[i] != 'e'; ++i) {
    significant = significant || ascii[i] != '0';
    if (significant) ++position;
  }
  // Zeros right after the point push the first significant digit down: "0.001" gets position -2,
  // as it is 0.1 × 10^-2.
  if (position == 0 && i < ascii.size() && ascii[i] == '.')
    for (++i; i < ascii.size() && ascii[i] == '0'; ++i) --position;
  while (i < ascii.size() && ascii[i] != 'e') ++i;
  long long exponent = 0;
  if (i < ascii.size()) {
    ++i;
    const bool negative = i < ascii.size() && ascii[i] == '-';
    if (i < ascii.size() && (ascii[i] == '-' || ascii[i] == '+')) ++i;
    // The cap keeps a very long exponent from overflowing the sum.
    for (; i < ascii.size(); ++i) exponent = std::min(exponent * 10 + (ascii[i] - '0'), 1'000'000'000LL);
    if (negative) exponent = -exponent;
  }
  // A positive sum means a value of at least 1, which can be out of range only by being too large:
  // "1e400" gives 401, "1e-400" gives -399.
  return position + exponent > 0;
}

template <class F>
std::optional<F> Parse(std::string_view text, std::string_view decimalSeparator, std::string_view groupSeparator) {
  std::string ascii;
  std::optional<double> special;
  if (!Normalise(text, decimalSeparator, groupSeparator, ascii, special)) return std::nullopt;
  if (special) return static_cast<F>(*special);
  F value{};
  const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // from_chars leaves `value` untouched in this case, so the result is made here, and the sign is
  // kept even for zero.
  if (res.ec == std::errc::result_out_of_range) {
    const bool negative = ascii[0] == '-';
    if (Overflows(ascii)) return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    return negative ? -F(0) : F(0);
  }
  if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string GeneralText(double value) { return General(value, 15); }
std::string GeneralText(float value) { return General(value, 7); }

std::string MaxDecimalsText(double value, int decimals) {
  if (!std::isfinite(value)) return NonFinite(value);
  char buf[64];
  // Precision 14 counts the digits after the first, which makes 15 significant digits.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  Decimal d = Decompose(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
  if (d.digits.find_first_not_of('0') == std::string::npos) d.digits.clear();
  // Number of leading digits to keep: 123.456 with 2 decimals has scale 3, keeps 5 digits, and the
  // '6' after them rounds the text up to "123.46".
  const int keep = d.scale + decimals;
  // Below zero even the first digit lies beyond the rounding place: 0.004 with 1 decimal gives -1
  // and so "0". At exactly zero the first digit still decides: 0.05 rounds to "0.1".
  if (keep < 0 || d.digits.empty()) {
    d.digits.clear();
  } else if (keep < static_cast<int>(d.digits.size())) {
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
      int k = keep - 1;
      while (k >= 0 && d.digits[static_cast<size_t>(k)] == '9') d.digits[static_cast<size_t>(k--)] = '0';
      if (k >= 0) {
        ++d.digits[static_cast<size_t>(k)];
      } else {
        // The carry ran past the first digit: 9.99 with 1 decimal turns "99" into "00", then "100"
        // with scale 2, which is 10.
        d.digits.insert(d.digits.begin(), '1');
        ++d.scale;
      }
    }
  }
  StripTrailingZeros(d);
  // Returned without a sign, so -0.001 rounded to 2 decimals is "0" and not "-0".
  if (d.digits.empty()) return "0";
  return FixedPoint(d, d.negative);
}

std::string WithDecimalSeparator(std::string text, std::string_view separator) {
  const size_t at = text.find('.');
  // Texts without a point, such as "Infinity" or whole numbers, pass through unchanged.
  if (at != std::string::npos && separator != ".") text.replace(at, 1, separator);
  return text;
}

std::optional<double> ParseDouble(std::string_view text, std::string_view decimalSeparator,
                                  std::string_view groupSeparator) {
  return Parse<double>(text, decimalSeparator, groupSeparator);
}

std::optional<float> ParseFloat(std::string_view text, std::string_view decimalSeparator,
                                std::string_view groupSeparator) {
  return Parse<float>(text, decimalSeparator, groupSeparator);
}

std::optional<int64_t> ParseInt64(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    // With the plus removed, from_chars would accept "+-5" as -5.
    if (!text.empty() && text[0] == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  const auto v = ParseInt64(text);
  // The wider type holds values just outside 32 bits, so they are seen here and refused rather
  // than wrapped by the cast.
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(*v);
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters alone, independent of the locale; bytes of multi-byte characters must
    // match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace Velmo::Core::detail
