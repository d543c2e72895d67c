#pragma once
// Null-safe helpers for the scene fields of the social pages: an unset field (a scene without
// that widget) is skipped rather than dereferenced.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/renderer.h"
#include "engine/text_mesh.h"
#include "ui/custom_text_mesh.h"
#include "ui/shadow_text.h"
#include "ui/toast_manager.h"
#include "ui/ui_services.h"

namespace garage {
class CarLogoNameViewer;
}

namespace social_ui::detail {

inline void SetActive(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::Object* obj = o.get()) obj->SetActive(on);
}
inline bool IsActive(const engine::Ref<engine::Object>& o) {
  const engine::Object* obj = o.get();
  return obj && obj->activeSelf();
}
inline void SetText(const engine::Ref<ui::CustomTextMesh>& t, const std::string& text) {
  if (ui::CustomTextMesh* mesh = t.get()) mesh->SetText(text);
}
inline void SetText(const engine::Ref<ui::ShadowText>& t, const std::string& text) {
  if (ui::ShadowText* s = t.get()) s->SetText(text);
}
inline void SetText(const engine::Ref<engine::TextMesh>& t, const std::string& text) {
  if (engine::TextMesh* mesh = t.get()) mesh->text = text;
}
inline std::string TextOf(const engine::Ref<ui::CustomTextMesh>& t) { return t ? t->GetText() : std::string(); }
inline void Toast(const std::string& text) { ui::ToastManager::Show(text); }
inline void Design(const std::string& id) { ui::UiServices::DesignEvent(id); }

// A car record's 200 px picture as the renderer's main texture and the record on its badge;
// a record without a code name leaves both unchanged.
void ShowCar(engine::Renderer* picture, garage::CarLogoNameViewer* logo, const nlohmann::json& car);

// The picture of a gift's car (a code name when shorter than 20 characters, else a car record
// in JSON) on the renderer of the root's child "image".
void ShowGiftCar(engine::Object* root, const std::string& car, int size);

// A copy of the won-car pop-up at the page's position showing the car (a code name or, from 15
// characters, a car record in JSON); nothing without a template.
void ShowUnlockCar(const engine::ObjectTemplate& popup, const engine::Object& page, const std::string& car);

// The text without blanks at either end.
std::string Trim(const std::string& text);
// True when the text is empty or holds only blanks.
bool Blank(const std::string& text);

}  // namespace social_ui::detail
