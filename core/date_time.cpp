#include "core/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace Velmo::Core {
namespace {

constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01
constexpr int kDaysBeforeMonth[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                         {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

int64_t CheckedAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) throw std::overflow_error("TimeSpan overflowed");
  return r;
}

TimeSpan SpanFrom(double value, double ticksPerUnit) {
  if (std::isnan(value)) throw std::overflow_error("TimeSpan of NaN");
  const double ticks = std::round(value * ticksPerUnit);
  if (!(ticks >= -9.2233720368547758e18 && ticks < 9.2233720368547758e18))
    throw std::overflow_error("TimeSpan overflowed");
  return TimeSpan(static_cast<int64_t>(ticks));
}

int64_t TicksFromDouble(double value, double ticksPerUnit) {
  if (std::isnan(value)) throw std::out_of_range("date added NaN");
  const double ticks = std::round(value * ticksPerUnit);
  if (!(ticks > -3.2e18 && ticks < 3.2e18)) throw std::out_of_range("date out of range");
  return static_cast<int64_t>(ticks);
}

int64_t CheckRange(int64_t ticks) {
  if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks) throw std::out_of_range("date out of range");
  return ticks;
}

int64_t ClampTicks(int64_t ticks) {
  return ticks < DateTime::MinTicks ? DateTime::MinTicks : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// --- TimeSpan ---

TimeSpan::TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds, 0) {}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
  // At most a few times 2^31 milliseconds per field: no overflow in 64 bits before the check.
  const int64_t ms = (((static_cast<int64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000 +
                     static_cast<int64_t>(milliseconds);
  if (ms > INT64_MAX / TicksPerMillisecond || ms < INT64_MIN / TicksPerMillisecond)
    throw std::out_of_range("TimeSpan too long");
  ticks_ = ms * TicksPerMillisecond;
}

TimeSpan TimeSpan::FromDays(double value) { return SpanFrom(value, static_cast<double>(TicksPerDay)); }
TimeSpan TimeSpan::FromHours(double value) { return SpanFrom(value, static_cast<double>(TicksPerHour)); }
TimeSpan TimeSpan::FromMinutes(double value) { return SpanFrom(value, static_cast<double>(TicksPerMinute)); }
TimeSpan TimeSpan::FromSeconds(double value) { return SpanFrom(value, static_cast<double>(TicksPerSecond)); }
TimeSpan TimeSpan::FromMilliseconds(double value) { return SpanFrom(value, static_cast<double>(TicksPerMillisecond)); }

TimeSpan TimeSpan::Duration() const {
  if (ticks_ == INT64_MIN) throw std::overflow_error("TimeSpan overflowed");
  return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_);
}

TimeSpan TimeSpan::operator-() const {
  if (ticks_ == INT64_MIN) throw std::overflow_error("TimeSpan overflowed");
  return TimeSpan(-ticks_);
}

TimeSpan TimeSpan::operator+(TimeSpan other) const { return TimeSpan(CheckedAdd(ticks_, other.ticks_)); }

TimeSpan TimeSpan::operator-(TimeSpan other) const {
  int64_t r;
  if (__builtin_sub_overflow(ticks_, other.ticks_, &r)) throw std::overflow_error("TimeSpan overflowed");
  return TimeSpan(r);
}

// --- DateTime ---

int64_t DateTime::DaysFromCivil(int64_t y, int m, int d) {
  // Days since 1970-01-01 (H. Hinnant's algorithm), moved to 0001-01-01.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 719162;
}

void DateTime::CivilFromDays(int64_t days, int& year, int& month, int& day) {
  const int64_t z = days - 719162 + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : ticks_(CheckRange(ticks)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind) : DateTime(year, month, day, 0, 0, 0, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind) {
  const auto made = TryMake(year, month, day, hour, minute, second, millisecond, kind);
  if (!made) throw std::out_of_range("date fields out of range");
  *this = *made;
}

std::optional<DateTime> DateTime::TryMake(int year, int month, int day, int hour, int minute, int second,
                                          int millisecond, DateTimeKind kind) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
    return std::nullopt;
  const int64_t ticks = DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                        minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                        millisecond * TimeSpan::TicksPerMillisecond;
  return DateTime(ticks, kind);
}

DateTime DateTime::UnixEpoch() { return DateTime(kUnixEpochTicks, DateTimeKind::Utc); }

DateTime DateTime::UtcNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
  return DateTime(ClampTicks(kUnixEpochTicks + ticks), DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

DateTime DateTime::Today() { return Now().Date(); }

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) throw std::out_of_range("month out of range");
  const auto& table = kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0];
  return table[month] - table[month - 1];
}

DateTime DateTime::FromUnixTimeMilliseconds(int64_t milliseconds) {
  if (milliseconds > (MaxTicks - kUnixEpochTicks) / TimeSpan::TicksPerMillisecond ||
      milliseconds < -kUnixEpochTicks / TimeSpan::TicksPerMillisecond)
    throw std::out_of_range("unix time out of range");
  return DateTime(kUnixEpochTicks + milliseconds * TimeSpan::TicksPerMillisecond, DateTimeKind::Utc);
}

