/*
 * Moves the story map by adding pointer movement to the camera's position, and lets MapMenu switch
 * that input off. Each Update first reads input, then eases the field of view, then follows a zoom
 * target if one is set, and otherwise applies the drag or coast. ReadInput leaves its result in
 * deltaPos, MouseDowned and filling, which the rest of Update works from.
 */
#include "campaign/map_camera.h"

#include <algorithm>
#include <cmath>

#include "campaign/level_detail_menu.h"
#include "core/util_old.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "ui/loading_manager.h"

namespace campaign {

namespace {

struct MapState {
  engine::Ref<MapCamera> camera;
  engine::Ref<MapMenu> menu;
};
MapState& State() { return engine::State<MapState>(); }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

MapCamera* MapCamera::p() { return State().camera.get(); }
void MapCamera::Awake() { State().camera = this; }
void MapCamera::OnDestroy() {
  // A newer camera may have registered already; its entry must stay.
  if (State().camera == this) State().camera = nullptr;
}

void MapCamera::Start() {
  if (!cam) cam = GetComponent<engine::Camera>();
  engine::Camera* c = cam.get();
  const float width = static_cast<float>(std::max(1, engine::Screen::width()));
  if (c) {
    const engine::Vector3 left = c->ScreenToWorldPoint({0.0f, 0.0f, 8.0f});
    const engine::Vector3 right = c->ScreenToWorldPoint({width, 0.0f, 8.0f});
    // World width at depth 8 per pixel, times 5: 16 units across 1600 pixels gives 0.05.
    wMultiplyer = glm::length(right - left) / width * 5.0f;
  }
  // Written as a negation so that NaN takes the fallback too.
  if (!(wMultiplyer > 0.0f) || !std::isfinite(wMultiplyer)) wMultiplyer = 0.01f;
}

void MapCamera::ZoomToPos(engine::Vector3 point) { zoomPos = point; }

void MapCamera::ReadInput() {
  const engine::Vector3 mouse = engine::Input::mousePosition();
  if (engine::Input::touchCount() > 1) {
    // Kept current so the first one-finger frame afterwards does not see a jump.
    oldMousePos = mouse;
    return;  // several fingers neither move the map nor stop a zoom
  }
  if (engine::Input::GetMouseButtonDown(0) && !MouseDowned) {
    zoomPos = engine::Vector3(0.0f);
    filling = false;
    MouseDowned = true;
  } else if (engine::Input::GetMouseButton(0) && MouseDowned) {
    deltaPos = {mouse.x - oldMousePos.x, mouse.y - oldMousePos.y};
  } else if (MouseDowned) {
    deltaPos = {mouse.x - oldMousePos.x, mouse.y - oldMousePos.y};
    // The last movement becomes the coasting speed.
    filling = true;
    MouseDowned = false;
  }
  oldMousePos = mouse;
}

void MapCamera::Update() {
  engine::Transform& t = transform();
  pos = t.localPosition();
  if (canWork) {
    ReadInput();
  } else {
    deltaPos = {0.0f, 0.0f};
    oldMousePos = engine::Input::mousePosition();
    filling = false;
    MouseDowned = false;
  }
  const float dt = engine::Time::deltaTime();
  if (engine::Camera* c = cam.get()) c->fieldOfView = Velmo::Core::Util_old::Spring(c->fieldOfView, fov, fovBuffer, 15.0f, 2.0f);
  // Only x is eased, and the return skips coasting and limits. The target holds until a new press
  // clears it.
  if (zoomPos != engine::Vector3(0.0f)) {
    engine::Vector3 world = t.position();
    world.x = Velmo::Core::Util_old::Spring(world.x, zoomPos.x, bufferPos, 5.0f, 3.0f);
    t.set_position(world);
    return;
  }
  if (filling) deltaPos *= 1.0f - Clamp01(dt * 3.0f);
  const bool dragging = MouseDowned && !filling;
  // Acts only after release: walks back at 10 units a second and stops at the bound. With lo -100,
  // x -100.1 and dt 0.02 the step reaches -99.9 and min holds it at -100.
  const auto limit = [&](float& coord, float lo, float hi) {
    if (!filling) return;
    if (coord < lo) coord = std::min(lo, coord + dt * 10.0f);
    else if (coord > hi) coord = std::max(hi, coord - dt * 10.0f);
    else return;
    deltaPos *= 1.0f - Clamp01(dt * 5.0f);
  };
  limit(pos.x, minX, maxX);
  limit(pos.z, minZ, maxZ);
  // Past a limit the map still gives, but by a fraction of the pointer's movement.
  if (dragging) {
    if (pos.x < minX || pos.x > maxX) deltaPos.x *= 0.25f;
    if (pos.z < minZ) deltaPos.y /= 12.0f;
    else if (pos.z > maxZ) deltaPos.y *= 0.125f;
  }
  pos.x -= deltaPos.x * wMultiplyer;
  pos.z -= deltaPos.y * wMultiplyer;
  t.set_localPosition(pos);
}

const engine::MethodTable& MapCamera::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("ZoomToPos", &MapCamera::ZoomToPos);
  return table;
}

MapMenu* MapMenu::p() { return State().menu.get(); }

void MapMenu::Init() {
  State().menu = this;
  Page::Init();
  if (MapCamera* c = mapCamera.get()) c->canWork = true;
}

// The camera stops taking input here and gets it back in Init.
void MapMenu::ShowLevelDetail(int chapter, int level) {
  if (LevelDetailMenu* d = levelDetail.get()) {
    d->chapter = chapter;
    d->level = level;
    d->Show(this);
  }
  if (MapCamera* c = mapCamera.get()) c->canWork = false;
}

void MapMenu::BackToMenu() { ui::LoadingManager::LoadScene("Menu"); }

void MapMenu::OnDestroy() {
  if (State().menu == this) State().menu = nullptr;
}

}  // namespace campaign
