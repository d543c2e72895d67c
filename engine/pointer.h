#pragma once
// Pointer events delivered to colliders. At the start of each frame, after the input, the
// pointer is cast from every enabled camera (higher depth first) against the enabled
// colliders of active objects; the nearest hit of the first camera that hits anything is the
// object under the pointer. Its components that are PointerHandlers then receive, in order:
// OnMouseExit / OnMouseEnter when the object under the pointer changed, OnMouseDown on a
// press, OnMouseUp (and OnMouseUpAsButton when still over it) on the release, sent to the
// object that took the press wherever the pointer is, OnMouseDrag on that object in each frame
// the button stays held after the press, and OnMouseOver while over it.
#include <optional>

#include "engine/bounds.h"
#include "engine/camera.h"
#include "engine/object.h"

namespace engine {

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnMouseEnter() {}
  virtual void OnMouseOver() {}
  virtual void OnMouseExit() {}
  virtual void OnMouseDown() {}
  virtual void OnMouseDrag() {}
  virtual void OnMouseUp() {}
  virtual void OnMouseUpAsButton() {}
};

// A box in the object's own space (a flat rectangle when size.z is 0).
class BoxCollider2D : public Component {
 public:
  Vector3 center{0.0f};
  Vector3 size{1.0f, 1.0f, 0.0f};
  // Distance along the ray to the box, when it is hit.
  std::optional<float> Raycast(const Ray& ray, float maxDistance) const;
};

struct PointerHit {
  Object* object = nullptr;
  float distance = 0.0f;
};

class Pointer {
 public:
  // The collider hit first by a ray from the camera through the screen point.
  static std::optional<PointerHit> Raycast(const Camera& camera, const Vector3& screenPoint);
  // The object under the screen point, as the frame's pointer pass sees it.
  static Object* ObjectUnder(const Vector3& screenPoint);
};

}  // namespace engine
