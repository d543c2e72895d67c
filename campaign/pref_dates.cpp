/*
 * Turns dates into text of one fixed form and back, with a looser parse as the fallback.
 */
#include "campaign/pref_dates.h"

#include <cstdio>

#include "core/force_fix_util.h"

namespace campaign {

using Velmo::Core::DateTime;
using Velmo::Core::ForceFixUtil;

namespace {
constexpr std::string_view kFixedForm = "yyyy-MM-dd HH:mm:ss";
}

std::string WritePrefDate(DateTime date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.Year(), date.Month(), date.Day(),
                date.Hour(), date.Minute(), date.Second());
  return text;
}

std::optional<DateTime> ReadPrefDate(std::string_view text) {
  // Overlong text is refused before either parser sees it.
  if (text.empty() || text.size() > 64) return std::nullopt;
  // The exact form goes first, so text from WritePrefDate never depends on the tolerant parser's
  // guess.
  if (auto fixed = ForceFixUtil::ParseExact(text, kFixedForm)) return fixed;
  return ForceFixUtil::TryDateTimeParse(text);
}

}  // namespace campaign
