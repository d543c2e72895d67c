/*
 * Checks number text against a table of value, pattern and expected result, then at the edges of
 * what a double holds. In a pattern, # drops a digit that would be a leading or trailing zero, so
 * 0 under "#" gives empty text, while 0 forces the digit, so 5 under "#,000" gives "005".
 */
#include "frontend/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(NumberFormatTest, PatternsOfTheResultScreens) {
  struct Case {
    double value;
    const char* pattern;
    const char* text;
  } const cases[] = {
      {0, "#", ""},
      {17, "#", "17"},
      {2.5, "#", "3"},  // half away from zero
      {-4, "#", "-4"},
      {-0.2, "#", ""},  // rounds to zero: no sign either
      {0, "#.#", ""},
      {0.5, "#.#", ".5"},
      {300, "#.#", "300"},
      {1234.56, "#.#", "1234.6"},
      {0.04, "#.#", ""},
      {-0.5, "#.#", "-.5"},
      {0, "#.###", ""},
      {61.2346, "#.###", "61.235"},
      {61.2, ".###", "61.2"},
      {0.25, ".###", ".25"},
      {0, "0.###", "0"},
      {0.5, "0.###", "0.5"},
      {12.3456, "0.###", "12.346"},
      {0, "#.0", ".0"},
      {0.5, "#.0", ".5"},
      {300, "#.0", "300.0"},
      {5, "#,000", "005"},
      {0, "#,000", "000"},
      {1000, "#,000", "1,000"},
      {1234567, "#,000", "1,234,567"},
      {-1500, "#,000", "-1,500"},
  };
  for (const Case& c : cases) EXPECT_EQ(frontend::FormatNumber(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(NumberFormatTest, ExtremesStayReadable) {
  // 1e20 lies beyond the 64-bit integer range (about 9.2e18), so a formatter that goes through
  // int64_t fails here.
  EXPECT_EQ(frontend::FormatNumber(1e20, "#,000"), "100,000,000,000,000,000,000");
  EXPECT_EQ(frontend::FormatNumber(1e20, "0.###"), "100000000000000000000");
  EXPECT_EQ(frontend::FormatNumber(std::nan(""), "#"), "NaN");
  EXPECT_EQ(frontend::FormatNumber(-std::numeric_limits<double>::infinity(), "#.#"), "-Infinity");
  EXPECT_EQ(frontend::FormatSeconds(61.5, "#.###"), "61.5\"");
}

}  // namespace
