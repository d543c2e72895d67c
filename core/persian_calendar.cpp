#include "core/persian_calendar.h"

namespace Velmo::Core {
namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool IsLeap(int64_t year) {
  const int64_t r = (25 * year + 11) % 33;
  return (r < 0 ? r + 33 : r) < 8;
}

// Leap years among 1..r of one 33-year cycle.
struct CycleLeaps {
  int count[33] = {};
  CycleLeaps() {
    for (int r = 1; r < 33; ++r) count[r] = count[r - 1] + IsLeap(r);
  }
};

// Leap years among 1..n (negative for the years n+1..0 when n < 1).
int64_t LeapsThrough(int64_t n) {
  static const CycleLeaps cycle;
  const int64_t q = FloorDiv(n, 33);
  return 8 * q + cycle.count[n - q * 33];
}

// Days from 1 Farvardin of year 1 to 1 Farvardin of the year.
int64_t DaysBeforeYear(int64_t year) { return 365 * (year - 1) + LeapsThrough(year - 1); }

// 1 Farvardin 1403 fell on 2024-03-20.
const int64_t kEpochDay = DateTime::DaysFromCivil(2024, 3, 20) - DaysBeforeYear(1403);

}  // namespace

bool PersianCalendar::IsLeapYear(int year) { return IsLeap(year); }

int PersianCalendar::DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  if (month <= 6) return 31;
  if (month <= 11) return 30;
  return IsLeap(year) ? 30 : 29;
}

PersianDate PersianCalendar::FromDateTime(DateTime date) {
  const int64_t day = date.Ticks() / TimeSpan::TicksPerDay - kEpochDay;
  int64_t year = FloorDiv(day * 33, 12053) + 1;  // 12053 days in 33 years
  while (DaysBeforeYear(year + 1) <= day) ++year;
  while (DaysBeforeYear(year) > day) --year;
  const int64_t doy = day - DaysBeforeYear(year);
  PersianDate out;
  out.year = static_cast<int>(year);
  if (doy < 186) {
    out.month = static_cast<int>(doy / 31) + 1;
    out.day = static_cast<int>(doy % 31) + 1;
  } else {
    out.month = static_cast<int>((doy - 186) / 30) + 7;
    out.day = static_cast<int>((doy - 186) % 30) + 1;
  }
  return out;
}

std::optional<DateTime> PersianCalendar::ToDateTime(int year, int month, int day, int hour, int minute, int second,
                                                    int millisecond, DateTimeKind kind) {
  if (year < -700 || year > 9400 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return std::nullopt;
  const int64_t doy = month <= 7 ? (month - 1) * 31 : 186 + (month - 7) * 30;
  const int64_t dayNumber = kEpochDay + DaysBeforeYear(year) + doy + day - 1;
  const int64_t ticks = dayNumber * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                        minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                        millisecond * TimeSpan::TicksPerMillisecond;
  if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks) return std::nullopt;
  return DateTime(ticks, kind);
}

}  // namespace Velmo::Core
