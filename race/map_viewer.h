#pragma once
// The minimap: a top-down camera over the player's marker that zooms out with speed, drawn into
// a render target shown on the HUD, and the markers that follow the racers' cars.
#include <memory>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

namespace race {

class MapTarget : public engine::Component {
 public:
  static constexpr float kHeight = 101.0f;

  engine::Ref<engine::Object> target;
  float velocity = 0.0f;  // the followed object's ground speed, m/s
  engine::Ref<engine::SpriteRenderer> player;
  engine::Ref<engine::Object> myWave;
  engine::Ref<engine::SpriteRenderer> renderer;

  void SetTarget(engine::Object* t) { target = t; }
  void SetPlayer();
  float GetVelocity() const { return velocity; }
  void Update() override;
};

class MapViewer : public engine::Component {
 public:
  static constexpr float kCameraHeight = 110.0f;
  static constexpr int kMaxTextureSide = 4096;

  engine::Ref<engine::Camera> mapCamera;
  std::shared_ptr<engine::RenderTexture> bufferRenderTexture;
  engine::Ref<engine::Renderer> viewer;  // shows the map through "_RenderMap"
  engine::ObjectTemplate mapTargetItem;  // a marker; a plain MapTarget object when empty
  engine::Ref<MapTarget> myTarget;
  float minCamSize = 40.0f, maxCamSize = 90.0f, targetCamSize = 40.0f;
  bool hasTarget = false;

  void Start() override;
  void Update() override;
  MapTarget* AddTarget(engine::Object* t, bool follow);
  void GenerateRenderTexture(int width, int height);
};

}  // namespace race
