/*
 * Formats and parses numbers and dates by the separators, field order, clock and calendar of one
 * of four built-in cultures, and holds the process-wide choice of culture. Parsing a date moves
 * one Reader cursor through date, time and offset in that order; each step leaves the cursor where
 * the next must start, and leftover text fails the parse. The device and user-interface choices
 * are atomic pointers, resolved on each read: user interface first, then device, then en-US.
 */
#include "core/culture.h"

#include <atomic>

#include "core/detail/number_text.h"
#include "core/persian_calendar.h"
#include "engine/log.h"

namespace Velmo::Core {
namespace {

CultureInfo MakeEnUS() {
  CultureInfo c;
  c.name = "en-US";
  return c;
}

CultureInfo MakeInvariant() {
  CultureInfo c;
  c.name = "";
  c.padDayAndMonth = true;
  c.twelveHourClock = false;
  return c;
}

CultureInfo MakeDeDE() {
  CultureInfo c;
  c.name = "de-DE";
  c.decimalSeparator = ",";
  c.groupSeparator = ".";
  c.dateOrder = DateOrder::DayMonthYear;
  c.dateSeparator = ".";
  c.padDayAndMonth = true;
  c.twelveHourClock = false;
  return c;
}

CultureInfo MakeFaIR() {
  CultureInfo c;
  c.name = "fa-IR";
  c.decimalSeparator = "\xD9\xAB";  // U+066B ARABIC DECIMAL SEPARATOR
  c.groupSeparator = "\xD9\xAC";    // U+066C ARABIC THOUSANDS SEPARATOR
  c.dateOrder = DateOrder::YearMonthDay;
  c.padDayAndMonth = true;
  c.amDesignator = "ق.ظ";
  c.pmDesignator = "ب.ظ";
  c.calendar = CalendarKind::Persian;
  return c;
}

// Built on the first call and kept until exit, so pointers to the entries stay valid. The order
// matters: EnUS and Invariant pick entries 0 and 3 by index, and Find walks all four.
const CultureInfo& Known(int index) {
  static const CultureInfo cultures[] = {MakeEnUS(), MakeDeDE(), MakeFaIR(), MakeInvariant()};
  return cultures[index];
}

std::atomic<const CultureInfo*> g_device{nullptr};  // none: en-US
std::atomic<const CultureInfo*> g_userInterface{nullptr};  // none: the device's

void AppendNumber(std::string& out, int value, int minDigits) {
  // Widened before negating, since the lowest int has no positive counterpart. The sign is not
  // counted in minDigits: -5 with two digits gives "-05".
  std::string digits = std::to_string(value < 0 ? -static_cast<int64_t>(value) : value);
  if (value < 0) out += '-';
  if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<size_t>(minDigits) - digits.size(), '0');
  out += digits;
}

// A cursor over the text being read.
struct Reader {
  std::string_view text;
  size_t at = 0;

  bool End() const { return at >= text.size(); }
  // A zero byte at the end lets callers compare the next character without a bounds check of their
  // own.
  char Peek() const { return End() ? '\0' : text[at]; }
  void SkipBlanks() {
    while (!End() && detail::IsBlank(text[at])) ++at;
  }
  // Up to `maxDigits` digits; the count read (0 when none).
  int Number(int64_t& value, int maxDigits = 9) {
    value = 0;
    int count = 0;
    while (!End() && text[at] >= '0' && text[at] <= '9' && count < maxDigits) {
      value = value * 10 + (text[at++] - '0');
      ++count;
    }
    return count;
  }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++at;
    return true;
  }
  bool TakeIgnoreCase(std::string_view word) {
    // An empty designator must not match, or it would succeed at every position and be taken as
    // present.
    if (word.empty() || text.size() - at < word.size()) return false;
    if (!detail::EqualsIgnoreCase(text.substr(at, word.size()), word)) return false;
    at += word.size();
    return true;
  }
};

