#pragma once
// Scenery meshes: strips built along a track curve (road edges, kerbs, walls), power-line wires
// hung between poles, meshes draped onto the ground, and waving flags.
#include <memory>
#include <vector>

#include "engine/curve.h"
#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "vehicle/area_behaviour.h"

namespace engine {
class LineRenderer;
}  // namespace engine

namespace race {

enum class MeshOriantation { Hoizontal = 0, Vecrtical = 1 };

// A strip along the object's PathCurve: rows along the curve, columns across it.
class MeshMaker : public engine::Component {
 public:
  static constexpr int kMaxSegments = 4096;

  engine::AnimationCurve heightCurve{{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}};
  bool autoUpdate = false;
  int width_segment = 2;
  int length_segment = 10;
  float width = 1.0f;
  bool fixByPhysics = false;
  float upRay = 5.0f, downRay = 300.0f;
  bool gnerateCollider = false;
  float offsetExtrude = 0.0f, offsetHeight = 0.0f;
  float waveScale = 0.0f, wavePower = 0.0f;
  engine::Vector2 uvScale{1.0f, 1.0f}, uvOffset{0.0f, 0.0f};
  int physicsLayer = 0;
  bool flip = false;
  MeshOriantation oriantation = MeshOriantation::Hoizontal;

  // Builds the strip into the object's mesh filter; false when it has no curve to follow or the
  // segment counts are out of bounds.
  bool Make();
  engine::Vector3 WorldToLocaPos(const engine::Vector3& world) const;
};

// Four wires hung between the poles under this object, through each pole's "w1".."w4".
class WireMaker : public engine::Component {
 public:
  static constexpr int kMaxPoints = 20000;

  engine::Material material;
  engine::AnimationCurve wireCurve;  // the sag by the span position 0..1
  float width = 0.1f;
  float tolerance = 0.0f;
  int rndSeed = 0;

  void Make();
  void MakeWire(engine::LineRenderer& line, const std::vector<engine::Vector3>& points);

 private:
  engine::RandomGenerator random_;
};

// Drapes the object's mesh onto the ground below it.
class MeshSticker : public engine::Component {
 public:
  std::shared_ptr<engine::Mesh> refrence;
  float roofFix = 0.0f;
  float heightOffset = 0.0f;

  void Refresh();
};

// A flag mesh waved by three sine waves along its starting x, more often the nearer the camera.
class ZandrelCloth : public vehicle::AreaBehaviour {
 public:
  std::vector<engine::Vector3> bufferVertex;
  std::vector<engine::Color> bufferColor;
  engine::Ref<engine::MeshFilter> meshFilter;
  engine::Vector3 speed{1.0f}, seed{0.0f}, power{1.0f}, scale{1.0f}, offset{0.0f};
  int c = 0;
  int simulations = 0;

  void CustomStart() override;
  void CustomUpdate(float progress) override;
  void ChangeAppearance(bool) override {}
  void Simulation();
};

}  // namespace race
