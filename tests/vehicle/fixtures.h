#pragma once
// Small scenes for the vehicle tests: paths through given points, circles, spheres.
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "vehicle/path_curve.h"

namespace vehicle_test {

inline PathCurve* MakePath(const std::vector<engine::Vector3>& points, const std::string& name = "path") {
  engine::Object* root = engine::Object::Create(name);
  int i = 0;
  for (const auto& p : points) {
    engine::Object* n = engine::Object::Create("node" + std::to_string(i++));
    n->transform().SetParent(&root->transform());
    n->transform().set_position(p);
    n->AddComponent<PathNode>();
  }
  auto* path = root->AddComponent<PathCurve>();
  path->ForceRefresh();
  return path;
}

// A closed clockwise circle (seen from above) of `count` segments through (0, y, r) at the start,
// heading along +x there.
inline std::vector<engine::Vector3> CirclePoints(float r, int count, float y = 0.0f) {
  std::vector<engine::Vector3> pts;
  for (int k = 0; k <= count; ++k) {
    const double a = 2.0 * 3.14159265358979323846 * (k % count) / count;
    pts.push_back({static_cast<float>(r * std::sin(a)), y, static_cast<float>(r * std::cos(a))});
  }
  return pts;
}

}  // namespace vehicle_test