// Picks the year with these last two digits in the hundred years ending at twoDigitYearMax. With
// 2049, 26 becomes 2026, while 50 gives 2050, which is past the limit, and so becomes 1950.
int ExpandTwoDigitYear(int64_t year, int twoDigitYearMax) {
  const int64_t century = twoDigitYearMax / 100 * 100;
  int64_t full = century + year;
  if (full > twoDigitYearMax) full -= 100;
  return static_cast<int>(full);
}

struct DateParts {
  int64_t year = 0, month = 0, day = 0;
  int yearDigits = 0;
};

// Three numbers with one separator between them, in the culture's order (four-digit first
// numbers are always a year).
std::optional<DateParts> ReadDate(Reader& r, const CultureInfo& culture) {
  int64_t n[3];
  int digits[3];
  digits[0] = r.Number(n[0]);
  if (digits[0] == 0) return std::nullopt;
  const char sep = r.Peek();
  // A culture's own separator counts only when it is a single byte, because the reader compares
  // byte by byte. The second separator must equal the first, so "5/3-2024" is refused.
  const bool sepOk =
      sep == '/' || sep == '-' || sep == '.' || (culture.dateSeparator.size() == 1 && sep == culture.dateSeparator[0]);
  if (!sepOk) return std::nullopt;
  r.Take(sep);
  digits[1] = r.Number(n[1]);
  if (digits[1] == 0 || !r.Take(sep)) return std::nullopt;
  digits[2] = r.Number(n[2]);
  if (digits[2] == 0) return std::nullopt;

  DateParts d;
  // A first number of three or more digits is taken as the year whatever the culture's order, so
  // "2024-03-05" reads alike under en-US and de-DE.
  if (digits[0] >= 3 || culture.dateOrder == DateOrder::YearMonthDay) {
    d.year = n[0], d.month = n[1], d.day = n[2], d.yearDigits = digits[0];
  } else if (culture.dateOrder == DateOrder::MonthDayYear) {
    d.month = n[0], d.day = n[1], d.year = n[2], d.yearDigits = digits[2];
  } else {
    d.day = n[0], d.month = n[1], d.year = n[2], d.yearDigits = digits[2];
  }
  // Coarse upper bounds only: a zero month or day, or day 31 in a shorter month, passes here and
  // is left to the calendar conversion.
  if (d.month > 12 || d.day > 31 || d.year > 99999) return std::nullopt;
  return d;
}

struct TimeParts {
  int64_t hour = 0, minute = 0, second = 0, fractionTicks = 0;
  bool isoForm = false;  // the time followed a 'T'
};

// An optional time of day after the date: hours and minutes, seconds, a fraction and an AM/PM
// designator. None when what follows the date is a broken time.
std::optional<TimeParts> ReadTime(Reader& r, const CultureInfo& culture) {
  TimeParts t;
  const size_t beforeTime = r.at;
  if (r.Take('T')) {
    t.isoForm = true;
  } else {
    r.SkipBlanks();
  }
  // After a 'T' a time is required. Otherwise its absence means midnight, and the cursor goes back
  // to the end of the date so that an offset can still be read from there.
  if (r.End() || r.Peek() < '0' || r.Peek() > '9') {
    if (t.isoForm) return std::nullopt;
    r.at = beforeTime;
    return t;
  }
  if (r.Number(t.hour, 2) == 0 || !r.Take(':') || r.Number(t.minute, 2) == 0) return std::nullopt;
  if (r.Take(':')) {
    if (r.Number(t.second, 2) == 0) return std::nullopt;
    if (r.Take('.') || r.Take(',')) {
      int64_t fraction = 0;
      const int count = r.Number(fraction, 7);
      if (count == 0) return std::nullopt;
      // Scales the fraction to seven digits, which makes it a count of 100 ns ticks: ".25" reads
      // as 25 and becomes 2500000.
      for (int i = count; i < 7; ++i) fraction *= 10;
      t.fractionTicks = fraction;
      int64_t ignored;
      r.Number(ignored, 64);  // digits beyond 100 ns
    }
  }
  const size_t beforeDesignator = r.at;
  r.SkipBlanks();
  // Tries the culture's own designator before the English one, so "PM" is understood under fa-IR
  // as well.
  const bool pm = r.TakeIgnoreCase(culture.pmDesignator) || r.TakeIgnoreCase("PM");
  const bool am = !pm && (r.TakeIgnoreCase(culture.amDesignator) || r.TakeIgnoreCase("AM"));
  if (am || pm) {
    // A designator allows hours up to 12 only. Turning 12 into 0 before adding the afternoon's 12
    // gives 0 for 12 AM, 12 for 12 PM and 15 for 3 PM.
    if (t.hour > 12) return std::nullopt;
    if (t.hour == 12) t.hour = 0;
    if (pm) t.hour += 12;
  } else {
    r.at = beforeDesignator;
  }
  return t;
}

