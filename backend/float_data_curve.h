/*
 * Forwards its instance operations to one KeyedCurve, which does the sorting, locking and
 * blending, and adds the key limit on insertion. The static helpers pass straight to DataCurve.
 */
#pragma once
// Velmo::Moudule::Evaluable::FloatDataCurve: a data curve of sampled plain floats; keeps at most
// the last 100 keys.
#include "backend/data_curve.h"

namespace Velmo::Moudule::Evaluable {

class FloatDataCurve {
 public:
  static constexpr size_t kMaxKeys = 100;

  FloatDataCurve() = default;
  explicit FloatDataCurve(float defaultValue) : curve_(defaultValue) {}

  float MinTime() const { return curve_.MinTime(); }
  float MaxTime() const { return curve_.MaxTime(); }
  int count() const { return curve_.count(); }
  // The limit drops the smallest time, not the key added first: with keys at 1 to 100, adding 101
  // removes 1, while adding 0.5 removes 0.5 itself.
  void AddValue(float time, float value) { curve_.AddValue(time, value, kMaxKeys); }
  void Remove(float time) { curve_.Remove(time); }
  float Evalulate(float time) const { return curve_.Evalulate(time); }
  void Clear() { curve_.Clear(); }

  static float InverseLerp(float a, float b, float value) { return DataCurve::InverseLerp(a, b, value); }
  static float Lerp(float a, float b, float t) { return DataCurve::Lerp(a, b, t); }
  static float Clamp01(float value) { return DataCurve::Clamp01(value); }

 private:
  Velmo::detail::KeyedCurve<Velmo::detail::PlainFloatTraits> curve_;
};

}  // namespace Velmo::Moudule::Evaluable
