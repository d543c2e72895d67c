#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "core/date_time.h"
#include "core/persian_calendar.h"

using Velmo::Core::DateTime;
using Velmo::Core::DateTimeKind;
using Velmo::Core::DayOfWeek;
using Velmo::Core::PersianCalendar;
using Velmo::Core::PersianDate;
using Velmo::Core::TimeSpan;

namespace {

// Sets the TZ variable for the life of the object.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old, hadPrevious_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (hadPrevious_)
      setenv("TZ", previous_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace

TEST(DateTime, TicksOfKnownDatesMatchTheProlepticGregorianCount) {
  struct Case {
    int y, m, d;
    int64_t ticks;
  };
  // Reference counts: (ordinal - 1) days of 864000000000 ticks.
  const Case cases[] = {{1, 1, 1, 0},
                        {1600, 3, 1, 504646848000000000},
                        {1970, 1, 1, 621355968000000000},
                        {2000, 2, 29, 630873792000000000},
                        {2023, 12, 25, 638390592000000000},
                        {9999, 12, 31, 3155378112000000000}};
  for (const auto& c : cases) {
    const DateTime d(c.y, c.m, c.d);
    EXPECT_EQ(d.Ticks(), c.ticks) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(d.Year(), c.y);
    EXPECT_EQ(d.Month(), c.m);
    EXPECT_EQ(d.Day(), c.d);
  }
  EXPECT_EQ(DateTime::MaxValue().Ticks(), DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks() + 9999);
}

TEST(DateTime, EveryDayOfTheRangeReadsBackAndFollowsTheDayBefore) {
  int py = 1, pm = 1, pd = 0;
  const int64_t lastDay = DateTime::MaxTicks / TimeSpan::TicksPerDay;
  for (int64_t day = 0; day <= lastDay; ++day) {
    int y, m, d;
    DateTime::CivilFromDays(day, y, m, d);
    ASSERT_EQ(DateTime::DaysFromCivil(y, m, d), day);
    const bool nextDay = y == py && m == pm && d == pd + 1;
    const bool nextMonth = y == py && m == pm + 1 && d == 1 && pd == DateTime::DaysInMonth(py, pm);
    const bool nextYear = y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31;
    ASSERT_TRUE(nextDay || nextMonth || nextYear || day == 0) << y << "-" << m << "-" << d;
    py = y, pm = m, pd = d;
  }
  EXPECT_EQ(py, 9999);
}

TEST(DateTime, FieldsArithmeticAndRange) {
  const DateTime d(2023, 12, 25, 15, 4, 5, 678, DateTimeKind::Utc);
  EXPECT_EQ(d.Hour(), 15);
  EXPECT_EQ(d.Minute(), 4);
  EXPECT_EQ(d.Second(), 5);
  EXPECT_EQ(d.Millisecond(), 678);
  EXPECT_EQ(d.DayOfWeek(), DayOfWeek::Monday);
  EXPECT_EQ(d.DayOfYear(), 359);
  EXPECT_EQ(d.Date(), DateTime(2023, 12, 25));
  EXPECT_EQ(d.Date().Kind(), DateTimeKind::Utc);
  EXPECT_EQ(d.AddDays(7).Month(), 1);
  EXPECT_EQ(d.AddDays(7).Year(), 2024);
  EXPECT_EQ(d.AddSeconds(0.5).Millisecond(), 178);
  EXPECT_EQ(d.AddHours(-15.5).Hour(), 23);
  EXPECT_EQ((d - DateTime(2023, 12, 24, 15, 4, 5, 678)), TimeSpan(1, 0, 0, 0));
  EXPECT_EQ(DateTime(1, 1, 1).DayOfWeek(), DayOfWeek::Monday);

  // Months keep the day where the target month has it, else its last day.
  EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29));
  EXPECT_EQ(DateTime(2023, 1, 31).AddMonths(1), DateTime(2023, 2, 28));
  EXPECT_EQ(DateTime(2024, 3, 31).AddMonths(-13), DateTime(2023, 2, 28));
  EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));

  EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
  EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
  EXPECT_THROW(DateTime(2023, 1, 1, 24, 0, 0), std::out_of_range);
  EXPECT_FALSE(DateTime::TryMake(2023, 13, 1));
  EXPECT_THROW(DateTime::MaxValue().AddTicks(1), std::out_of_range);
  EXPECT_THROW(DateTime::MinValue().AddSeconds(-1), std::out_of_range);
  EXPECT_THROW(DateTime::MinValue().AddDays(1e300), std::out_of_range);
  EXPECT_THROW(DateTime(9999, 12, 1).AddMonths(1), std::out_of_range);
  EXPECT_THROW(DateTime(-1), std::out_of_range);
}

TEST(DateTime, TimeSpanPartsAreCutTowardZero) {
  const TimeSpan s = TimeSpan::FromSeconds(-90.5);
  EXPECT_EQ(s.Minutes(), -1);
  EXPECT_EQ(s.Seconds(), -30);
  EXPECT_EQ(s.Milliseconds(), -500);
  EXPECT_DOUBLE_EQ(s.TotalSeconds(), -90.5);
  const TimeSpan t(1, 2, 3, 4);
  EXPECT_EQ(t.Days(), 1);
  EXPECT_EQ(t.Hours(), 2);
  EXPECT_EQ(t.Minutes(), 3);
  EXPECT_EQ(t.Seconds(), 4);
  EXPECT_EQ(TimeSpan::FromMilliseconds(1.5).Ticks(), 15000);
  EXPECT_THROW(TimeSpan::MaxValue() + TimeSpan(1), std::overflow_error);
  EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), std::overflow_error);
  EXPECT_THROW(-TimeSpan::MinValue(), std::overflow_error);
}

