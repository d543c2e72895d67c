#pragma once
// The smoothing and text helpers of the older utility set that the toolkit uses.
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/time.h"

namespace ui_detail {

// state = lerp(state, to - from, step x damping); from + state x step x spring, with the
// physics step as step.
inline float Spring(float from, float to, float& state, float damping, float spring) {
  const float step = engine::Time::fixedDeltaTime();
  state = engine::Mathf::Lerp(state, to - from, step * damping);
  return from + state * step * spring;
}

inline engine::Vector3 SpringPosition(engine::Vector3& state, const engine::Vector3& from, const engine::Vector3& to,
                                      float damping, float spring) {
  const float step = engine::Time::fixedDeltaTime();
  const float k = engine::Mathf::Clamp01(step * damping);
  for (int i = 0; i < 3; ++i) state[i] += (to[i] - from[i] - state[i]) * k;
  return from + state * step * spring;
}

// Splits at line feeds and each line at spaces; a line feed goes in before a word whenever the
// running count of (word length + 1) passes the width. Lengths count UTF-16 units.
std::string FixMultiLineString(int width, std::string_view text);

}  // namespace ui_detail
