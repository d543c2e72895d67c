/*
 * Writes one text to a main mesh and its shadows, and keeps shadow opacity tied to the main
 * colour. The text setters that cache str skip a repeated text; the colour components rewrite the
 * meshes in every LateUpdate.
 */
#include "ui/shadow_text.h"

namespace ui {

namespace {
// The shadow keeps its own red, green and blue. Its alpha is scaled by the text's, so a shadow at
// 0.5 under text at 0.4 is drawn at 0.2.
void ApplyColor(engine::TextMesh* me, engine::TextMesh* shadow, const engine::Color& color, float shadowAlpha) {
  if (me) me->color = color;
  if (shadow) shadow->color = shadow->color.WithAlpha(shadowAlpha * color.a);
}
}  // namespace

engine::TextMesh* ShadowText::GetTextMesh() {
  // Looks the mesh up again if the reference has become empty, even after the first lookup.
  if (!inited || !me) {
    inited = true;
    me = GetComponent<engine::TextMesh>();
  }
  return me.get();
}

void ShadowText::SetText(const std::string& t) {
  GetTextMesh();
  if (t == str) return;
  str = t;
  if (auto* m = me.get()) m->text = t;
  if (auto* s = shadow.get()) s->text = t;
}

const engine::MethodTable& ShadowText::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("SetText", &ShadowText::SetText);
  return table;
}

void ShadowTextMulti::Init() {
  inited = true;
  me = GetComponent<engine::TextMesh>();
  if (!shadows.empty())
    if (auto* first = shadows.front().get()) shadowAlpha = first->color.a;
}

void ShadowTextMulti::SetText(const std::string& t) {
  if (!inited) Init();
  if (t == str) return;
  str = t;
  if (auto* m = me.get()) m->text = t;
  for (auto& s : shadows)
    if (auto* sh = s.get()) sh->text = t;
}

void ShadowTextMulti::LateUpdate() {
  if (!inited) Init();
  if (auto* m = me.get()) m->color = color;
  for (auto& s : shadows)
    if (auto* sh = s.get()) sh->color = sh->color.WithAlpha(shadowAlpha * color.a);
}

std::string TextMeshShadow::text() const {
  auto* t = textmesh.get();
  return t ? t->text : std::string();
}

void TextMeshShadow::set_text(const std::string& t) {
  if (auto* m = textmesh.get()) m->text = t;
  if (auto* s = shadow.get()) s->text = t;
}

void TextColorAnim::Start() {
  tm = GetComponent<engine::TextMesh>();
  engine::Transform* s = transform().Find("shadow");
  if (!s) s = transform().Find("Shadow");
  if (s) shadow = s->gameObject().GetComponent<engine::TextMesh>();
  // The original alpha must be read before Apply, which overwrites it on the mesh.
  if (auto* sh = shadow.get()) shadowAlpha = sh->color.a;
  Apply();
}

void TextColorAnim::Apply() { ApplyColor(tm.get(), shadow.get(), color, shadowAlpha); }

void TextColorAnim::LateUpdate() {
  if (!tm) tm = GetComponent<engine::TextMesh>();
  Apply();
}

}  // namespace ui