TEST(DateTime, UnixTimeAndTheDeviceClock) {
  EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(0), DateTime(1970, 1, 1));
  EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(1703516645000), DateTime(2023, 12, 25, 15, 4, 5));
  EXPECT_EQ(DateTime(2023, 12, 25, 15, 4, 5, DateTimeKind::Utc).ToUnixTimeMilliseconds(), 1703516645000);
  EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59, 999, DateTimeKind::Utc).ToUnixTimeMilliseconds(), -1);
  const int64_t nowMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const DateTime utc = DateTime::UtcNow();
  EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
  EXPECT_NEAR(static_cast<double>(utc.ToUnixTimeMilliseconds()), static_cast<double>(nowMs), 2000.0);
  EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
}

TEST(DateTime, LocalConversionsFollowTheDeviceZone) {
  if (!std::filesystem::exists("/usr/share/zoneinfo/Asia/Tehran") ||
      !std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin"))
    GTEST_SKIP() << "time zone data is missing";
  {
    ScopedTimeZone zone("Asia/Tehran");
    const DateTime utc(2023, 12, 25, 12, 0, 0, DateTimeKind::Utc);
    const DateTime local = utc.ToLocalTime();
    EXPECT_EQ(local, DateTime(2023, 12, 25, 15, 30, 0));
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(local.ToUniversalTime(), utc);
    EXPECT_EQ(local.ToRoundTripString(), "2023-12-25T15:30:00.0000000+03:30");
  }
  {
    ScopedTimeZone zone("Europe/Berlin");
    for (const DateTime utc :
         {DateTime(2023, 1, 15, 10, 0, 0, DateTimeKind::Utc), DateTime(2023, 7, 15, 10, 0, 0, DateTimeKind::Utc)}) {
      const DateTime local = utc.ToLocalTime();
      EXPECT_EQ(local.Hour(), utc.Month() == 1 ? 11 : 12);
      EXPECT_EQ(local.ToUniversalTime(), utc);
    }
    // Unspecified counts as local when going to UTC and as UTC when going to local.
    EXPECT_EQ(DateTime(2023, 7, 15, 12, 0, 0).ToUniversalTime().Hour(), 10);
    EXPECT_EQ(DateTime(2023, 7, 15, 12, 0, 0).ToLocalTime().Hour(), 14);
  }
  EXPECT_EQ(DateTime(2023, 12, 25, 15, 4, 5, 6, DateTimeKind::Utc).AddTicks(7).ToRoundTripString(),
            "2023-12-25T15:04:05.0060007Z");
}

TEST(PersianCalendar, KnownDates) {
  struct Case {
    int y, m, d;
    PersianDate persian;
  };
  const Case cases[] = {
      {1921, 3, 21, {1300, 1, 1}},   {1979, 2, 11, {1357, 11, 22}}, {1979, 3, 21, {1358, 1, 1}},
      {1996, 3, 20, {1375, 1, 1}},   {2017, 3, 20, {1395, 12, 30}}, {2017, 3, 21, {1396, 1, 1}},
      {2020, 3, 20, {1399, 1, 1}},   {2021, 3, 21, {1400, 1, 1}},   {2023, 12, 25, {1402, 10, 4}},
      {2024, 3, 19, {1402, 12, 29}}, {2024, 3, 20, {1403, 1, 1}},   {2024, 9, 22, {1403, 7, 1}},
      {2025, 3, 20, {1403, 12, 30}}, {2025, 3, 21, {1404, 1, 1}},
  };
  for (const auto& c : cases) {
    const DateTime g(c.y, c.m, c.d, 13, 0, 0);
    EXPECT_EQ(PersianCalendar::FromDateTime(g), c.persian) << c.y << "-" << c.m << "-" << c.d;
    const auto back = PersianCalendar::ToDateTime(c.persian.year, c.persian.month, c.persian.day, 13);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, g);
  }
  EXPECT_TRUE(PersianCalendar::IsLeapYear(1403));
  EXPECT_FALSE(PersianCalendar::IsLeapYear(1404));
  EXPECT_FALSE(PersianCalendar::ToDateTime(1404, 12, 30));
  EXPECT_FALSE(PersianCalendar::ToDateTime(1404, 13, 1));
  EXPECT_FALSE(PersianCalendar::ToDateTime(1404, 7, 31));
}

TEST(PersianCalendar, EveryDayOfTheRangeFollowsTheDayBefore) {
  PersianDate previous = PersianCalendar::FromDateTime(DateTime::MinValue());
  ASSERT_EQ(*PersianCalendar::ToDateTime(previous.year, previous.month, previous.day), DateTime::MinValue());
  const int64_t lastDay = DateTime::MaxTicks / TimeSpan::TicksPerDay;
  for (int64_t day = 1; day <= lastDay; ++day) {
    const PersianDate p = PersianCalendar::FromDateTime(DateTime(day * TimeSpan::TicksPerDay));
    const bool nextDay = p.year == previous.year && p.month == previous.month && p.day == previous.day + 1;
    const bool monthEnded = previous.day == PersianCalendar::DaysInMonth(previous.year, previous.month) && p.day == 1;
    const bool nextMonth = monthEnded && p.year == previous.year && p.month == previous.month + 1;
    const bool nextYear = monthEnded && p.year == previous.year + 1 && p.month == 1 && previous.month == 12;
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << p.year << "/" << p.month << "/" << p.day;
    previous = p;
  }
  const auto last = PersianCalendar::ToDateTime(previous.year, previous.month, previous.day);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->Ticks(), lastDay * TimeSpan::TicksPerDay);
}
