#include "backend/data_curve.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velmo {
namespace {

float ReadFloat(std::string_view part) {
  float value = 0.0f;
  const char* begin = part.data();
  const char* end = begin + part.size();
  while (begin != end && (*begin == ' ' || *begin == '\t')) ++begin;
  while (end != begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (begin == end || ec != std::errc() || ptr != end) throw std::invalid_argument("not a number: " + std::string(part));
  return value;
}

std::string FloatText(float value) {
  char buffer[32];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? ptr : buffer);
}

}  // namespace

void DataCurve::AddPairs(std::string_view text) {
  bool haveTime = false;
  float time = 0.0f;
  size_t start = 0;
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
float DataCurve::InverseLerp(float a, float b, float value) { return a == b ? 0.0f : Clamp01((value - a) / (b - a)); }
float DataCurve::Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

}  // namespace Velmo
