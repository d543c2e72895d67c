#pragma once
// What a renderer would draw, recorded headless: sorting, material parameters, world bounds.
#include <map>
#include <memory>
#include <string>

#include "engine/bounds.h"
#include "engine/color.h"
#include "engine/object.h"

namespace engine {

class Texture {
 public:
  Texture() = default;
  Texture(std::string n, int w, int h) : name(std::move(n)), width(w), height(h) {}
  virtual ~Texture() = default;
  std::string name;
  int width = 0;
  int height = 0;
};

// A texture a camera renders into.
class RenderTexture : public Texture {
 public:
  RenderTexture(int w, int h, int depthBits) : Texture("RenderTexture", w, h), depth(depthBits) {}
  int depth = 0;
  int antiAliasing = 1;
  bool released() const { return released_; }
  void Release() { released_ = true; }

 private:
  bool released_ = false;
};

// Named shader parameters.
class Material {
 public:
  std::string name;
  void SetTexture(const std::string& property, std::shared_ptr<Texture> texture) {
    textures_[property] = std::move(texture);
  }
  std::shared_ptr<Texture> GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
  }
  void SetFloat(const std::string& property, float v) { floats_[property] = v; }
  float GetFloat(const std::string& property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
  }
  void SetColor(const std::string& property, const Color& c) { colors_[property] = c; }
  Color GetColor(const std::string& property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::white() : it->second;
  }
  bool HasProperty(const std::string& property) const {
    return textures_.count(property) || floats_.count(property) || colors_.count(property);
  }

 private:
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
};

// Base of everything drawn. Drawn while enabled and its object is active.
class Renderer : public Component {
 public:
  int sortingOrder = 0;
  std::string sortingLayerName = "Default";
  Material material;

  bool isVisible() const { return isActiveAndEnabled(); }
  // World-space box of what is drawn; a point at the object's position by default.
  virtual Bounds bounds() const { return Bounds(transform().position(), Vector3(0.0f)); }
};

// World box of a local rectangle (centre and size in the object's space), through its transform.
Bounds WorldBoundsOfLocalRect(const Transform& t, const Vector3& localCenter, const Vector2& localSize);

}  // namespace engine
