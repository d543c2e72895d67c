/*
 * Keeps a curve as sorted time keys and evaluates it by linear interpolation between neighbours.
 * Methods that touch the keys hold the object's mutex, so readers and writers may run on different
 * threads.
 */
#include "legacy/line_value.h"

namespace Zandrel {

LineValue::LineValue(const LineValue& other) {
  std::lock_guard lock(other.lock_);
  keys_ = other.keys_;
  defaultValue_ = other.defaultValue_;
}

LineValue& LineValue::operator=(const LineValue& other) {
  // Self-assignment must leave here, since the lock below would take the same mutex twice.
  if (this == &other) return *this;
  std::scoped_lock lock(lock_, other.lock_);
  keys_ = other.keys_;
  defaultValue_ = other.defaultValue_;
  return *this;
}

void LineValue::AddValue(float time, float value) {
  std::lock_guard lock(lock_);
  keys_[time] = value;
}

void LineValue::Remove(float time) {
  std::lock_guard lock(lock_);
  keys_.erase(time);
}

std::vector<std::pair<float, float>> LineValue::GetKeyValues() const {
  std::lock_guard lock(lock_);
  return {keys_.begin(), keys_.end()};
}

float LineValue::Evalulate(float time) const {
  std::lock_guard lock(lock_);
  if (auto exact = keys_.find(time); exact != keys_.end()) return exact->second;
  if (keys_.empty()) return defaultValue_;
  // The neighbours of the time; the map is never changed by an evaluation.
  const auto after = keys_.upper_bound(time);
  // Times outside the keys hold the nearest end value.
  if (after == keys_.end()) return std::prev(after)->second;
  if (after == keys_.begin()) return after->second;
  const auto before = std::prev(after);
  // With keys 0 to 10 and 4 to 30, time 1 gives a fraction of 0.25 and the value 15.
  return Lerp(before->second, after->second, InverseLerp(before->first, after->first, time));
}

void LineValue::Clear() {
  std::lock_guard lock(lock_);
  keys_.clear();
}

int LineValue::count() const {
  std::lock_guard lock(lock_);
  return static_cast<int>(keys_.size());
}

float LineValue::Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

float LineValue::InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

float LineValue::Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

}  // namespace Zandrel
