#pragma once
// The solar hijri (Persian) calendar: years begin on 1 Farvardin; the first six months have
// 31 days, the next five 30, the last 29 (30 in a leap year). Leap years follow the 33-year
// arithmetic cycle, which agrees with the official calendar across the years in use.
#include <optional>

#include "core/date_time.h"

namespace Velmo::Core {

struct PersianDate {
  int year = 1;
  int month = 1;
  int day = 1;
  bool operator==(const PersianDate&) const = default;
};

class PersianCalendar {
 public:
  static bool IsLeapYear(int year);
  // 0 for a month outside 1..12.
  static int DaysInMonth(int year, int month);
  static PersianDate FromDateTime(DateTime date);
  // None when the fields are no date or the date lies outside the DateTime range.
  static std::optional<DateTime> ToDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                            int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);
};

}  // namespace Velmo::Core
