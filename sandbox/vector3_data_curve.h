#pragma once
// A bounded, thread-safe buffer of 3-vector samples keyed by time, evaluated by linear
// interpolation and held constant beyond its ends.
#include <map>
#include <mutex>

#include "engine/math.h"

namespace Velmo::GameNetwork::General::Core {

class Vector3DataCurve {
 public:
  static constexpr size_t kMaxSamples = 100;

  Vector3DataCurve() = default;
  explicit Vector3DataCurve(const engine::Vector3& defaultValue) : defaultValue_(defaultValue) {}

  // Time of the first (last) sample, 0 when there is none.
  float MinTime() const;
  float MaxTime() const;
  int count() const;

  // Replaces any sample at that time; past 100 samples the earliest goes.
  void AddValue(float time, const engine::Vector3& value);
  void Remove(float time);
  engine::Vector3 Evalulate(float time) const;
  void Clear();

 private:
  mutable std::mutex lockObj_;
  std::map<float, engine::Vector3> keys_;
  engine::Vector3 defaultValue_{0.0f};
};

}  // namespace Velmo::GameNetwork::General::Core
