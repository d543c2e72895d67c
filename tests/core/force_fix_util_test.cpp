/*
 * Checks how numbers and dates are turned into texts and back, where some results must not depend
 * on the machine and others must follow the device culture. One shared table of expected texts
 * runs under the C locale and again under a decimal-comma locale, so a dependence on the process
 * locale shows up as a difference. Random bit patterns then check that number texts read back
 * exactly, and lists of malformed texts check the errors. The date tests switch the device culture
 * block by block, because it decides which reading of a text is tried first.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include "core/culture.h"
#include "core/force_fix_util.h"
#include "engine/log.h"
#include "scoped_locale.h"

using Velmo::Core::Culture;
using Velmo::Core::DateTime;
using Velmo::Core::ForceFixUtil;

namespace {

// The texts that must come out alike whatever the process locale.
void CheckNumberAndDateTexts() {
  // The texts are the shortest that read back to the same value. Plain digits end below 1E+15, and
  // small values turn to an exponent of at least two digits from 1E-05 down.
  const struct {
    double value;
    const char* text;
  } doubles[] = {{0.1, "0.1"},
                 {-1.5, "-1.5"},
                 {1e20, "1E+20"},
                 {0.0, "0"},
                 {100.0, "100"},
                 {1e14, "100000000000000"},
                 {1e15, "1E+15"},
                 {123456789012345.0, "123456789012345"},
                 {0.0001, "0.0001"},
                 {0.00001, "1E-05"},
                 {1.0 / 3.0, "0.3333333333333333"},
                 {-2.5e-300, "-2.5E-300"},
                 {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
                 {5e-324, "5E-324"},
                 {std::numeric_limits<double>::infinity(), "Infinity"},
                 {-std::numeric_limits<double>::infinity(), "-Infinity"},
                 {std::nan(""), "NaN"}};
  for (const auto& c : doubles) EXPECT_EQ(ForceFixUtil::DoubleToString(c.value), c.text);

  // A float needs fewer digits than a double: a third ends after eight. 123456789 has no exact
  // float; the nearest is 123456792, whose shortest text is 1.2345679E+08.
  const struct {
    float value;
    const char* text;
  } floats[] = {
      {0.1f, "0.1"},   {-1.5f, "-1.5"},           {1.0f / 3.0f, "0.33333334"},     {1e6f, "1000000"},
      {1e7f, "1E+07"}, {16777216.0f, "16777216"}, {123456789.0f, "1.2345679E+08"}, {3.4028235e38f, "3.4028235E+38"},
      {1e20f, "1E+20"}};
  for (const auto& c : floats) EXPECT_EQ(ForceFixUtil::FloatToString(c.value), c.text);

  // A comma is a group separator wherever it stands between digits, so "1,5" is 15 and not 1.5.
  // Values beyond the range become infinity or zero and are no error.
  const struct {
    const char* text;
    double value;
  } parsed[] = {{"1,234.5", 1234.5},
                {" 2.5\t", 2.5},
                {"+3", 3.0},
                {".5", 0.5},
                {"5.", 5.0},
                {"1e3", 1000.0},
                {"1E-2", 0.01},
                {"-0.125", -0.125},
                {"1,5", 15.0},
                {"1e400", INFINITY},
                {"-1e400", -INFINITY},
                {"1e-400", 0.0},
                {"Infinity", INFINITY},
                {"-infinity", -INFINITY}};
  for (const auto& c : parsed) EXPECT_EQ(ForceFixUtil::DoubleParse(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isnan(ForceFixUtil::DoubleParse("NaN")));
  // -0 equals 0 in a comparison, so only the sign bit shows that the minus was kept.
  EXPECT_TRUE(std::signbit(ForceFixUtil::DoubleParse("-0")));
  EXPECT_EQ(ForceFixUtil::FloatParse("0.1"), 0.1f);
  // The largest float is about 3.4E+38, so 1e39 overflows here although a double could hold it.
  EXPECT_EQ(ForceFixUtil::FloatParse("1e39"), INFINITY);

  EXPECT_EQ(ForceFixUtil::DateTimeToString(DateTime(2023, 12, 25, 15, 4, 5)), "12/25/2023 3:04:05 PM");
  EXPECT_EQ(ForceFixUtil::DateTimeToString(DateTime(2024, 1, 2, 0, 0, 7)), "1/2/2024 12:00:07 AM");
  EXPECT_EQ(ForceFixUtil::DateTimeToString(DateTime(2024, 1, 2, 12, 30, 0)), "1/2/2024 12:30:00 PM");
  EXPECT_EQ(ForceFixUtil::DateTimeToString(DateTime::MinValue()), "1/1/0001 12:00:00 AM");
  EXPECT_EQ(ForceFixUtil::DateTimeParse("12/25/2023 3:04:05 PM"), DateTime(2023, 12, 25, 15, 4, 5));
  EXPECT_EQ(Culture::EnUS().FormatMaxDecimals(1.5, 3), "1.5");
}

}  // namespace

TEST(ForceFixUtil, NumberAndDateTextsInTheCLocale) {
  ScopedLocale c("C");
  CheckNumberAndDateTexts();
}

TEST(ForceFixUtil, NumberAndDateTextsUnderADecimalCommaLocale) {
  ScopedLocale german("de_DE.UTF-8");
  // A machine without this locale skips the test, as it would otherwise prove nothing about the
  // comma.
  if (!german.ok()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/setup generates it)";
  // Confirms that the C library really uses the comma now. If it did not, the checks below would
  // only repeat the C locale run.
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  CheckNumberAndDateTexts();
}

TEST(ForceFixUtil, GeneralTextsReadBackToTheSameBits) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(12345);
  for (int i = 0; i < 20000; ++i) {
    // Random bits, unlike random values, spread over all exponents, including very small and very
    // large numbers. The patterns that are NaN or infinity are skipped below.
    const double d = std::bit_cast<double>(random());
    const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (std::isfinite(d)) {
      const std::string text = ForceFixUtil::DoubleToString(d);
      // Comparing bits also tells -0 from 0, which == would not.
      ASSERT_EQ(std::bit_cast<uint64_t>(ForceFixUtil::DoubleParse(text)), std::bit_cast<uint64_t>(d)) << text;
    }
    if (std::isfinite(f)) {
      const std::string text = ForceFixUtil::FloatToString(f);
      ASSERT_EQ(std::bit_cast<uint32_t>(ForceFixUtil::FloatParse(text)), std::bit_cast<uint32_t>(f)) << text;
    }
  }
}

TEST(ForceFixUtil, TextsThatAreNoNumberAreAnError) {
  // Some are close to valid: ",5" has no digit before the comma, "1e+" has no exponent digits, and
  // "1.5f" has a suffix. Digits of other scripts are refused too.
  for (const char* text :
       {"", "  ", "abc", "1.2.3", "1e", "1e+", "--1", "1 5", "0x10", ",", ".", "e5", "1.5f", "١٢", "Infinityx", ",5"}) {
    EXPECT_THROW(ForceFixUtil::DoubleParse(text), std::invalid_argument) << text;
    EXPECT_THROW(ForceFixUtil::FloatParse(text), std::invalid_argument) << text;
    EXPECT_FALSE(ForceFixUtil::TryDoubleParse(text)) << text;
  }
}

TEST(ForceFixUtil, DateTimeParseTriesTheDeviceCultureThenTheFixedForms) {
  const DateTime christmas(2023, 12, 25, 15, 4, 5);
  {
    ScopedCulture culture("en-US");  // cannot read day 25 as a month
    EXPECT_EQ(ForceFixUtil::DateTimeParse("25/12/2023 03:04:05 PM"), christmas);
    EXPECT_EQ(ForceFixUtil::DateTimeParse("25/12/2023 15:04:05"), christmas);
    EXPECT_EQ(ForceFixUtil::DateTimeParse("2023-12-25T15:04:05"), christmas);
    EXPECT_EQ(ForceFixUtil::DateTimeParse("2023-12-25"), christmas.Date());
    EXPECT_EQ(ForceFixUtil::DateTimeParse("12/25/23 3:04:05 pm"), christmas);
    // The fraction is a decimal part of a second, so .25 means 250 milliseconds and not 25.
    EXPECT_EQ(ForceFixUtil::DateTimeParse("12/25/2023 15:04:05.25"), christmas.AddMilliseconds(250));
    EXPECT_EQ(ForceFixUtil::DateTimeParse(ForceFixUtil::DateTimeToString(DateTime::MinValue())), DateTime::MinValue());
    // The text stops at whole seconds, so the fraction in MaxValue is lost on the way.
    EXPECT_EQ(ForceFixUtil::DateTimeParse(ForceFixUtil::DateTimeToString(DateTime::MaxValue())),
              DateTime(9999, 12, 31, 23, 59, 59));
    // A text with Z is converted to local time. The expected value goes through ToLocalTime as
    // well, so the check holds in any time zone.
    EXPECT_EQ(ForceFixUtil::DateTimeParse("2023-12-25T15:04:05Z"),
              DateTime(2023, 12, 25, 15, 4, 5, Velmo::Core::DateTimeKind::Utc).ToLocalTime());
  }
  {
    ScopedCulture culture("de-DE");
    EXPECT_EQ(ForceFixUtil::DateTimeParse("25.12.2023 15:04:05"), christmas);
    // The device's reading comes first: day before month.
    EXPECT_EQ(ForceFixUtil::DateTimeParse("01/02/2023 10:00:00"), DateTime(2023, 2, 1, 10, 0, 0));
    // A text the device cannot read falls through to the en-US reading.
    EXPECT_EQ(ForceFixUtil::DateTimeParse("12/25/2023 3:04:05 PM"), christmas);
    EXPECT_EQ(Culture::Device().FormatGeneral(christmas), "25.12.2023 15:04:05");
  }
  {
    ScopedCulture culture("fa-IR");
    const std::string text = Culture::Device().FormatGeneral(christmas);
    // fa-IR writes dates in the Persian calendar, where 25 December 2023 is the 4th of the tenth
    // month of 1402.
    EXPECT_EQ(text, "1402/10/04 3:04:05 ب.ظ");
    EXPECT_EQ(ForceFixUtil::DateTimeParse(text), christmas);
    EXPECT_EQ(ForceFixUtil::DateTimeParse("25/12/2023 03:04:05 PM"), christmas);
  }
  // The texts fail for different reasons: no month 13 in either order, no 31 February, hour 13
  // together with PM, hour 25, text after the date, a missing year, and a T without a time.
  for (const char* bad : {"", "hello", "13/13/2023", "31/02/2023 10:00:00", "25/12/2023 13:04:05 PM",
                          "12/25/2023 25:00:00", "12/25/2023 3:04:05 PM trailing", "1/2", "2023-12-25T"}) {
    EXPECT_THROW(ForceFixUtil::DateTimeParse(bad), std::invalid_argument) << bad;
    EXPECT_FALSE(ForceFixUtil::TryDateTimeParse(bad)) << bad;
  }
}

// dd and hh want two digits, and hh runs from 01 to 12, so 12 AM is midnight and 00 AM is refused.
// The AM/PM mark may be in lower case but must be there for tt.
TEST(ForceFixUtil, ParseExactWantsEveryPartInItsPlace) {
  EXPECT_EQ(ForceFixUtil::ParseExact("05/01/2024 12:00:00 AM", "dd/MM/yyyy hh:mm:ss tt"), DateTime(2024, 1, 5));
  EXPECT_EQ(ForceFixUtil::ParseExact("05/01/2024 12:30:00 pm", "dd/MM/yyyy hh:mm:ss tt"),
            DateTime(2024, 1, 5, 12, 30, 0));
  EXPECT_FALSE(ForceFixUtil::ParseExact("5/01/2024 12:00:00 AM", "dd/MM/yyyy hh:mm:ss tt"));
  EXPECT_FALSE(ForceFixUtil::ParseExact("05/01/2024 00:00:00 AM", "dd/MM/yyyy hh:mm:ss tt"));
  EXPECT_FALSE(ForceFixUtil::ParseExact("05/01/2024 12:00:00", "dd/MM/yyyy hh:mm:ss tt"));
  EXPECT_FALSE(ForceFixUtil::ParseExact("05/01/2024 24:00:00", "dd/MM/yyyy HH:mm:ss"));
}

TEST(Culture, DisplayNumbersUseTheDeviceCulture) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{1.5, "1.5"},        {1.0005, "1.001"},       {2.0004, "2"},    {0.9999, "1"},
               {1023.9999, "1024"}, {7.9990234375, "7.999"}, {-0.25, "-0.25"}, {0.00049, "0"}};
  // The double nearest to 1.0005 lies slightly below it, so "1.001" requires rounding by the
  // decimal digits and not by the exact binary value. Trailing zeros are dropped: 2.0004 gives
  // "2".
  for (const auto& c : cases) EXPECT_EQ(Culture::EnUS().FormatMaxDecimals(c.value, 3), c.text) << c.value;
  ScopedCulture culture("de-DE");
  EXPECT_EQ(Culture::Device().FormatMaxDecimals(1.5, 3), "1,5");
  EXPECT_EQ(Culture::Device().FormatFloat(-0.25f), "-0,25");
  // In de-DE the dot groups digits and the comma marks decimals, the reverse of en-US.
  EXPECT_EQ(Culture::Device().ParseDouble("1.234,5"), 1234.5);
  // Has to exist before SetDevice is called, so that it catches the message.
  engine::LogCapture log;
  EXPECT_FALSE(Culture::SetDevice("xx-XX"));
  // An unknown name does not leave de-DE in place: the device culture becomes the one with the
  // empty name.
  EXPECT_EQ(Culture::Device().name, "");
  EXPECT_TRUE(log.Contains("Unknown culture xx-XX"));
}
