/*
 * Plain 2D geometry without state: where two segments cross, where a line meets a circle, and
 * where two overlapping circles touch. A miss shows as false, as p2 twice, or as an empty list.
 */
#include "vehicle/detail/v2d_physics_core.h"

#include <cmath>
#include <limits>

namespace vehicle {

using engine::Vector2;

bool V2DPhysicsCore::LineIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& intersection) {
  // b runs backwards, from p4 to p3, so a positive b.x means p3 is the right-hand end in the box
  // test.
  const Vector2 a = p2 - p1, b = p3 - p4, c = p1 - p3;
  float lo, hi;
  // Bounding boxes on x, then on y.
  if (a.x < 0) {
    lo = p2.x;
    hi = p1.x;
  } else {
    hi = p2.x;
    lo = p1.x;
  }
  if (b.x > 0) {
    if (hi < p4.x || p3.x < lo) return false;
  } else if (hi < p3.x || p4.x < lo) {
    return false;
  }
  if (a.y < 0) {
    lo = p2.y;
    hi = p1.y;
  } else {
    hi = p2.y;
    lo = p1.y;
  }
  if (b.y > 0) {
    if (hi < p4.y || p3.y < lo) return false;
  } else if (hi < p3.y || p4.y < lo) {
    return false;
  }
  const float den = a.y * b.x - a.x * b.y;
  // Parallel segments count as not crossing, even when they overlap.
  if (den == 0.0f) return false;
  const float num1 = b.y * c.x - b.x * c.y;
  // Checks that num1 / den lies in 0 to 1 without dividing, hence the two cases for the sign of
  // den. For (0,0)-(2,2) against (0,2)-(2,0), den is -8 and num1 is -4: halfway along, at (1,1).
  if (den > 0 ? (num1 < 0 || num1 > den) : (num1 > 0 || num1 < den)) return false;
  const float num2 = a.x * c.y - a.y * c.x;
  if (den > 0 ? (num2 < 0 || num2 > den) : (num2 > 0 || num2 < den)) return false;
  intersection = p1 + a * num1 / den;
  return true;
}

std::pair<Vector2, Vector2> V2DPhysicsCore::CalculateMovementVector(Vector2 p1, Vector2 p2, Vector2 center,
                                                                    float radius) {
  const Vector2 d = p2 - p1;
  const float qa = glm::dot(d, d);
  const float qb = 2.0f * glm::dot(d, p1 - center);
  const float qc = glm::dot(p1, p1) + glm::dot(center, center) - 2.0f * glm::dot(p1, center) - radius * radius;
  const float disc = qb * qb - 4.0f * qa * qc;
  if (std::fabs(qa) < std::numeric_limits<float>::min() || disc < 0.0f) return {p2, p2};
  const float root = std::sqrt(disc);
  // The point further along from p1 to p2 comes first. Neither is limited to the segment, so both
  // may lie beyond its ends.
  return {p1 + d * ((-qb + root) / (2.0f * qa)), p1 + d * ((-qb - root) / (2.0f * qa))};
}

std::vector<Vector2> V2DPhysicsCore::FindCircleContactPoints(Vector2 centerA, float radiusA, Vector2 centerB,
                                                             float radiusB) {
  const Vector2 delta = centerB - centerA;
  const float dist = std::sqrt(glm::dot(delta, delta));
  // Also catches coinciding centres, since dist 0 is never above the difference of the radii, and
  // so guards the division below.
  if (dist <= std::fabs(radiusA - radiusB) || dist >= radiusA + radiusB) return {};
  const Vector2 u = delta / dist;
  // Splits the centre line by the radii: 3 and 1 at distance 3.2 give 2.4 from A and 0.8 from B.
  return {centerA + u * dist * radiusA / (radiusA + radiusB), centerB - u * dist * radiusB / (radiusA + radiusB)};
}

}  // namespace vehicle
