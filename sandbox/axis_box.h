#pragma once
// An axis-aligned box given by its centre and its edge lengths.
#include "engine/math.h"

namespace Velmo::Moudule::Cluster {

struct AxisBox {
  engine::Vector3 center{0.0f};
  engine::Vector3 size{0.0f};

  engine::Vector3 min() const { return center - size * 0.5f; }
  engine::Vector3 max() const { return center + size * 0.5f; }
  // Boxes that only touch on a face, edge or corner intersect too.
  bool Intersects(const AxisBox& other) const {
    const engine::Vector3 a0 = min(), a1 = max(), b0 = other.min(), b1 = other.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
  }
  bool Contains(const engine::Vector3& p) const {
    const engine::Vector3 a0 = min(), a1 = max();
    return a0.x <= p.x && p.x <= a1.x && a0.y <= p.y && p.y <= a1.y && a0.z <= p.z && p.z <= a1.z;
  }
};

}  // namespace Velmo::Moudule::Cluster
