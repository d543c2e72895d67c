/*
 * Derives tangents from neighbouring keys. MakeCurve sorts the keys together with their flags,
 * then fills in the flagged ones through AutoTangent, which needs time order.
 */
#include "engine/curve_tangents.h"

#include <algorithm>
#include <numeric>

namespace engine {

float AutoTangent(const std::vector<Keyframe>& keys, size_t index) {
  if (index >= keys.size() || keys.size() < 2) return 0.0f;
  // At either end the missing neighbour is the key itself. For (0, 0), (1, 4), (3, 6) the slopes
  // are 4, 6 / 3 = 2 and 1.
  const size_t lo = index == 0 ? 0 : index - 1;
  const size_t hi = index + 1 < keys.size() ? index + 1 : index;
  const float dt = keys[hi].time - keys[lo].time;
  return dt > 0.0f ? (keys[hi].value - keys[lo].value) / dt : 0.0f;
}

AnimationCurve MakeCurve(std::vector<Keyframe> keys, const std::vector<bool>& automatic) {
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Sorting indices keeps each flag with its key.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a].time < keys[b].time; });
  std::vector<Keyframe> sorted;
  std::vector<bool> flags;
  sorted.reserve(keys.size());
  for (size_t i : order) {
    sorted.push_back(keys[i]);
    // Keys beyond the end of the flags keep their own tangents.
    flags.push_back(i < automatic.size() && automatic[i]);
  }
  std::vector<Keyframe> out = sorted;
  for (size_t i = 0; i < out.size(); ++i)
    if (flags[i]) out[i].inTangent = out[i].outTangent = AutoTangent(sorted, i);
  return AnimationCurve(std::move(out));
}

}  // namespace engine
