/*
 * Adapts the shared keyed curve to rotations. The traits give it the identity as its zero value,
 * hold a quaternion unchanged and blend two of them; the curve class forwards its calls to the one
 * keyed curve it owns, and AddValue hands the key limit along with the new key.
 */
#pragma once
// Velmo::Moudule::Evaluable::QuaternionDataCurve: a data curve of rotations, blended spherically;
// keeps at most the last 100 keys.
#include "backend/detail/keyed_curve.h"
#include "engine/math.h"

namespace Velmo::Moudule::Evaluable {

namespace detail {
struct QuaternionTraits {
  using Plain = engine::Quaternion;
  using Stored = engine::Quaternion;
  static engine::Quaternion Zero() { return engine::Quat::identity; }
  static Stored Store(const engine::Quaternion& v) { return v; }
  static engine::Quaternion Read(const Stored& v) { return v; }
  // Slerp keeps unit inputs at unit length: halfway between rotations 90 degrees apart, a plain
  // average would have length about 0.92 and no longer be a pure rotation.
  static engine::Quaternion Blend(const engine::Quaternion& a, const engine::Quaternion& b, float f) {
    return engine::Quat::Slerp(a, b, f);
  }
};
}  // namespace detail

class QuaternionDataCurve {
 public:
  static constexpr size_t kMaxKeys = 100;

  QuaternionDataCurve() = default;
  explicit QuaternionDataCurve(const engine::Quaternion& defaultValue) : curve_(defaultValue) {}

  float MinTime() const { return curve_.MinTime(); }
  float MaxTime() const { return curve_.MaxTime(); }
  int count() const { return curve_.count(); }
  void AddValue(float time, const engine::Quaternion& value) { curve_.AddValue(time, value, kMaxKeys); }
  void Remove(float time) { curve_.Remove(time); }
  engine::Quaternion Evalulate(float time) const { return curve_.Evalulate(time); }
  void Clear() { curve_.Clear(); }

 private:
  Velmo::detail::KeyedCurve<detail::QuaternionTraits> curve_;
};

}  // namespace Velmo::Moudule::Evaluable
