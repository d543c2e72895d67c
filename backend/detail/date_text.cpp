/*
 * Reads ISO dates into UTC and writes them back. ParseIsoDate moves through the text with one
 * position, `at`: date, optional time, optional fraction, then a zone mark that must end the text.
 * Malformed input gives none, and ReadJsonDate treats a missing or non-string field the same way.
 */
#include "backend/detail/date_text.h"

#include <cctype>
#include <cstdio>

namespace Velmo::detail {
namespace {

// Accepts exactly `count` digits, without sign or space, and fails when the text ends too soon.
// `out` may hold a partial number after a failure.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<Velmo::Core::DateTime> ParseIsoDate(std::string_view text) {
  int year, month, day, hour = 0, minute = 0, second = 0;
  // The year is read first, but the length test precedes every direct index, so text[4] and
  // text[7] exist.
  if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, month) || text[7] != '-' ||
      !Digits(text, 8, 2, day))
    return std::nullopt;
  size_t at = 10;
  int64_t fractionTicks = 0;
  if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
    if (!Digits(text, at + 1, 2, hour) || text.size() < at + 6 || text[at + 3] != ':' ||
        !Digits(text, at + 4, 2, minute))
      return std::nullopt;
    at += 6;
    if (at < text.size() && text[at] == ':') {
      if (!Digits(text, at + 1, 2, second)) return std::nullopt;
      at += 3;
    }
    if (at < text.size() && text[at] == '.') {
      ++at;
      int64_t scale = Velmo::Core::TimeSpan::TicksPerSecond;
      size_t n = 0;
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        scale /= 10;
        // The first digit is worth a tenth of a second: ".5" adds 5 * 1,000,000 ticks. After seven
        // digits the scale reaches 0, so further digits are read but add nothing.
        if (scale > 0) fractionTicks += (text[at] - '0') * scale;
        ++at;
        ++n;
      }
      if (n == 0) return std::nullopt;
    }
  }
  const auto base =
      Velmo::Core::DateTime::TryMake(year, month, day, hour, minute, second, 0, Velmo::Core::DateTimeKind::Utc);
  // Digits checks only the form, so a month such as 13 is left for TryMake to refuse.
  if (!base) return std::nullopt;
  Velmo::Core::DateTime result = base->AddTicks(fractionTicks);
  // Text without a zone is taken as UTC, just like text ending in Z.
  if (at == text.size() || (at + 1 == text.size() && text[at] == 'Z')) return result;
  if (text[at] == '+' || text[at] == '-') {
    int oh, om = 0;
    if (!Digits(text, at + 1, 2, oh)) return std::nullopt;
    size_t end = at + 3;
    if (end < text.size() && text[end] == ':') ++end;
    if (end < text.size()) {
      if (!Digits(text, end, 2, om)) return std::nullopt;
      end += 2;
    }
    if (end != text.size()) return std::nullopt;
    const Velmo::Core::TimeSpan offset(oh, om, 0);
    try {
      // A plus offset means local time is ahead of UTC, so it is subtracted: 12:00+05:30 becomes
      // 06:30. A shift past the limits of DateTime counts as no date.
      return text[at] == '+' ? result - offset : result + offset;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<Velmo::Core::DateTime> ReadJsonDate(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return std::nullopt;
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::nullopt;
  return ParseIsoDate(it->get_ref<const std::string&>());
}

std::string IsoDate(const Velmo::Core::DateTime& utc) {
  // The kind is set to UTC first, so the text does not depend on the kind the caller's value
  // carried.
  return Velmo::Core::DateTime::SpecifyKind(utc, Velmo::Core::DateTimeKind::Utc).ToRoundTripString();
}

}  // namespace Velmo::detail
