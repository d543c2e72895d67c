#pragma once
// Shared body of the data curves: keys sorted by time, one value per time, a default for an
// empty curve and linear (or spherical) blending between neighbours. Every operation takes the
// curve's own lock. `Stored` is how a value is held, `Plain` what callers see; the traits give
// the conversions and the blend.
#include <cstddef>
#include <iterator>
#include <map>
#include <mutex>

namespace Velmo::detail {

template <class Traits>
class KeyedCurve {
 public:
  using Plain = typename Traits::Plain;
  using Stored = typename Traits::Stored;

  KeyedCurve() : defaultValue_(Traits::Zero()) {}
  explicit KeyedCurve(Plain defaultValue) : defaultValue_(defaultValue) {}
  KeyedCurve(const KeyedCurve& other) {
    std::lock_guard lock(other.lock_);
    keys_ = other.keys_;
    count_ = other.count_;
    defaultValue_ = other.defaultValue_;
  }
  KeyedCurve& operator=(const KeyedCurve& other) {
    if (this == &other) return *this;
    std::scoped_lock lock(lock_, other.lock_);
    keys_ = other.keys_;
    count_ = other.count_;
    defaultValue_ = other.defaultValue_;
    return *this;
  }

  float MinTime() const {
    std::lock_guard lock(lock_);
    return keys_.empty() ? 0.0f : keys_.begin()->first;
  }
  float MaxTime() const {
    std::lock_guard lock(lock_);
    return keys_.empty() ? 0.0f : keys_.rbegin()->first;
  }
  int count() const {
    std::lock_guard lock(lock_);
    return count_;
  }
  Plain defaultValue() const { return defaultValue_; }

  // Replaces any key at that time; keeps at most `limit` keys (0: no limit) by dropping the earliest.
  void AddValue(float time, Plain value, size_t limit = 0) {
    std::lock_guard lock(lock_);
    keys_.insert_or_assign(time, Traits::Store(value));
    while (limit && keys_.size() > limit) keys_.erase(keys_.begin());
    count_ = static_cast<int>(keys_.size());
  }
  void Remove(float time) {
    std::lock_guard lock(lock_);
    keys_.erase(time);
    count_ = static_cast<int>(keys_.size());
  }
  void Clear() {
    std::lock_guard lock(lock_);
    keys_.clear();
    count_ = 0;
  }

  Plain Evalulate(float time) const {
    std::lock_guard lock(lock_);
    const auto exact = keys_.find(time);
    if (exact != keys_.end()) return Traits::Read(exact->second);
    if (count_ == 0) return defaultValue_;
    const auto after = keys_.upper_bound(time);
    if (after == keys_.end()) return Traits::Read(keys_.rbegin()->second);
    if (after == keys_.begin()) return Traits::Read(after->second);
    const auto before = std::prev(after);
    const float t0 = before->first, t1 = after->first;
    float f = t0 == t1 ? 0.0f : (time - t0) / (t1 - t0);
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return Traits::Blend(Traits::Read(before->second), Traits::Read(after->second), f);
  }

  // Visits the keys in time order under the lock.
  template <class F>
  void ForEach(F&& visit) const {
    std::lock_guard lock(lock_);
    for (const auto& [time, value] : keys_) visit(time, Traits::Read(value));
  }

 private:
  std::map<float, Stored> keys_;
  int count_ = 0;
  Plain defaultValue_;
  mutable std::mutex lock_;
};

}  // namespace Velmo::detail
