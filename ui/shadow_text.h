#pragma once
// Text meshes with shadow copies, written unchanged (callers shape Persian text first), and
// colour animation with the shadows following in alpha.
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/text_mesh.h"

namespace ui {

class ShadowText : public engine::Component {
 public:
  engine::Ref<engine::TextMesh> shadow;  // scene data
  std::string str = "nggvdfvsdx";        // no caller writes it, so the first write applies

  void SetText(const std::string& t);
  void set_text(const std::string& t) { SetText(t); }
  const std::string& text() const { return str; }
  engine::TextMesh* GetTextMesh();
  const engine::MethodTable& methods() const override;

 private:
  engine::Ref<engine::TextMesh> me;
  bool inited = false;
};

class ShadowTextMulti : public engine::Component {
 public:
  engine::Color color = engine::Color::white();  // driven by animations
  std::vector<engine::Ref<engine::TextMesh>> shadows;
  std::string str;
  float shadowAlpha = 1.0f;

  void Init();
  void SetText(const std::string& t);
  void LateUpdate() override;

 private:
  engine::Ref<engine::TextMesh> me;
  bool inited = false;
};

class TextMeshShadow : public engine::Component {
 public:
  engine::Ref<engine::TextMesh> textmesh, shadow;
  std::string text() const;
  void set_text(const std::string& t);
};

class TextColorAnim : public engine::Component {
 public:
  engine::Color color = engine::Color::white();
  float shadowAlpha = 1.0f;
  engine::TextMesh* shadowMesh() const { return shadow.get(); }

  void Start() override;
  void LateUpdate() override;

 private:
  void Apply();
  engine::Ref<engine::TextMesh> tm, shadow;
};

}  // namespace ui
