/*
 * Keeps samples in a map ordered by time and blends the two neighbours of a requested time. Each
 * public method takes the mutex for its own duration, so two calls in a row may see different
 * samples.
 */
#include "sandbox/vector3_data_curve.h"

#include <cmath>

namespace Velmo::GameNetwork::General::Core {

float Vector3DataCurve::MinTime() const {
  std::lock_guard lock(lockObj_);
  return keys_.empty() ? 0.0f : keys_.begin()->first;
}

float Vector3DataCurve::MaxTime() const {
  std::lock_guard lock(lockObj_);
  return keys_.empty() ? 0.0f : keys_.rbegin()->first;
}

int Vector3DataCurve::count() const {
  std::lock_guard lock(lockObj_);
  return static_cast<int>(keys_.size());
}

void Vector3DataCurve::AddValue(float time, const engine::Vector3& value) {
  if (std::isnan(time)) return;  // would break the ordering of the samples
  std::lock_guard lock(lockObj_);
  keys_[time] = value;
  // On a full curve, a new sample earlier than all others is itself the one dropped.
  if (keys_.size() > kMaxSamples) keys_.erase(keys_.begin());
}

void Vector3DataCurve::Remove(float time) {
  std::lock_guard lock(lockObj_);
  keys_.erase(time);
}

engine::Vector3 Vector3DataCurve::Evalulate(float time) const {
  std::lock_guard lock(lockObj_);
  if (const auto exact = keys_.find(time); exact != keys_.end()) return exact->second;
  if (keys_.empty()) return defaultValue_;
  // Exact hits have returned already, so the neighbours lie strictly on either side and the
  // divisor below is not zero.
  const auto after = keys_.upper_bound(time);
  if (after == keys_.end()) return std::prev(after)->second;
  if (after == keys_.begin()) return after->second;
  const auto before = std::prev(after);
  // With samples at 2 and 6, time 3 gives t = 0.25, a quarter of the way to the later value.
  const float t = engine::Mathf::Clamp01((time - before->first) / (after->first - before->first));
  return before->second + (after->second - before->second) * t;
}

void Vector3DataCurve::Clear() {
  std::lock_guard lock(lockObj_);
  keys_.clear();
}

}  // namespace Velmo::GameNetwork::General::Core
