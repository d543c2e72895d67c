/*
 * Boxes a local rectangle in world space by transforming its four corners and growing the bounds
 * around them, so a rotated rectangle still fits.
 */
#include "engine/renderer.h"

namespace engine {

Bounds WorldBoundsOfLocalRect(const Transform& t, const Vector3& c, const Vector2& size) {
  const Vector2 h = size * 0.5f;
  Bounds b(t.TransformPoint(c + Vector3(-h.x, -h.y, 0.0f)), Vector3(0.0f));
  b.Encapsulate(t.TransformPoint(c + Vector3(h.x, -h.y, 0.0f)));
  b.Encapsulate(t.TransformPoint(c + Vector3(-h.x, h.y, 0.0f)));
  b.Encapsulate(t.TransformPoint(c + Vector3(h.x, h.y, 0.0f)));
  return b;
}

}  // namespace engine
