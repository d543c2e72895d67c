#pragma once
// Lays a ribbon mesh on the road while the car drifts, with smoke, and shows an extra effect at
// the highest nitro level. Each drift fills one mark, which dies a few seconds after the drift.
#include <memory>
#include <vector>

#include "engine/color.h"
#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/particles.h"

namespace vehicle {

class SkidMark : public engine::Component {
 public:
  float dieTime = 3.0f;
  float time = 0.0f;
  bool isDead = false;

  void StartToDie();
  void LateUpdate() override;
};

class SkidmarkMaker : public engine::Component {
 public:
  std::vector<engine::ParticleSystem*> particles;
  std::vector<engine::ParticleSystem*> nitro2Particles;
  engine::Material material;
  float distance = 0.1f;
  float width = 0.1f;
  float uvScale = 1.0f;
  engine::Vector3 lastPos{0.0f};
  bool drawing = false;
  int counter = 0;  // points in the current mark; its vertices, texture coordinates, colours and
                    // triangles are held by the mark's mesh itself
  float uvProgress = 0.0f;
  engine::Vector3 lastFixPos{0.0f};
  engine::Vector3 lastDir{0.0f};
  engine::Ref<engine::Object> markObject;
  engine::MeshRenderer* meshRenderer = nullptr;
  engine::MeshFilter* meshFilter = nullptr;
  engine::Mesh* _mesh = nullptr;  // the current mark's mesh
  SkidMark* mark = nullptr;
  bool nitro2Emmit = false;

  void SetDrawing(bool en);
  void MakeSmoke(int emmit);
  void SetNitroParticles2Emmit(bool enable);
  void GenerateNewSkidMark();
  engine::Vector3 WorldToLocaPos(const engine::Vector3& world) const;

  void Start() override { GenerateNewSkidMark(); }
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Matrix4 toMark_{1.0f};  // world to the current mark's space; marks stay where they are made
};

}  // namespace vehicle
