#include "engine/camera.h"

#include <cmath>

#include "engine/runtime.h"
#include "engine/screen.h"

namespace engine {

namespace {
struct ScreenState {
  int width = 1280, height = 720;
  float dpi = 160.0f;
};
ScreenState& S() { return State<ScreenState>(); }
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }
void Screen::SetResolution(int w, int h) {
  S().width = w > 0 ? w : 1;
  S().height = h > 0 ? h : 1;
}
void Screen::SetDpi(float d) { S().dpi = d; }

int Camera::pixelWidth() const { return targetTexture ? std::max(1, targetTexture->width) : Screen::width(); }
int Camera::pixelHeight() const { return targetTexture ? std::max(1, targetTexture->height) : Screen::height(); }
float Camera::aspect() const {
  if (aspect_ > 0.0f) return aspect_;
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  const float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
  Vector3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, v.z};
  } else {
    const float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    local = {nx * t * aspect() * v.z, ny * t * v.z, v.z};
  }
  return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& w) const {
  const Vector3 local = Quat::Inverse(transform().rotation()) * (w - transform().position());
  if (orthographic) {
    return {(local.x / (orthographicSize * aspect()) + 1.0f) * 0.5f, (local.y / orthographicSize + 1.0f) * 0.5f,
            local.z};
  }
  const float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  const float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
  return {(local.x / (z * t * aspect()) + 1.0f) * 0.5f, (local.y / (z * t) + 1.0f) * 0.5f, local.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}
Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}
Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }
Vector3 Camera::WorldToScreenPoint(const Vector3& w) const { return ViewportToScreenPoint(WorldToViewportPoint(w)); }

Ray Camera::ViewportPointToRay(const Vector3& v) const {
  if (orthographic) return {ViewportToWorldPoint({v.x, v.y, nearClipPlane}), transform().forward()};
  const Vector3 nearPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
  return {nearPoint, Vec3::Normalized(nearPoint - transform().position())};
}
Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

Camera* Camera::main() {
  for (Object* o : Object::FindGameObjectsWithTag("MainCamera"))
    if (Camera* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Object::FindObjectsOfType<Camera>())
    if (c->enabled()) out.push_back(c);
  return out;
}

}  // namespace engine
