#pragma once
// Run-time meshes held headless: vertices, triangles per sub-mesh, four texture-coordinate
// channels and colours; mesh holders, and renderers of what they hold.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/renderer.h"

namespace engine {

class Mesh {
 public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Color> colors;

  void Clear();
  void SetVertices(const std::vector<Vector3>& v) { vertices = v; }
  void SetColors(const std::vector<Color>& c) { colors = c; }
  // Indices must name existing vertices; a list with a bad index is refused (false).
  bool SetTriangles(const std::vector<int>& indices, int submesh = 0);
  const std::vector<int>& GetTriangles(int submesh = 0) const;
  // Appends to what the mesh holds, with the same checks; what grows each frame is not copied again.
  bool AppendTriangles(std::span<const int> indices, int submesh = 0);
  void AppendUVs(int channel, std::span<const Vector2> uvs);
  int subMeshCount() const { return static_cast<int>(triangles_.size()); }
  // Channel 0..3 (the first to fourth texture coordinates).
  void SetUVs(int channel, const std::vector<Vector2>& uvs);
  const std::vector<Vector2>& GetUVs(int channel) const;
  int vertexCount() const { return static_cast<int>(vertices.size()); }
  int uploads() const { return uploads_; }
  void MarkUploaded() { ++uploads_; }

 private:
  std::vector<std::vector<int>> triangles_{1};
  std::vector<Vector2> uvs_[4];
  int uploads_ = 0;
};

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> sharedMesh;
  // The holder's own mesh: a copy of the shared one made on first use.
  Mesh& mesh();

 private:
  bool ownsMesh_ = false;
};

// Draws the mesh of the holder on its object with the renderer's material.
class MeshRenderer : public Renderer {};

}  // namespace engine