// An optional UTC offset ('Z', +hh, +hhmm or +hh:mm) in minutes; false when one is broken.
bool ReadOffset(Reader& r, std::optional<int64_t>& offsetMinutes) {
  // Finding no offset is a success that leaves offsetMinutes unset, which the caller tells apart
  // from an offset of zero.
  r.SkipBlanks();
  if (r.Take('Z') || r.Take('z')) {
    offsetMinutes = 0;
  } else if (r.Peek() == '+' || r.Peek() == '-') {
    const bool negative = r.Peek() == '-';
    ++r.at;
    int64_t oh = 0, om = 0;
    if (r.Number(oh, 2) != 2) return false;
    if (r.Take(':')) {
      if (r.Number(om, 2) != 2) return false;
    } else {
      r.Number(om, 2);
    }
    if (oh > 14 || om > 59) return false;
    // The sign covers hours and minutes together: "-03:30" gives -(3 * 60 + 30) = -210.
    offsetMinutes = (negative ? -1 : 1) * (oh * 60 + om);
  }
  return true;
}

}  // namespace

// --- numbers ---

std::string CultureInfo::FormatDouble(double value) const {
  return detail::WithDecimalSeparator(detail::GeneralText(value), decimalSeparator);
}

std::string CultureInfo::FormatFloat(float value) const {
  return detail::WithDecimalSeparator(detail::GeneralText(value), decimalSeparator);
}

// No group separators and no native digits in any culture, fa-IR included.
std::string CultureInfo::FormatInteger(int64_t value) const { return std::to_string(value); }

std::string CultureInfo::FormatMaxDecimals(double value, int decimals) const {
  return detail::WithDecimalSeparator(detail::MaxDecimalsText(value, decimals), decimalSeparator);
}

std::optional<double> CultureInfo::ParseDouble(std::string_view text) const {
  return detail::ParseDouble(text, decimalSeparator, groupSeparator);
}

std::optional<float> CultureInfo::ParseFloat(std::string_view text) const {
  return detail::ParseFloat(text, decimalSeparator, groupSeparator);
}

// --- dates ---

std::string CultureInfo::FormatShortDate(DateTime date) const {
  int y, m, d;
  // Year, month and day are converted together, as a Persian year starts in March and none of the
  // three matches its Gregorian counterpart.
  if (calendar == CalendarKind::Persian) {
    const PersianDate p = PersianCalendar::FromDateTime(date);
    y = p.year, m = p.month, d = p.day;
  } else {
    date.GetDate(y, m, d);
  }
  const int pad = padDayAndMonth ? 2 : 1;
  std::string out;
  switch (dateOrder) {
    case DateOrder::MonthDayYear:
      AppendNumber(out, m, pad), out += dateSeparator, AppendNumber(out, d, pad), out += dateSeparator;
      AppendNumber(out, y, 4);
      break;
    case DateOrder::DayMonthYear:
      AppendNumber(out, d, pad), out += dateSeparator, AppendNumber(out, m, pad), out += dateSeparator;
      AppendNumber(out, y, 4);
      break;
    case DateOrder::YearMonthDay:
      AppendNumber(out, y, 4), out += dateSeparator, AppendNumber(out, m, pad), out += dateSeparator;
      AppendNumber(out, d, pad);
      break;
  }
  return out;
}

