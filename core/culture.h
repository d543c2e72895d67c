#pragma once
// Cultures: how number and date texts look in a language and region, and the device's
// culture. Texts that are stored or sent use the fixed "en-US" culture; only texts for display
// use the device's. None of this depends on the process locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"

namespace Velmo::Core {

enum class CalendarKind : uint8_t { Gregorian, Persian };
enum class DateOrder : uint8_t { MonthDayYear, DayMonthYear, YearMonthDay };

struct CultureInfo {
  std::string name;
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  DateOrder dateOrder = DateOrder::MonthDayYear;
  std::string dateSeparator = "/";
  bool padDayAndMonth = false;  // "dd" and "MM" in the short date, else "d" and "M"
  bool twelveHourClock = true;  // long time "h:mm:ss tt", else "HH:mm:ss"
  std::string amDesignator = "AM";
  std::string pmDesignator = "PM";
  CalendarKind calendar = CalendarKind::Gregorian;

  // Numbers: the general text (shortest round-trip form) with this culture's decimal separator.
  std::string FormatDouble(double value) const;
  std::string FormatFloat(float value) const;
  // Without grouping.
  std::string FormatInteger(int64_t value) const;
  // At most `decimals` decimals, no trailing zeros ("0.###" for 3).
  std::string FormatMaxDecimals(double value, int decimals) const;
  std::optional<double> ParseDouble(std::string_view text) const;
  std::optional<float> ParseFloat(std::string_view text) const;

  // Dates, in this culture's calendar.
  std::string FormatShortDate(DateTime date) const;
  std::string FormatLongTime(DateTime date) const;
  // Short date, a blank and the long time (the default text of a date).
  std::string FormatGeneral(DateTime date) const;
  // A tolerant reading: a date of three numbers in this culture's order (a first number of
  // three or more digits makes it year-month-day) separated by this culture's separator,
  // '/', '-' or '.'; then optionally, after blanks or 'T', a time h:mm[:ss[.fraction]] with
  // an optional AM/PM designator, and a zone "Z" or "+hh:mm" (the result is then the local
  // time of that moment). A date in the 'T' form is always Gregorian. None when unreadable.
  std::optional<DateTime> TryParseDateTime(std::string_view text) const;
};

class Culture {
 public:
  static const CultureInfo& EnUS();
  static const CultureInfo& Invariant();
  // The known cultures: "en-US", "de-DE", "fa-IR" and the invariant one (""); none for others.
  static const CultureInfo* Find(std::string_view name);
  // The device's culture; "en-US" until set.
  static const CultureInfo& Device();
  // Selects the device's culture by name; an unknown name selects the invariant culture
  // (and returns false).
  static bool SetDevice(std::string_view name);
  // The culture of the interface's texts: the device's until one is set (none follows the
  // device again).
  static const CultureInfo& UserInterface();
  static void SetUserInterface(const CultureInfo* culture);
};

}  // namespace Velmo::Core
