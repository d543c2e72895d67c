/*
 * Finds the object under the pointer and turns changes between frames into handler calls.
 * RunPointerPass asks ObjectUnder, which tries the cameras in turn; Pointer::Raycast tests the box
 * colliders for one camera. The hovered and pressed objects live in the run's state, because exit,
 * drag and release depend on earlier passes.
 */
#include "engine/pointer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/input.h"
#include "engine/runtime.h"

namespace engine {

// Takes the ray into the box's own space, where the sides line up with the axes, and narrows the
// stretch of ray lying between each pair of sides. The direction has w = 0, so translation leaves
// it alone, and it must not be normalised again.
std::optional<float> BoxCollider2D::Raycast(const Ray& ray, float maxDistance) const {
  const Matrix4 toLocal = glm::inverse(transform().localToWorldMatrix());
  const Vector3 o = Vector3(toLocal * Vector4(ray.origin, 1.0f));
  const Vector3 d = Vector3(toLocal * Vector4(ray.direction, 0.0f));
  const Vector3 lo = center - size * 0.5f, hi = center + size * 0.5f;
  float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
  for (int k = 0; k < 3; ++k) {
    // Parallel to this pair of sides: dividing would give infinity or NaN, so the origin alone
    // decides.
    if (std::fabs(d[k]) < 1e-9f) {
      if (o[k] < lo[k] - 1e-6f || o[k] > hi[k] + 1e-6f) return std::nullopt;
      continue;
    }
    float t1 = (lo[k] - o[k]) / d[k], t2 = (hi[k] - o[k]) / d[k];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    // The tolerance matters for flat boxes, where entry and exit coincide: a ray from z = -5 along
    // +z meets a box at z = 0 with both at 5.
    if (tmin > tmax + 1e-6f) return std::nullopt;
  }
  // A negative entry means the ray starts inside the box or past it; the exit is then used, and is
  // negative too when the box lies behind.
  const float t = tmin >= 0.0f ? tmin : tmax;
  if (t < 0.0f) return std::nullopt;
  // An affine map keeps the ray parameter, so t is the world distance along a unit direction.
  if (t > maxDistance) return std::nullopt;
  return t;
}

std::optional<PointerHit> Pointer::Raycast(const Camera& camera, const Vector3& screenPoint) {
  const Ray ray = camera.ScreenPointToRay(screenPoint);
  const float range = camera.farClipPlane - camera.nearClipPlane;
  std::optional<PointerHit> best;
  for (BoxCollider2D* c : Object::FindObjectsOfType<BoxCollider2D>()) {
    if (!c->enabled()) continue;
    if (camera.cullingMask != -1 && !(camera.cullingMask & (1 << c->gameObject().layer()))) continue;
    if (auto t = c->Raycast(ray, range); t && (!best || *t < best->distance)) best = PointerHit{&c->gameObject(), *t};
  }
  return best;
}

Object* Pointer::ObjectUnder(const Vector3& screenPoint) {
  auto cameras = Camera::allCameras();
  // Stable, so cameras of equal depth keep the order they were listed in.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth > b->depth; });
  for (const Camera* cam : cameras)
    if (auto hit = Pointer::Raycast(*cam, screenPoint)) return hit->object;
  return nullptr;
}

namespace detail {
namespace {

struct PointerState {
  Ref<Object> hover;
  Ref<Object> pressed;
};

PointerState& P() { return State<PointerState>(); }

// Handlers may destroy or disable components, so the targets are gathered first and each is
// checked again just before its call. A standard exception from one handler is logged and the rest
// still run.
template <class F>
void Send(Object* o, F&& f) {
  if (!o || o->destroyed()) return;
  std::vector<Ref<Component>> targets;
  for (const auto& c : o->components())
    if (!c->destroyed() && c->enabled()) targets.emplace_back(c.get());
  for (auto& ref : targets) {
    Component* c = ref.get();
    if (!c || !c->enabled()) continue;
    if (auto* h = dynamic_cast<PointerHandler*>(c)) {
      try {
        f(*h);
      } catch (const std::exception& e) {
        Log::Error("Pointer event of " + c->name() + " failed: " + e.what());
      }
    }
  }
}

}  // namespace

void RunPointerPass() {
  PointerState& p = P();
  Object* under = Pointer::ObjectUnder(Input::mousePosition());
  Object* previous = p.hover.get();
  if (under != previous) {
    Send(previous, [](PointerHandler& h) { h.OnMouseExit(); });
    Send(under, [](PointerHandler& h) { h.OnMouseEnter(); });
    p.hover = under;
  }
  // At most one branch runs per pass. A press on nothing stores null, so the drags and release
  // that follow reach no object.
  if (Input::GetMouseButtonDown(0)) {
    p.pressed = under;
    Send(under, [](PointerHandler& h) { h.OnMouseDown(); });
  } else if (Input::GetMouseButtonUp(0)) {
    Object* pressed = p.pressed.get();
    p.pressed = nullptr;
    Send(pressed, [](PointerHandler& h) { h.OnMouseUp(); });
    if (pressed && pressed == under) Send(pressed, [](PointerHandler& h) { h.OnMouseUpAsButton(); });
  } else if (Input::GetMouseButton(0)) {
    Send(p.pressed.get(), [](PointerHandler& h) { h.OnMouseDrag(); });
  }
  if (under) Send(under, [](PointerHandler& h) { h.OnMouseOver(); });
}

}  // namespace detail
}  // namespace engine
