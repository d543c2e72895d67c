/*
 * Writes a TimeSpan as text and reads such text back, working in both directions on an unsigned
 * tick count with the sign kept apart. The parser moves one position through the text with Digits,
 * decides from the next separator what the first number meant, and checks field ranges once the
 * fields are read.
 */
#include "core/time_span_text.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace Velmo::Core {
namespace {

// Digits at `pos`: the value, moving `pos`; none when there are none or they overflow.
std::optional<uint64_t> Digits(std::string_view s, size_t& pos, size_t maxDigits = 19) {
  const size_t start = pos;
  uint64_t v = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    // The limit makes a longer run fail instead of leaving digits behind. Nineteen nines still fit
    // in 64 unsigned bits, so v cannot wrap.
    if (pos - start >= maxDigits) return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(s[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return v;
}

}  // namespace

std::string TimeSpanToString(TimeSpan span) {
  const int64_t ticks = span.Ticks();
  // |INT64_MIN| does not fit; it is one tick past the largest negative span we can write.
  const uint64_t t = ticks < 0 ? static_cast<uint64_t>(-(ticks + 1)) + 1 : static_cast<uint64_t>(ticks);
  const uint64_t days = t / TimeSpan::TicksPerDay;
  const uint64_t rest = t % TimeSpan::TicksPerDay;
  // Hours need no modulo, as rest is below one day.
  const unsigned h = static_cast<unsigned>(rest / TimeSpan::TicksPerHour);
  const unsigned m = static_cast<unsigned>(rest / TimeSpan::TicksPerMinute % 60);
  const unsigned s = static_cast<unsigned>(rest / TimeSpan::TicksPerSecond % 60);
  const unsigned f = static_cast<unsigned>(rest % TimeSpan::TicksPerSecond);
  std::string out = ticks < 0 ? "-" : "";
  if (days) out += std::to_string(days) + ".";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", h, m, s);
  out += buf;
  // All seven digits are written: half a second is 5,000,000 ticks and gives ".5000000".
  if (f) {
    std::snprintf(buf, sizeof buf, ".%07u", f);
    out += buf;
  }
  return out;
}

std::optional<TimeSpan> TryParseTimeSpan(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++pos;
  // The first number is days or hours: "5" is five days, "5:00" five hours, "5.1:00" five days and
  // one hour. "1.5" fails, since hours after a dot need minutes.
  auto first = Digits(text, pos);
  if (!first) return std::nullopt;
  uint64_t days = 0, h = 0, m = 0, s = 0, fraction = 0;
  if (pos == text.size()) {
    days = *first;
  } else {
    if (text[pos] == '.') {
      days = *first;
      ++pos;
      auto hours = Digits(text, pos);
      if (!hours) return std::nullopt;
      h = *hours;
    } else {
      h = *first;
    }
    if (pos >= text.size() || text[pos] != ':') return std::nullopt;
    ++pos;
    auto minutes = Digits(text, pos);
    if (!minutes) return std::nullopt;
    m = *minutes;
    if (pos < text.size() && text[pos] == ':') {
      ++pos;
      auto seconds = Digits(text, pos);
      if (!seconds) return std::nullopt;
      s = *seconds;
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        const size_t start = pos;
        auto f = Digits(text, pos, 7);
        if (!f) return std::nullopt;
        fraction = *f;
        // Scales short fractions to ticks: ".25" reads as 25 from two digits, and five more
        // factors of ten give 2,500,000.
        for (size_t n = pos - start; n < 7; ++n) fraction *= 10;
      }
    }
    if (pos != text.size() || h >= 24 || m >= 60 || s >= 60) return std::nullopt;
  }
  constexpr uint64_t maxTicks = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Checked before multiplying, so the product stays within maxTicks; the other fields add less
  // than a day, and the unsigned sum below cannot wrap.
  if (days > maxTicks / TimeSpan::TicksPerDay) return std::nullopt;
  const uint64_t ticks = days * TimeSpan::TicksPerDay + h * TimeSpan::TicksPerHour + m * TimeSpan::TicksPerMinute +
                         s * TimeSpan::TicksPerSecond + fraction;
  // The same limit holds for both signs, which keeps the negation in range.
  if (ticks > maxTicks) return std::nullopt;
  const auto signedTicks = static_cast<int64_t>(ticks);
  return TimeSpan(negative ? -signedTicks : signedTicks);
}

}  // namespace Velmo::Core
