/*
 * Projects texture coordinates onto the meshes below this object, using the direction from each
 * vertex to uvPoint, and stores them in the channel chosen by type.
 */
#include "vehicle/auto_uv.h"

#include <vector>

#include "engine/mesh.h"

namespace vehicle {

namespace Mathf = engine::Mathf;
namespace Vec3 = engine::Vec3;

void AutoUv::OpenUv() {
  for (engine::MeshFilter* holder : gameObject().GetComponentsInChildren<engine::MeshFilter>(true))
    if (holder) OpenUVMesh(*holder);
  opened = true;
}

void AutoUv::OpenUVMesh(engine::MeshFilter& holder) {
  if (!uvPoint) return;
  engine::Mesh& mesh = holder.mesh();
  const engine::Vector3 p = uvPoint->position(), F = uvPoint->forward(), R = uvPoint->right();
  const engine::Transform& t = holder.transform();
  std::vector<engine::Vector2> uv;
  uv.reserve(mesh.vertices.size());
  for (const engine::Vector3& v : mesh.vertices) {
    // Each dot product is mapped from -1..1 to 0..1: at scale 1, a negated dot of 0.5 gives 0.75.
    const engine::Vector3 n = Vec3::Normalized(p - t.TransformPoint(v));
    uv.push_back({Mathf::InverseLerp(-1.0f, 1.0f, uvScale.x * -Vec3::Dot(R, n)),
                  Mathf::InverseLerp(-1.0f, 1.0f, -Vec3::Dot(F, n))});
  }
  mesh.SetUVs(static_cast<int>(type), uv);
}

}  // namespace vehicle
