/*
 * Computes each axis from absolute game time, so without additive the wobble cannot drift from the
 * start value.
 */
#include "ui/anim_sin.h"

#include <cmath>

#include "engine/time.h"

namespace ui {

void Anim_Sin_Base::LateUpdate() {
  const float t = engine::Time::time();
  const engine::Vector3 base = additive ? Read() : first;
  engine::Vector3 v;
  for (int k = 0; k < 3; ++k) v[k] = std::sin(speed[k] * t + offset[k]) * area[k] + base[k];
  Write(v);
}

}  // namespace ui
