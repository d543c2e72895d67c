/*
 * Stores mesh data in plain vectors behind range checks, and gives a mesh holder its own copy to
 * edit on demand. Triangle indices are checked against the vertices held at that moment, so
 * vertices have to be set first. Getters answer a bad sub-mesh or channel with a shared empty
 * list.
 */
#include "engine/mesh.h"

namespace engine {

void Mesh::Clear() {
  vertices.clear();
  colors.clear();
  // Leaves one empty sub-mesh, as in a new mesh.
  triangles_.assign(1, {});
  for (auto& u : uvs_) u.clear();
}

bool Mesh::SetTriangles(const std::vector<int>& indices, int submesh) {
  if (submesh < 0 || submesh > 255) return false;
  const int n = vertexCount();
  for (int i : indices)
    if (i < 0 || i >= n) return false;
  // Reached once the whole list has passed, so a refused list changes nothing. Sub-meshes skipped
  // over become empty ones: setting 3 on a new mesh makes four.
  if (static_cast<size_t>(submesh) >= triangles_.size()) triangles_.resize(static_cast<size_t>(submesh) + 1);
  triangles_[static_cast<size_t>(submesh)] = indices;
  return true;
}

bool Mesh::AppendTriangles(std::span<const int> indices, int submesh) {
  if (submesh < 0 || submesh > 255) return false;
  const int n = vertexCount();
  for (int i : indices)
    if (i < 0 || i >= n) return false;
  if (static_cast<size_t>(submesh) >= triangles_.size()) triangles_.resize(static_cast<size_t>(submesh) + 1);
  auto& t = triangles_[static_cast<size_t>(submesh)];
  t.insert(t.end(), indices.begin(), indices.end());
  return true;
}

void Mesh::AppendUVs(int channel, std::span<const Vector2> uvs) {
  if (channel >= 0 && channel < 4) uvs_[channel].insert(uvs_[channel].end(), uvs.begin(), uvs.end());
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
  static const std::vector<int> none;
  if (submesh < 0 || static_cast<size_t>(submesh) >= triangles_.size()) return none;
  return triangles_[static_cast<size_t>(submesh)];
}

void Mesh::SetUVs(int channel, const std::vector<Vector2>& uvs) {
  if (channel >= 0 && channel < 4) uvs_[channel] = uvs;
}

const std::vector<Vector2>& Mesh::GetUVs(int channel) const {
  static const std::vector<Vector2> none;
  return channel >= 0 && channel < 4 ? uvs_[channel] : none;
}

Mesh& MeshFilter::mesh() {
  if (!sharedMesh) {
    sharedMesh = std::make_shared<Mesh>();
    ownsMesh_ = true;
  } else if (!ownsMesh_) {
    // Copies, so edits through this holder do not reach others that share the mesh.
    sharedMesh = std::make_shared<Mesh>(*sharedMesh);
    ownsMesh_ = true;
  }
  return *sharedMesh;
}

}  // namespace engine
