#pragma once
// Keyframed float curve: cubic Hermite segments between keys, the end values
// before the first key and after the last.
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  // A straight line through two keys.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);

  float Evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  std::vector<Keyframe>& keys() { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  // Inserts a key in time order; returns its index.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
  void MoveKey(int index, const Keyframe& key);
  void RemoveKey(int index);

  // JSON form: {"keys": [[time, value, inTangent, outTangent], ...]} or a bare array of
  // such rows; rows of two numbers get zero tangents. Returns false (curve untouched) on bad input.
  bool FromJson(const nlohmann::json& j);
  nlohmann::json ToJson() const;

 private:
  void Sort();
  std::vector<Keyframe> keys_;
};

}  // namespace engine
