#pragma once
// CustomTextMesh: the 3D text of the menus. Every text it is given is shaped for Persian
// (Farsi_old) and written to its own text mesh and to the child "shadow", kept in step.
#include <string>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/renderer.h"
#include "engine/text_mesh.h"

namespace ui {

class CustomTextMesh : public engine::Component {
 public:
  std::string text;  // logical (unshaped)
  int order = 0;     // scene data; the shadow draws one below
  std::string fixedText;

  void SetText(const std::string& t);
  void UpdateText();
  const std::string& GetText() const { return text; }
  engine::TextMesh* GetTextMesh();
  engine::Renderer* GetRenderer();
  engine::TextMesh* GetShadowTextMesh();
  void SetColor(const engine::Color& c);
  engine::Color GetColor();
  void UpdateOrder();

  const engine::MethodTable& methods() const override;

 private:
  void Find();
  engine::Ref<engine::TextMesh> myTextmesh;
  engine::Ref<engine::TextMesh> shadowTextMesh;
  engine::Ref<engine::Renderer> myRenderer;
  engine::Ref<engine::Renderer> shadowRenderer;
  bool found_ = false;
};

}  // namespace ui
