/*
 * Turns option texts into checked values and builds the sentences for refused ones. Each reader
 * first describes what it accepts, then separates a missing value (Needs) from a wrong one
 * (Takes), and both end in Fail, which stores the text and returns none. Numbers go through Whole
 * and then a range check, and Port builds on WholeNumber. Nothing is kept between calls.
 */
#include "app/option_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace korvask::app {
namespace {

// Counts bytes of the input, not of the output: an escaped control byte takes one of the 80 but
// prints as four characters.
constexpr size_t kShownLength = 80;

std::string Needs(std::string_view option, std::string_view what) {
  return std::string(option) + " needs a value: " + std::string(what);
}

std::string Takes(std::string_view option, std::string_view what, std::string_view value) {
  return std::string(option) + " takes " + std::string(what) + ", not " + Shown(value);
}

// T cannot be deduced from the arguments, so callers name it. A null `error` is allowed and
// discards the text.
template <class T>
std::optional<T> Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return std::nullopt;
}

// The number when the whole text is one, in the C locale whatever the process locale is.
template <class T>
std::optional<T> Whole(std::string_view text) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it cannot use, so "12x" parses as 12 with `end` at the
  // x and is refused here. Empty text, a leading space or plus sign, and a number too large for T
  // are refused too.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string Shown(std::string_view value) {
  std::string out = "\"";
  for (size_t i = 0; i < value.size() && i < kShownLength; ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // the cast lets UTF-8 text through unescaped.
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  if (value.size() > kShownLength) out += "...";
  return out + "\"";
}

std::optional<int64_t> WholeNumber(std::string_view option, std::optional<std::string_view> value, int64_t min,
                                   int64_t max, std::string* error) {
  const std::string what = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  if (!value) return Fail<int64_t>(error, Needs(option, what));
  const auto n = Whole<int64_t>(*value);
  // Both limits are allowed. With 1 to 65535, "70000" parses but is refused with: takes a whole
  // number from 1 to 65535, not "70000".
  if (!n || *n < min || *n > max) return Fail<int64_t>(error, Takes(option, what, *value));
  return n;
}

std::optional<double> Seconds(std::string_view option, std::optional<std::string_view> value, double max,
                              std::string* error) {
  char limit[32];
  // Only the message shows the limit without decimals; the check below compares with `max` itself.
  std::snprintf(limit, sizeof limit, "%.0f", max);
  const std::string what = std::string("a number of seconds above 0 and at most ") + limit;
  if (!value) return Fail<double>(error, Needs(option, what));
  const auto s = Whole<double>(*value);
  // from_chars also accepts "inf" and "nan" for a double, so parsing alone does not prove a usable
  // number.
  if (!s || !std::isfinite(*s) || !(*s > 0.0) || *s > max) return Fail<double>(error, Takes(option, what, *value));
  return s;
}

std::optional<uint16_t> Port(std::string_view option, std::optional<std::string_view> value, std::string* error) {
  const auto n = WholeNumber(option, value, 1, 65535, error);
  if (!n) return std::nullopt;
  // The range check above makes this narrowing lossless.
  return static_cast<uint16_t>(*n);
}

std::optional<std::string> Text(std::string_view option, std::optional<std::string_view> value, std::string_view what,
                                size_t maxLength, std::string* error) {
  const std::string described = std::string(what) + " of 1 to " + std::to_string(maxLength) + " characters";
  if (!value) return Fail<std::string>(error, Needs(option, described));
  // The length is counted in bytes, so a UTF-8 letter may use up more than one.
  if (value->empty() || value->size() > maxLength) return Fail<std::string>(error, Takes(option, described, *value));
  for (const char c : *value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return Fail<std::string>(error, Takes(option, std::string(what) + " without control characters", *value));
  return std::string(*value);
}

std::optional<Velmo::Core::BackendAddress> Address(std::string_view option, std::optional<std::string_view> value,
                                                   bool webSocket, std::string* error) {
  using Velmo::Core::BackendAddress;
  const std::string what = webSocket ? "tcp://HOST:PORT or ws://HOST:PORT" : "tcp://HOST:PORT";
  if (!value) return Fail<BackendAddress>(error, Needs(option, what));
  // Applied after parsing, to the host part alone.
  constexpr size_t kLongestHost = 253;
  if (value->substr(0, 6) == "wss://")
    return Fail<BackendAddress>(error, std::string(option) + " does not take wss:// (" + Shown(*value) +
                                           "): the local backend speaks plain TCP and WebSocket only, without TLS");
  std::string why;
  // Parse reports its reason in `why`, which is appended in brackets to the usual sentence.
  const auto address = BackendAddress::Parse(*value, &why);
  if (!address) return Fail<BackendAddress>(error, Takes(option, what, *value) + " (" + why + ")");
  if (address->host.size() > kLongestHost)
    return Fail<BackendAddress>(error, Takes(option, what, *value) + " (the host name is too long)");
  if (!webSocket && address->scheme != BackendAddress::Scheme::Tcp)
    return Fail<BackendAddress>(error, Takes(option, what, *value) + " (the older server speaks plain TCP only)");
  return address;
}

}  // namespace korvask::app
