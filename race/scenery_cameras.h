#pragma once
// Scenery that moves with the race: a body placed on four moving points, the mirror camera under
// a water or floor plane, a camera's picture on a surface, the cars' reflection maps, and a
// camera that turns toward a target.
#include <map>
#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/object.h"
#include "engine/renderer.h"

namespace race {

class MakeRotationWith3Points : public engine::Component {
 public:
  engine::Ref<engine::Object> pointA, pointB, pointC, pointD;
  engine::Vector3 spA{0.0f}, spB{0.0f}, spC{0.0f}, spD{0.0f};
  float bspA = 0.0f, bspB = 0.0f, bspC = 0.0f, bspD = 0.0f;
  engine::Ref<engine::Object> body;

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
};

class ReflectCamera : public engine::Component {
 public:
  engine::Ref<engine::Camera> reflectCamera;
  engine::Ref<engine::Object> plane;  // optional: the mirror plane's height

  void LateUpdate() override;
};

class RenderCameraToTexture : public engine::Component {
 public:
  static constexpr int kMaxSide = 4096;

  int width = 256, height = 256;
  engine::Ref<engine::Renderer> planeToRender;
  bool inited = false;
  std::shared_ptr<engine::RenderTexture> texture;

  void Start() override { Init(); }
  void Init();
};

class EnvironmentSettings : public engine::Component {
 public:
  std::shared_ptr<engine::Texture> glassHdri, bodyHdri;

  void Start() override { Refresh(); }
  void Refresh();
  // The global shader textures of the run ("_glassHDRI", "_bodyHDRI").
  static std::shared_ptr<engine::Texture> GetGlobalTexture(const std::string& name);
};

class CameraSmoothFollow : public engine::Component {
 public:
  engine::Ref<engine::Object> target;
  engine::Vector3 dir{0.0f};
  float distance = 1.0f, dump = 3.0f;
  engine::Vector3 targetPos{0.0f};

  void FixedUpdate() override;
};

}  // namespace race
