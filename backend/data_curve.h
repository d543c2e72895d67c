#pragma once
// Velmo::DataCurve: the curve of remote content, time to value by linear interpolation between
// keys; constant before the first and after the last key. Its text form (an entity property of
// type Curve) is "time,value," per key in time order, numbers in the "en-US" culture.
#include <string>
#include <string_view>

#include "backend/detail/keyed_curve.h"
#include "core/protected_values.h"

namespace Velmo {

namespace detail {
struct PlainFloatTraits {
  using Plain = float;
  using Stored = float;
  static float Zero() { return 0.0f; }
  static Stored Store(float v) { return v; }
  static float Read(const Stored& v) { return v; }
  static float Blend(float a, float b, float f) { return a + (b - a) * f; }
};
// Remote content keeps its values protected in memory.
struct DataCurveTraits : PlainFloatTraits {
  using Stored = Velmo::Core::SFloat;
  static Stored Store(float v) { return Velmo::Core::SFloat(v); }
  static float Read(const Stored& v) { return v.Value(); }
};
}  // namespace detail

class DataCurve {
 public:
  DataCurve() = default;
  explicit DataCurve(float defaultValue) : curve_(defaultValue) {}

  float MinTime() const { return curve_.MinTime(); }
  float MaxTime() const { return curve_.MaxTime(); }
  int count() const { return curve_.count(); }
  float defaultValue() const { return curve_.defaultValue(); }
  void AddValue(float time, float value) { curve_.AddValue(time, value); }
  void Remove(float time) { curve_.Remove(time); }
  float Evalulate(float time) const { return curve_.Evalulate(time); }
  void Clear() { curve_.Clear(); }

  // Reads the text form; empty parts are skipped, an unpaired last number is ignored. Any
  // failure throws std::invalid_argument("Bad format").
  static DataCurve Pars(std::string_view text);
  // Adds the pairs of the text form to this curve, stopping with std::invalid_argument at the
  // first part that is no number (the pairs before it stay).
  void AddPairs(std::string_view text);
  std::string ToString() const;

  static float InverseLerp(float a, float b, float value);
  static float Lerp(float a, float b, float t);
  static float Clamp01(float value);

  template <class F>
  void ForEach(F&& visit) const {
    curve_.ForEach(std::forward<F>(visit));
  }

 private:
  detail::KeyedCurve<detail::DataCurveTraits> curve_;
};

}  // namespace Velmo
