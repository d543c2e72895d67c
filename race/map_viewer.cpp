/*
 * Keeps markers above the objects they follow and points a downward camera at the player's marker.
 * AddTarget creates the markers, and the one added with follow set becomes the camera's target.
 * Each marker measures its own speed, which MapViewer::Update turns into zoom.
 */
#include "race/map_viewer.h"

#include <cmath>

#include "engine/log.h"
#include "engine/time.h"

namespace race {

namespace {

float Heading(const engine::Transform& t) {
  const engine::Vector3 f = t.forward();
  return std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
}

}  // namespace

// --- MapTarget ---

void MapTarget::SetPlayer() {
  if (engine::SpriteRenderer* p = player.get()) {
    p->gameObject().SetActive(true);
    p->sortingOrder = 10;
  }
  if (engine::Object* w = myWave.get()) w->SetActive(true);
}

void MapTarget::Update() {
  engine::Object* t = target.get();
  // A marker does not outlive the object it follows.
  if (!t) {
    engine::Object::Destroy(this);
    return;
  }
  const engine::Vector3 at = t->transform().position();
  const engine::Vector3 here = transform().position();
  const float dt = engine::Time::deltaTime();
  const float moved = std::hypot(at.x - here.x, at.z - here.z);
  // The marker still stands where the last frame left it, so this must come before the move below.
  // Half a metre in 0.02 seconds gives 25 m/s; a frame of zero length gives 0 instead of a
  // division by zero.
  velocity = dt > 0.0f ? moved / dt : 0.0f;
  transform().set_position({at.x, kHeight, at.z});
  transform().set_eulerAngles({0.0f, Heading(t->transform()), 0.0f});
}

// --- MapViewer ---

void MapViewer::Start() {
  if (engine::Camera* c = mapCamera.get()) c->set_enabled(false);
  GenerateRenderTexture(256, 256);
}

void MapViewer::GenerateRenderTexture(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
    engine::Log::Warning("MapViewer: a map of " + std::to_string(width) + " x " + std::to_string(height) +
                         " is not drawn; 256 x 256 is");
    width = height = 256;
  }
  // The old texture is released before its pointer is replaced.
  if (bufferRenderTexture) bufferRenderTexture->Release();
  bufferRenderTexture = std::make_shared<engine::RenderTexture>(width, height, 24);
  if (engine::Camera* c = mapCamera.get()) {
    c->targetTexture = bufferRenderTexture;
    c->set_enabled(true);
  }
  if (engine::Renderer* v = viewer.get()) v->material.SetTexture("_RenderMap", bufferRenderTexture);
}

MapTarget* MapViewer::AddTarget(engine::Object* t, bool follow) {
  if (!t) return nullptr;
  engine::Object* o = mapTargetItem ? mapTargetItem.Instantiate() : engine::Object::Create("MapTarget");
  // Inactive children are searched too; if no marker is found, one is added to the object itself.
  MapTarget* marker = o ? o->GetComponentInChildren<MapTarget>(true) : nullptr;
  if (!marker && o) marker = o->AddComponent<MapTarget>();
  if (!marker) return nullptr;
  o->transform().SetParent(&transform());
  marker->SetTarget(t);
  if (follow) {
    myTarget = marker;
    hasTarget = true;
    marker->SetPlayer();
  }
  return marker;
}

void MapViewer::Update() {
  MapTarget* me = myTarget.get();
  engine::Camera* c = mapCamera.get();
  if (!hasTarget || !me || !c) return;
  const engine::Vector3 at = me->transform().position();
  c->transform().set_position({at.x, kCameraHeight, at.z});
  // Looks straight down and takes the marker's heading, so the map turns with the car.
  c->transform().set_eulerAngles({90.0f, me->transform().eulerAngles().y, 0.0f});
  // Up to 5 m/s the goal is minCamSize, from 40 m/s maxCamSize; with 40 and 90 as the limits, 22.5
  // m/s gives 65.
  targetCamSize = engine::Mathf::Lerp(minCamSize, maxCamSize, (me->GetVelocity() - 5.0f) / 35.0f);
  c->orthographicSize = engine::Mathf::Lerp(c->orthographicSize, targetCamSize, 3.0f * engine::Time::deltaTime());
}

}  // namespace race
