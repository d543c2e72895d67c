/*
 * Holds keys sorted by time and samples them with a cubic Hermite blend. Evaluate finds its
 * segment by binary search, so every change made here keeps the order: the constructor, MoveKey
 * and FromJson sort again, AddKey inserts at the right place, and RemoveKey cannot disturb it.
 */
#include "engine/curve.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { Sort(); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Tangents are value per unit of time; equal times give slope 0 instead of a division by zero.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, 0.0f, slope}, {t1, v1, slope, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0.0f, 0.0f}, {t1, value, 0.0f, 0.0f}});
}

// Stable, so keys at one time keep their given order, and that order decides which side of a jump
// each is on.
void AnimationCurve::Sort() {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  // Written as a negation so that a NaN time also ends here and gets the first value.
  if (keys_.size() == 1 || !(time > keys_.front().time)) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The checks above put time strictly inside the range, so this finds neither the first key nor
  // end(), and it - 1 is valid.
  const auto it =
      std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  const float dt = k1.time - k0.time;
  if (dt <= 0.0f) return k1.value;
  const float t = (time - k0.time) / dt;
  const float t2 = t * t, t3 = t2 * t;
  // Scaling by dt fits the tangents to t in 0..1. With Linear(0, 0, 2, 6) the slope is 3 and both
  // become 6; at time 1 the blend gives 0.75 + 3 - 0.75 = 3.
  const float m0 = k0.outTangent * dt, m1 = k1.inTangent * dt;
  if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;  // stepped segment
  const float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

// The new key goes after those of equal time: adding time 1 to 0, 1, 1, 2 returns 3.
int AnimationCurve::AddKey(const Keyframe& key) {
  const auto it =
      std::upper_bound(keys_.begin(), keys_.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
  return static_cast<int>(keys_.insert(it, key) - keys_.begin());
}

void AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= length()) return;
  keys_[static_cast<size_t>(index)] = key;
  // The key may land at another index, so indices held by the caller can now mean other keys.
  Sort();
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return;
  keys_.erase(keys_.begin() + index);
}

bool AnimationCurve::FromJson(const nlohmann::json& j) {
  const nlohmann::json* rows = &j;
  if (j.is_object()) {
    auto it = j.find("keys");
    if (it == j.end()) return false;
    rows = &*it;
  }
  if (!rows->is_array()) return false;
  // Rows collect here and replace keys_ only once all have passed; an empty array gives an empty
  // curve.
  std::vector<Keyframe> keys;
  for (const auto& row : *rows) {
    Keyframe k;
    if (row.is_array() && (row.size() == 2 || row.size() == 4)) {
      for (const auto& v : row)
        if (!v.is_number()) return false;
      k.time = row[0].get<float>();
      k.value = row[1].get<float>();
      if (row.size() == 4) {
        k.inTangent = row[2].get<float>();
        k.outTangent = row[3].get<float>();
      }
    } else if (row.is_object() && row.contains("time") && row.contains("value") && row["time"].is_number() &&
               row["value"].is_number()) {
      k.time = row["time"].get<float>();
      k.value = row["value"].get<float>();
      k.inTangent = row.value("inTangent", 0.0f);
      k.outTangent = row.value("outTangent", 0.0f);
    } else {
      return false;
    }
    // Tangents are exempt, since Evaluate takes a non-finite one as a step.
    if (!std::isfinite(k.time) || !std::isfinite(k.value)) return false;
    keys.push_back(k);
  }
  keys_ = std::move(keys);
  Sort();
  return true;
}

nlohmann::json AnimationCurve::ToJson() const {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& k : keys_) rows.push_back({k.time, k.value, k.inTangent, k.outTangent});
  return {{"keys", rows}};
}

}  // namespace engine
