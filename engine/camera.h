#pragma once
// Cameras: orthographic or perspective projection and the conversions between screen,
// viewport and world points. A camera looks along its +z axis; screen points are pixels
// from the lower-left corner, with z the distance in front of the camera.
#include <memory>
#include <vector>

#include "engine/bounds.h"
#include "engine/color.h"
#include "engine/object.h"
#include "engine/renderer.h"

namespace engine {

class Camera : public Component {
 public:
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  float fieldOfView = 60.0f;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;  // cameras of higher depth take the pointer first
  int cullingMask = -1;
  Color backgroundColor = Color::black();
  std::shared_ptr<RenderTexture> targetTexture;

  // Pixel size of what the camera draws: its target texture, else the screen.
  int pixelWidth() const;
  int pixelHeight() const;
  // Width over height of what it draws, unless set: then the set value until ResetAspect.
  float aspect() const;
  void set_aspect(float a) { aspect_ = a; }
  void ResetAspect() { aspect_ = 0.0f; }

  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;

  // The first enabled camera on an active object tagged "MainCamera".
  static Camera* main();
  // Every enabled camera on an active object, in creation order.
  static std::vector<Camera*> allCameras();

 private:
  float aspect_ = 0.0f;  // 0: from the pixel size
};

}  // namespace engine
