/*
 * Keeps the logical text apart from its shaped form and writes the shaped form to both meshes. The
 * accessors call Find first, so the component works without any set-up call.
 */
#include "ui/custom_text_mesh.h"

#include "ui/farsi_old.h"

namespace ui {

void CustomTextMesh::Find() {
  // The lookup is repeated while the object's own text mesh is missing or gone, so a mesh added
  // later is picked up.
  if (found_ && myTextmesh) return;
  found_ = true;
  myTextmesh = GetComponent<engine::TextMesh>();
  myRenderer = GetComponent<engine::Renderer>();
  if (engine::Transform* s = transform().Find("shadow")) {
    shadowTextMesh = s->gameObject().GetComponent<engine::TextMesh>();
    shadowRenderer = s->gameObject().GetComponent<engine::Renderer>();
  }
}

void CustomTextMesh::SetText(const std::string& t) {
  text = t;
  UpdateText();
}

void CustomTextMesh::UpdateText() {
  Find();
  // Shaping starts from the logical text each time, so repeated calls do not shape already shaped
  // text.
  fixedText = Farsi_old::ToFarsi_old(text);
  if (auto* tm = myTextmesh.get()) tm->text = fixedText;
  if (auto* sh = shadowTextMesh.get()) sh->text = fixedText;
}

engine::TextMesh* CustomTextMesh::GetTextMesh() {
  Find();
  return myTextmesh.get();
}

engine::TextMesh* CustomTextMesh::GetShadowTextMesh() {
  Find();
  return shadowTextMesh.get();
}

engine::Renderer* CustomTextMesh::GetRenderer() {
  Find();
  return myRenderer.get();
}

// Colours the main text only; the shadow keeps its own colour.
void CustomTextMesh::SetColor(const engine::Color& c) {
  if (auto* tm = GetTextMesh()) tm->color = c;
}

engine::Color CustomTextMesh::GetColor() {
  auto* tm = GetTextMesh();
  return tm ? tm->color : engine::Color::white();
}

// Changing order has no effect until this runs. Order 5 puts the text at 5 and its shadow at 4,
// behind it.
void CustomTextMesh::UpdateOrder() {
  Find();
  if (auto* r = myRenderer.get()) r->sortingOrder = order;
  if (auto* r = shadowRenderer.get()) r->sortingOrder = order - 1;
}

const engine::MethodTable& CustomTextMesh::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("SetText", &CustomTextMesh::SetText)
                                               .Add("UpdateText", &CustomTextMesh::UpdateText);
  return table;
}

}  // namespace ui