std::string CultureInfo::FormatLongTime(DateTime date) const {
  std::string out;
  if (twelveHourClock) {
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int h = date.Hour() % 12;
    AppendNumber(out, h == 0 ? 12 : h, 1);
  } else {
    AppendNumber(out, date.Hour(), 2);
  }
  out += ':';
  AppendNumber(out, date.Minute(), 2);
  out += ':';
  AppendNumber(out, date.Second(), 2);
  if (twelveHourClock) out += " " + (date.Hour() < 12 ? amDesignator : pmDesignator);
  return out;
}

std::string CultureInfo::FormatGeneral(DateTime date) const {
  return FormatShortDate(date) + " " + FormatLongTime(date);
}

std::optional<DateTime> CultureInfo::TryParseDateTime(std::string_view text) const {
  Reader r{detail::Trim(text)};
  const std::optional<DateParts> d = ReadDate(r, *this);
  if (!d) return std::nullopt;
  const std::optional<TimeParts> t = ReadTime(r, *this);
  if (!t) return std::nullopt;
  std::optional<int64_t> offsetMinutes;
  if (!ReadOffset(r, offsetMinutes)) return std::nullopt;
  r.SkipBlanks();
  if (!r.End()) return std::nullopt;

  // A 'T' marks the ISO form, whose dates are Gregorian in every culture. Under fa-IR "1403/01/01
  // 10:00" is thus a Persian date, but "2024-03-20T10:00" is not.
  const bool persian = calendar == CalendarKind::Persian && !t->isoForm;
  int64_t year = d->year;
  if (d->yearDigits <= 2) year = ExpandTwoDigitYear(year, persian ? 1410 : 2049);
  const int y = static_cast<int>(year), mo = static_cast<int>(d->month), da = static_cast<int>(d->day);
  const int h = static_cast<int>(t->hour), mi = static_cast<int>(t->minute), s = static_cast<int>(t->second);
  std::optional<DateTime> date =
      persian ? PersianCalendar::ToDateTime(y, mo, da, h, mi, s) : DateTime::TryMake(y, mo, da, h, mi, s);
  if (!date) return std::nullopt;
  int64_t ticks = date->Ticks() + t->fractionTicks;
  // Without an offset the time is returned as written, with no zone conversion.
  if (!offsetMinutes) return DateTime(ticks);
  // Local time minus its offset is UTC: 10:00 at +03:30 becomes 06:30 UTC, which is then turned
  // into the device's local time.
  ticks -= *offsetMinutes * TimeSpan::TicksPerMinute;
  // The shift can push a date at either end of the calendar out of range, for example
  // 0001-01-01T00:00+01:00.
  if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks) return std::nullopt;
  return DateTime(ticks, DateTimeKind::Utc).ToLocalTime();
}

// --- the device's culture ---

const CultureInfo& Culture::EnUS() { return Known(0); }
const CultureInfo& Culture::Invariant() { return Known(3); }

// The match is exact and case-sensitive, so "en-us" finds nothing.
const CultureInfo* Culture::Find(std::string_view name) {
  for (int i = 0; i < 4; ++i)
    if (Known(i).name == name) return &Known(i);
  return nullptr;
}

const CultureInfo& Culture::Device() {
  const CultureInfo* device = g_device.load(std::memory_order_acquire);
  return device ? *device : EnUS();
}

// An unknown name still changes the device culture, to the invariant one; the false result reports
// the fallback and does not mean that the old choice was kept.
bool Culture::SetDevice(std::string_view name) {
  const CultureInfo* found = Find(name);
  if (!found) engine::Log::Warning("Unknown culture " + std::string(name) + ", using the invariant culture");
  g_device.store(found ? found : &Invariant(), std::memory_order_release);
  return found != nullptr;
}

const CultureInfo& Culture::UserInterface() {
  const CultureInfo* ui = g_userInterface.load(std::memory_order_acquire);
  return ui ? *ui : Device();
}

// Keeps the pointer and makes no copy, so the culture must outlive its use here. Null returns to
// following the device, including later SetDevice calls.
void Culture::SetUserInterface(const CultureInfo* culture) {
  g_userInterface.store(culture, std::memory_order_release);
}

}  // namespace Velmo::Core
