#pragma once
// Writes a projected texture-coordinate channel into every mesh of a car body, from a reference
// point and its axes, for the body materials that read that channel.
#include <cstdint>

#include "engine/object.h"

namespace engine {
class MeshFilter;
}  // namespace engine

namespace vehicle {

class AutoUv : public engine::Component {
 public:
  enum class Type : int32_t { UV1 = 0, UV2 = 1, UV3 = 2, UV4 = 3 };

  Type type = Type::UV1;
  bool realTime = false;  // editing tools only
  engine::Transform* uvPoint = nullptr;
  engine::Vector2 uvScale{1.0f, 1.0f};
  bool opened = false;

  void OpenUv();
  void OpenUVMesh(engine::MeshFilter& holder);

  void Start() override {
    if (!opened) OpenUv();
  }
};

}  // namespace vehicle
