#pragma once
// Scene content that follows the player's language without code in the pages: a UI text, a
// 3D text mesh, a UI image and a switch that shows one child per language. Each refreshes on
// the language event that the network facade passes on, deferred until it is active.
#include <memory>
#include <string>

#include "backend/l_string.h"
#include "backend/static_event.h"
#include "engine/text_mesh.h"
#include "engine/ui_text.h"

namespace ui {

// The right-to-left text component for UI texts: keeps the logical text and draws its
// Persian-shaped display form.
class RtlText : public engine::UIText {
 public:
  void SetText(const std::string& t) override;
  const std::string& displayText() const override { return display_; }

 private:
  std::string display_;
};

// Shared life cycle: subscribe at creation, refresh when active and due.
class LanguageComponent : public engine::Component {
 public:
  bool needForRefresh = false;
  virtual void Refresh() = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 protected:
  virtual void FindOwn() {}
  static int Language();

 private:
  backend::StaticEvent<>::Id subscription_ = 0;
};

class LUIText : public LanguageComponent {
 public:
  std::string Key;
  Velmo::Data::LString Text;

  void SetText(const std::string& t);
  void SetText(const Velmo::Data::LString& t);
  void SetTextColor(const engine::Color& c);
  void Refresh() override;
  engine::UIText* rtlTextComponent() const { return rtlText.get(); }

 protected:
  void FindOwn() override;

 private:
  engine::Ref<RtlText> rtlText;
  engine::Ref<engine::UIText> text;
};

class LUITextMesh : public LanguageComponent {
 public:
  Velmo::Data::LString Text;

  void SetText(const Velmo::Data::LString& t);
  void SetTextColor(const engine::Color& c);
  void Refresh() override;

 protected:
  void FindOwn() override;

 private:
  engine::Ref<engine::TextMesh> textMesh;
  engine::Ref<engine::TextMesh> shadowMesh;
};

class LUIImage : public LanguageComponent {
 public:
  std::shared_ptr<const engine::Sprite> Farsi, English, Arabic, Russian, Deutsch, French, Spanish;
  void Refresh() override;

 protected:
  void FindOwn() override;

 private:
  engine::Ref<engine::UIImage> image;
};

class LUIGameObejct : public LanguageComponent {
 public:
  engine::Ref<engine::Object> Farsi, English, Arabic, Russian, Deutsch, French, Spanish;
  void Refresh() override;
};

}  // namespace ui
