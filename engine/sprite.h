#pragma once
// Sprites by resource path and the renderer that draws one. A sprite's size is its pixel
// size over its pixels per unit; it is drawn centred on its object.
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/renderer.h"

namespace engine {

struct Sprite {
  std::string name;
  int width = 100;  // pixels
  int height = 100;
  float pixelsPerUnit = 100.0f;
  Vector2 size() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
};

class SpriteRenderer : public Renderer {
 public:
  enum class DrawMode { Simple, Sliced, Tiled };

  std::shared_ptr<const Sprite> sprite;
  Color color = Color::white();
  DrawMode drawMode = DrawMode::Simple;
  Vector2 size{1.0f, 1.0f};  // drawn size in Sliced and Tiled modes
  bool flipX = false;
  bool flipY = false;

  Bounds bounds() const override;
};

// Sprites live under resource paths. A folder's sprites come from code (Register) and from the
// content file "<folder>.json": {"sprites": [{"name", "width", "height", "pixelsPerUnit"}]}.
class Sprites {
 public:
  static void Register(const std::string& folder, Sprite sprite);
  // Every sprite of the folder: registered ones first, then those of its content file.
  static std::vector<std::shared_ptr<const Sprite>> LoadAll(const std::string& folder);
  // "<folder>/<name>"; none when there is no such sprite.
  static std::shared_ptr<const Sprite> Load(const std::string& path);
};

}  // namespace engine