int64_t DateTime::ToUnixTimeMilliseconds() const {
  const int64_t utc = kind_ == DateTimeKind::Local ? ToUniversalTime().ticks_ : ticks_;
  return FloorDiv(utc - kUnixEpochTicks, TimeSpan::TicksPerMillisecond);
}

void DateTime::GetDate(int& year, int& month, int& day) const {
  CivilFromDays(ticks_ / TimeSpan::TicksPerDay, year, month, day);
}

int DateTime::Year() const {
  int y, m, d;
  GetDate(y, m, d);
  return y;
}

int DateTime::Month() const {
  int y, m, d;
  GetDate(y, m, d);
  return m;
}

int DateTime::Day() const {
  int y, m, d;
  GetDate(y, m, d);
  return d;
}

DayOfWeek DateTime::DayOfWeek() const {
  // 0001-01-01 was a Monday.
  return static_cast<Velmo::Core::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
}

int DateTime::DayOfYear() const {
  int y, m, d;
  GetDate(y, m, d);
  return kDaysBeforeMonth[IsLeapYear(y) ? 1 : 0][m - 1] + d;
}

DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }

DateTime DateTime::Add(TimeSpan value) const { return AddTicks(value.Ticks()); }

DateTime DateTime::AddTicks(int64_t ticks) const {
  int64_t r;
  if (__builtin_add_overflow(ticks_, ticks, &r)) throw std::out_of_range("date out of range");
  return DateTime(r, kind_);
}

DateTime DateTime::AddMilliseconds(double v) const {
  return AddTicks(TicksFromDouble(v, static_cast<double>(TimeSpan::TicksPerMillisecond)));
}
DateTime DateTime::AddSeconds(double v) const {
  return AddTicks(TicksFromDouble(v, static_cast<double>(TimeSpan::TicksPerSecond)));
}
DateTime DateTime::AddMinutes(double v) const {
  return AddTicks(TicksFromDouble(v, static_cast<double>(TimeSpan::TicksPerMinute)));
}
DateTime DateTime::AddHours(double v) const {
  return AddTicks(TicksFromDouble(v, static_cast<double>(TimeSpan::TicksPerHour)));
}
DateTime DateTime::AddDays(double v) const {
  return AddTicks(TicksFromDouble(v, static_cast<double>(TimeSpan::TicksPerDay)));
}

DateTime DateTime::AddMonths(int months) const {
  if (months < -120000 || months > 120000) throw std::out_of_range("months out of range");
  int y, m, d;
  GetDate(y, m, d);
  const int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
  const int64_t ny = FloorDiv(total, 12);
  const int nm = static_cast<int>(total - ny * 12) + 1;
  if (ny < 1 || ny > 9999) throw std::out_of_range("date out of range");
  const int nd = d < DaysInMonth(static_cast<int>(ny), nm) ? d : DaysInMonth(static_cast<int>(ny), nm);
  return DateTime(DaysFromCivil(ny, nm, nd) * TimeSpan::TicksPerDay + ticks_ % TimeSpan::TicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const {
  if (years < -10000 || years > 10000) throw std::out_of_range("years out of range");
  return AddMonths(years * 12);
}

DateTime DateTime::Subtract(TimeSpan value) const {
  if (value.Ticks() == INT64_MIN) throw std::out_of_range("date out of range");
  return AddTicks(-value.Ticks());
}

TimeSpan LocalUtcOffset(DateTime utc) {
  const int64_t seconds = FloorDiv(utc.Ticks() - kUnixEpochTicks, TimeSpan::TicksPerSecond);
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return TimeSpan();
  return TimeSpan(static_cast<int64_t>(local.tm_gmtoff) * TimeSpan::TicksPerSecond);
}

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  // The offset that holds at the UTC moment this local time names (two steps settle it
  // except inside a transition gap).
  const DateTime guess(ClampTicks(ticks_ - LocalUtcOffset(DateTime(ticks_)).Ticks()));
  const int64_t offset = LocalUtcOffset(guess).Ticks();
  return DateTime(ClampTicks(ticks_ - offset), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  return DateTime(ClampTicks(ticks_ + LocalUtcOffset(*this).Ticks()), DateTimeKind::Local);
}

std::string DateTime::ToRoundTripString() const {
  int y, m, d;
  GetDate(y, m, d);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld", y, m, d, Hour(), Minute(), Second(),
                static_cast<long long>(ticks_ % TimeSpan::TicksPerSecond));
  std::string out(buf);
  if (kind_ == DateTimeKind::Utc) {
    out += 'Z';
  } else if (kind_ == DateTimeKind::Local) {
    const int64_t offsetMinutes = ToUniversalTime().Subtract(*this).Ticks() / -TimeSpan::TicksPerMinute;
    const int64_t a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    std::snprintf(buf, sizeof buf, "%c%02lld:%02lld", offsetMinutes < 0 ? '-' : '+', static_cast<long long>(a / 60),
                  static_cast<long long>(a % 60));
    out += buf;
  }
  return out;
}

}  // namespace Velmo::Core
