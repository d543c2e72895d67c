#pragma once
// A line through world points, recorded headless: its points, widths and shadow settings.
#include <vector>

#include "engine/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  float startWidth = 1.0f, endWidth = 1.0f;
  bool castShadows = true, receiveShadows = true;
  bool isStatic = false;
  bool useWorldSpace = true;

  void SetPositions(std::vector<Vector3> points) { positions_ = std::move(points); }
  const std::vector<Vector3>& positions() const { return positions_; }
  int positionCount() const { return static_cast<int>(positions_.size()); }

 private:
  std::vector<Vector3> positions_;
};

}  // namespace engine
