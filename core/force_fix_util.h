#pragma once
// Number and date texts in the fixed "en-US" culture, so that stored values read back the
// same on every device, and a tolerant reader for dates written in the device's culture.
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"

namespace Velmo::Core {

class ForceFixUtil {
 public:
  // The general text: shortest round-trip digits ("0.1", "1E+20", "-1.5").
  static std::string FloatToString(float value);
  static std::string DoubleToString(double value);
  // Throw std::invalid_argument when the text is no number.
  static float FloatParse(std::string_view text);
  static double DoubleParse(std::string_view text);
  static std::optional<float> TryFloatParse(std::string_view text);
  static std::optional<double> TryDoubleParse(std::string_view text);

  // "M/d/yyyy h:mm:ss tt".
  static std::string DateTimeToString(DateTime date);
  // The first reading that succeeds: the device's culture; exactly "dd/MM/yyyy hh:mm:ss tt";
  // exactly "dd/MM/yyyy HH:mm:ss"; "en-US". Throws std::invalid_argument when none does.
  static DateTime DateTimeParse(std::string_view text);
  static std::optional<DateTime> TryDateTimeParse(std::string_view text);
  // An exact reading in "en-US" with a pattern of the parts dd, MM, yyyy, hh, HH, mm, ss and
  // tt; every other character stands for itself.
  static std::optional<DateTime> ParseExact(std::string_view text, std::string_view pattern);
};

}  // namespace Velmo::Core
