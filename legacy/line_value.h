#pragma once
// A piecewise-linear curve of one float over float keys, safe to use from several threads.
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Zandrel {

class LineValue {
 public:
  LineValue() = default;
  explicit LineValue(float defaultValue) : defaultValue_(defaultValue) {}
  LineValue(const LineValue& other);
  LineValue& operator=(const LineValue& other);

  // Sets the value at the time, replacing a key already there.
  void AddValue(float time, float value);
  void Remove(float time);
  std::vector<std::pair<float, float>> GetKeyValues() const;
  float Evalulate(float time) const;
  void Clear();
  int count() const;
  float defaultValue() const { return defaultValue_; }

  static float InverseLerp(float a, float b, float value);
  static float Lerp(float a, float b, float t);
  static float Clamp01(float value);

 private:
  mutable std::mutex lock_;
  std::map<float, float> keys_;
  float defaultValue_ = 0.0f;
};

}  // namespace Zandrel
