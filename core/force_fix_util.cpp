/*
 * Turns numbers and dates into "en-US" text and back through the Culture objects, and adds a date
 * reader of its own for fixed patterns. The Try readers report failure as an empty optional; the
 * throwing readers call them and turn that into std::invalid_argument. Date parsing tries several
 * readings in turn, so their order decides what an ambiguous text means. The pattern reader's
 * helpers share a cursor into the text that moves on just when a part has matched.
 */
#include "core/force_fix_util.h"

#include <stdexcept>

#include "core/culture.h"
#include "core/detail/number_text.h"

namespace Velmo::Core {
namespace {

std::invalid_argument NotANumber(std::string_view text) {
  return std::invalid_argument("Input string '" + std::string(text) + "' was not in a correct format.");
}

// Exactly `count` digits.
bool Digits(std::string_view text, size_t& at, size_t count, int& value) {
  // The cursor stays at or below text.size(), so this unsigned subtraction cannot wrap. On failure
  // the cursor is left alone, though value may already hold some digits.
  if (text.size() - at < count) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  at += count;
  return true;
}

bool TakeIgnoreCase(std::string_view text, size_t& at, std::string_view word) {
  if (text.size() - at < word.size() || !detail::EqualsIgnoreCase(text.substr(at, word.size()), word)) return false;
  at += word.size();
  return true;
}

}  // namespace

std::string ForceFixUtil::FloatToString(float value) { return Culture::EnUS().FormatFloat(value); }
std::string ForceFixUtil::DoubleToString(double value) { return Culture::EnUS().FormatDouble(value); }

std::optional<float> ForceFixUtil::TryFloatParse(std::string_view text) { return Culture::EnUS().ParseFloat(text); }
std::optional<double> ForceFixUtil::TryDoubleParse(std::string_view text) { return Culture::EnUS().ParseDouble(text); }

float ForceFixUtil::FloatParse(std::string_view text) {
  if (const auto v = TryFloatParse(text)) return *v;
  throw NotANumber(text);
}

double ForceFixUtil::DoubleParse(std::string_view text) {
  if (const auto v = TryDoubleParse(text)) return *v;
  throw NotANumber(text);
}

std::string ForceFixUtil::DateTimeToString(DateTime date) { return Culture::EnUS().FormatGeneral(date); }

std::optional<DateTime> ForceFixUtil::ParseExact(std::string_view text, std::string_view pattern) {
  const CultureInfo& enUS = Culture::EnUS();
  // Parts that the pattern leaves out keep these values, so a date-only pattern gives midnight.
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int hour12 = -1;
  bool pm = false, designator = false;
  size_t at = 0;
  for (size_t p = 0; p < pattern.size();) {
    const std::string_view rest = pattern.substr(p);
    if (rest.starts_with("yyyy")) {
      if (!Digits(text, at, 4, year)) return std::nullopt;
      p += 4;
    } else if (rest.starts_with("dd") || rest.starts_with("MM") || rest.starts_with("HH") || rest.starts_with("hh") ||
               rest.starts_with("mm") || rest.starts_with("ss")) {
      int v;
      if (!Digits(text, at, 2, v)) return std::nullopt;
      switch (rest[0]) {
        case 'd': day = v; break;
        case 'M': month = v; break;
        case 'H': hour = v; break;
        case 'h': hour12 = v; break;
        case 'm': minute = v; break;
        default: second = v; break;
      }
      p += 2;
    } else if (rest.starts_with("tt")) {
      if (TakeIgnoreCase(text, at, enUS.pmDesignator)) {
        pm = true;
      } else if (!TakeIgnoreCase(text, at, enUS.amDesignator)) {
        return std::nullopt;
      }
      designator = true;
      p += 2;
    } else {
      // The length test comes first, so a text that ends before its pattern fails here without
      // being read past its end.
      if (at >= text.size() || text[at] != pattern[p]) return std::nullopt;
      ++at, ++p;
    }
  }
  // Text left over after the pattern makes the reading fail.
  if (at != text.size()) return std::nullopt;
  if (hour12 >= 0) {
    if (hour12 < 1 || hour12 > 12) return std::nullopt;
    // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0, 12 PM gives 12
    // and 1 PM gives 13.
    hour = hour12 % 12 + (pm ? 12 : 0);
  } else if (designator && hour > 12) {
    return std::nullopt;
  }
  // Digits checks characters, not calendar ranges, so a month of 13 gets this far and is left to
  // TryMake.
  return DateTime::TryMake(year, month, day, hour, minute, second);
}

std::optional<DateTime> ForceFixUtil::TryDateTimeParse(std::string_view text) {
  // The day-first patterns come before "en-US": if the device's culture cannot read "03/04/2024
  // 10:00:00", it becomes 3 April, not March 4.
  if (auto d = Culture::Device().TryParseDateTime(text)) return d;
  if (auto d = ParseExact(text, "dd/MM/yyyy hh:mm:ss tt")) return d;
  if (auto d = ParseExact(text, "dd/MM/yyyy HH:mm:ss")) return d;
  return Culture::EnUS().TryParseDateTime(text);
}

DateTime ForceFixUtil::DateTimeParse(std::string_view text) {
  if (const auto d = TryDateTimeParse(text)) return *d;
  throw std::invalid_argument("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
}

}  // namespace Velmo::Core
