/*
 * Converts curves to and from their text form and supplies the interpolation helpers. Pars fills a
 * local curve through AddPairs, so a failed read hands out no partial curve; ToString writes text
 * that AddPairs can read back.
 */
#include "backend/data_curve.h"

#include "core/force_fix_util.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Velmo {
namespace {

float ReadFloat(std::string_view part) { return Velmo::Core::ForceFixUtil::FloatParse(part); }

std::string FloatText(float value) { return Velmo::Core::ForceFixUtil::FloatToString(value); }

}  // namespace

void DataCurve::AddPairs(std::string_view text) {
  bool haveTime = false;
  float time = 0.0f;
  size_t start = 0;
  // `<=` lets a trailing comma end in one empty part, which is skipped. "0,1,2,5," gives the keys
  // 0 to 1 and 2 to 5.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (!part.empty()) {
      const float number = ReadFloat(part);
      if (haveTime) {
        AddValue(time, number);
        haveTime = false;
      } else {
        time = number;
        haveTime = true;
      }
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

DataCurve DataCurve::Pars(std::string_view text) {
  DataCurve curve;
  try {
    curve.AddPairs(text);
  } catch (const std::exception&) {
    throw std::invalid_argument("Bad format");
  }
  return curve;
}

std::string DataCurve::ToString() const {
  std::string out;
  curve_.ForEach([&](float time, float value) {
    out += FloatText(time);
    out += ',';
    out += FloatText(value);
    out += ',';
  });
  return out;
}

float DataCurve::Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
// Equal ends give 0 instead of a division by zero. Descending ranges work too: from 20 to 10, the
// value 15 gives -5 / -10 = 0.5.
float DataCurve::InverseLerp(float a, float b, float value) { return a == b ? 0.0f : Clamp01((value - a) / (b - a)); }
float DataCurve::Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

}  // namespace Velmo
