// Duration texts: the form written, the forms read, and what is refused.
#include <gtest/gtest.h>

#include "core/time_span_text.h"

namespace {

using Velmo::Core::TimeSpan;
using Velmo::Core::TimeSpanToString;
using Velmo::Core::TryParseTimeSpan;

TEST(TimeSpanText, WritesDaysAndFractionOnlyWhenPresent) {
  EXPECT_EQ(TimeSpanToString(TimeSpan(0, 5, 0)), "00:05:00");
  EXPECT_EQ(TimeSpanToString(TimeSpan(2, 3, 4, 5)), "2.03:04:05");
  EXPECT_EQ(TimeSpanToString(TimeSpan::FromMilliseconds(1500)), "00:00:01.5000000");
  EXPECT_EQ(TimeSpanToString(-TimeSpan(1, 0, 0, 30)), "-1.00:00:30");
  EXPECT_EQ(TimeSpanToString(TimeSpan::MaxValue()), "10675199.02:48:05.4775807");
  // The lowest value lies one tick further from zero than the highest, so its digits end in 8 and
  // cannot come from negating it into a positive span first.
  EXPECT_EQ(TimeSpanToString(TimeSpan::MinValue()), "-10675199.02:48:05.4775808");
}

TEST(TimeSpanText, ReadsItsOwnFormAndTheShortForms) {
  for (const TimeSpan span : {TimeSpan(0), TimeSpan(0, 0, 3), TimeSpan(3, 23, 59, 59), -TimeSpan(0, 1, 2, 3),
                              TimeSpan::FromTicks(123456789), TimeSpan::MaxValue()})
    EXPECT_EQ(TryParseTimeSpan(TimeSpanToString(span)), span) << TimeSpanToString(span);
  // A lone number counts days, while two fields are hours and minutes, so "1:30" is ninety
  // minutes. Outer spaces are ignored.
  EXPECT_EQ(TryParseTimeSpan("3"), TimeSpan(3, 0, 0, 0));
  EXPECT_EQ(TryParseTimeSpan(" 1:30 "), TimeSpan(1, 30, 0));
  EXPECT_EQ(TryParseTimeSpan("0:0:1.25"), TimeSpan::FromMilliseconds(1250));
}

TEST(TimeSpanText, RefusesOtherTexts) {
  // Fields must stay in range (minute 60 and hour 24 fail), a fraction may have seven digits but
  // not eight, and 10675200 days is past the maximum.
  for (const char* bad : {"", "-", "abc", "1:", "1:60", "24:00", "0:00:60", "1.2.3", "1:2:3.12345678", "1:2:3:4",
                          "99999999999:00", "10675200.00:00:00", "1 day", "+1:00"})
    EXPECT_FALSE(TryParseTimeSpan(bad)) << bad;
}

}  // namespace
