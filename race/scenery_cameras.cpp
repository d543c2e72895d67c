/*
 * Moves and feeds the scenery that depends on other objects. One component poses a body on four
 * points, smoothing their heights in the fixed step and placing the body in each frame's update.
 * Others mirror the main camera below a plane, turn an object toward a target, draw a camera into
 * a texture, or publish reflection maps by name in state kept per engine run. Most references are
 * optional, and a missing one skips the work that needs it.
 */
#include "race/scenery_cameras.h"

#include "core/util_old.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "race/main_camera.h"

namespace race {

namespace {

struct GlobalTextures {
  std::map<std::string, std::shared_ptr<engine::Texture>> byName;
};

engine::Vector3 PosOf(const engine::Ref<engine::Object>& o) {
  return o ? o->transform().position() : engine::Vector3(0.0f);
}

// Only the height is sprung; x and z follow the point exactly, so the body never lags behind
// sideways. `buffer` carries the spring's state from step to step, so each point needs its own.
void Smooth(const engine::Ref<engine::Object>& point, engine::Vector3& sp, float& buffer) {
  if (!point) return;
  const engine::Vector3 p = point->transform().position();
  sp.x = p.x;
  sp.z = p.z;
  sp.y = Velmo::Core::Util_old::Spring(sp.y, p.y, buffer, 15.0f, 22.0f);
}

}  // namespace

// --- MakeRotationWith3Points ---

void MakeRotationWith3Points::Start() {
  // Starts the smoothed points at the real positions, so the springs do not have to climb from
  // zero height in the first steps.
  spA = PosOf(pointA);
  spB = PosOf(pointB);
  spC = PosOf(pointC);
  spD = PosOf(pointD);
}

void MakeRotationWith3Points::FixedUpdate() {
  Smooth(pointA, spA, bspA);
  Smooth(pointB, spB, bspB);
  Smooth(pointC, spC, bspC);
  Smooth(pointD, spD, bspD);
}

void MakeRotationWith3Points::Update() {
  engine::Object* b = body.get();
  if (!b) return;
  b->transform().set_rotation(
      Velmo::Core::Util_old::MakeQuaternionFrom4Point(spA, spB, spC, spD, transform().right()));
  // The centre is the plain average of the points: heights of 1, 1, 3 and 3 put the body at 2.
  b->transform().set_position((spA + spB + spC + spD) * 0.25f);
}

// --- ReflectCamera ---

void ReflectCamera::LateUpdate() {
  const MainCamera* main = MainCamera::p();
  engine::Camera* mirror = reflectCamera.get();
  if (!main || !mirror) return;
  const engine::Vector3 M = main->transform().position();
  // Reflects the height about the plane: a camera at 5 over a plane at 1 gives 5 - 2 * 4 = -3.
  // Without a plane the mirror lies at height 0, so 5 becomes -5.
  const float y = plane ? M.y - 2.0f * (M.y - plane->transform().position().y) : -M.y;
  mirror->transform().set_position({M.x, y, M.z});
  const engine::Vector3 e = main->transform().eulerAngles();
  // A reflection in a level plane reverses pitch and roll but keeps the heading.
  mirror->transform().set_eulerAngles({-e.x, e.y, -e.z});
  if (const engine::Camera* cam = main->myCamera.get()) mirror->fieldOfView = cam->fieldOfView;
  const int w = engine::Screen::width(), h = engine::Screen::height();
  if (w > 0 && h > 0) mirror->set_aspect(static_cast<float>(w) / static_cast<float>(h));
}

// --- RenderCameraToTexture ---

void RenderCameraToTexture::Init() {
  if (inited) return;
  // Set before the size check, so a refused size is reported once and later calls do nothing.
  inited = true;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    engine::Log::Warning("RenderCameraToTexture: a picture of " + std::to_string(width) + " x " +
                         std::to_string(height) + " is not made");
    return;
  }
  texture = std::make_shared<engine::RenderTexture>(width, height, 24);
  if (engine::Camera* c = GetComponent<engine::Camera>()) {
    c->set_enabled(true);
    c->targetTexture = texture;
    c->set_aspect(static_cast<float>(width) / static_cast<float>(height));
  }
  if (engine::Renderer* r = planeToRender.get()) {
    r->material.SetTexture("_Image", texture);
    r->set_enabled(true);
  }
}

// --- EnvironmentSettings ---

void EnvironmentSettings::Refresh() {
  auto& g = engine::State<GlobalTextures>().byName;
  g["_glassHDRI"] = glassHdri;
  g["_bodyHDRI"] = bodyHdri;
}

std::shared_ptr<engine::Texture> EnvironmentSettings::GetGlobalTexture(const std::string& name) {
  const auto& g = engine::State<GlobalTextures>().byName;
  const auto it = g.find(name);
  return it == g.end() ? nullptr : it->second;
}

// --- CameraSmoothFollow ---

void CameraSmoothFollow::FixedUpdate() {
  if (engine::Object* t = target.get()) transform().LookAt(t->transform().position());
}

}  // namespace race
