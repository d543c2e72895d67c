#pragma once
// Plane geometry on 2D points: segment crossings, line and circle meets, circle contacts.
#include <utility>
#include <vector>

#include "engine/math.h"

namespace vehicle {

struct V2DPhysicsShape {
  std::vector<engine::Vector2> points;
  engine::Vector2 pivot{0.0f};
};

class V2DPhysicsCore {
 public:
  // Whether the segments p1-p2 and p3-p4 cross; the crossing point in `intersection`.
  static bool LineIntersection(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3, engine::Vector2 p4,
                               engine::Vector2& intersection);
  // The two points where the line through p1 and p2 meets the circle (p2 twice when it does not).
  static std::pair<engine::Vector2, engine::Vector2> CalculateMovementVector(engine::Vector2 p1, engine::Vector2 p2,
                                                                             engine::Vector2 center, float radius);
  // The contact of two overlapping circles, reached from both centres; empty when they do not
  // overlap or one holds the other.
  static std::vector<engine::Vector2> FindCircleContactPoints(engine::Vector2 centerA, float radiusA,
                                                              engine::Vector2 centerB, float radiusB);
};

}  // namespace vehicle
