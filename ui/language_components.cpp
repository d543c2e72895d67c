/*
 * LanguageComponent carries the shared refresh logic: a language event marks the component as due
 * and refreshes it at once if it is active, otherwise the next OnEnable does so. The subclasses
 * implement Refresh, which clears the mark and writes the content for the current language to the
 * engine component beside them. Text for 3D meshes is shaped here, while UI texts receive logical
 * text and RtlText shapes its own.
 */
#include "ui/language_components.h"

#include "network/game_network.h"
#include "ui/farsi_old.h"

using Zandrel::GameNetwork;

namespace ui {

void RtlText::SetText(const std::string& t) {
  // The logical text is kept beside the shaped one, since display_ cannot serve as input for
  // another shaping.
  text_ = t;
  display_ = Farsi_old::ToFarsi_old(t);
}

void LanguageComponent::Awake() {
  FindOwn();
  engine::Ref<LanguageComponent> self(this);
  subscription_ = GameNetwork::onChangeLanguage().Subscribe([self] {
    LanguageComponent* c = self.get();
    if (!c) return;
    c->needForRefresh = true;
    if (c->gameObject().activeInHierarchy()) c->Refresh();
  });
  // Marked as due from the start, so that enabling the component fills it without waiting for a
  // language event.
  needForRefresh = true;
}

void LanguageComponent::OnEnable() {
  if (needForRefresh) Refresh();
}

int LanguageComponent::Language() { return GameNetwork::GetLanguage(); }

// The event does not belong to this object, so the handler must be taken off when the component
// goes.
void LanguageComponent::OnDestroy() { GameNetwork::onChangeLanguage().Unsubscribe(subscription_); }

// --- LUIText ------------------------------------------------------------------------------

void LUIText::FindOwn() {
  rtlText = GetComponent<RtlText>();
  text = GetComponent<engine::UIText>();
}

// Plain text without translations goes into these four language fields alike.
void LUIText::SetText(const std::string& t) {
  Velmo::Data::LString l;
  l.Farsi = l.English = l.Arabic = l.Russian = t;
  Text = std::move(l);
  Refresh();
}

void LUIText::SetText(const Velmo::Data::LString& t) {
  Text = t;
  Refresh();
}

void LUIText::SetTextColor(const engine::Color& c) {
  if (auto* r = rtlText.get()) r->color = c;
}

void LUIText::Refresh() {
  needForRefresh = false;
  // A Key with a translation wins over Text, even over one just passed to SetText; when none is
  // found, Text stays as it is.
  if (!Key.empty())
    if (auto found = GameNetwork::Translate(Key)) Text = *found;
  if (!rtlText) rtlText = GetComponent<RtlText>();
  const std::string value = Text.Value();
  if (auto* r = rtlText.get()) r->SetText(value);
  if (auto* t = text.get()) t->SetText(value);
}

// --- LUITextMesh --------------------------------------------------------------------------

void LUITextMesh::FindOwn() {
  textMesh = GetComponent<engine::TextMesh>();
  if (engine::Transform* s = transform().Find("Shadow")) shadowMesh = s->gameObject().GetComponent<engine::TextMesh>();
}

void LUITextMesh::SetText(const Velmo::Data::LString& t) {
  Text = t;
  Refresh();
}

void LUITextMesh::SetTextColor(const engine::Color& c) {
  if (auto* t = textMesh.get()) t->color = c;
}

void LUITextMesh::Refresh() {
  needForRefresh = false;
  if (!textMesh) textMesh = GetComponent<engine::TextMesh>();
  const std::string shown = Farsi_old::ToFarsi_old(Text.Value());
  if (auto* t = textMesh.get()) t->text = shown;
  // Cleared and looked up again each time, so a shadow child that was added or removed later is
  // respected.
  shadowMesh = nullptr;
  if (engine::Transform* s = transform().Find("Shadow")) shadowMesh = s->gameObject().GetComponent<engine::TextMesh>();
  if (auto* s = shadowMesh.get()) s->text = shown;
}

// --- LUIImage, LUIGameObejct --------------------------------------------------------------

void LUIImage::FindOwn() { image = GetComponent<engine::UIImage>(); }

void LUIImage::Refresh() {
  needForRefresh = false;
  if (!image) image = GetComponent<engine::UIImage>();
  // The order is the language number, so index 2 picks Arabic; it must match the numbers Language
  // returns and the list in LUIGameObejct. A number outside 0 to 6 leaves the image without a
  // sprite.
  const std::shared_ptr<const engine::Sprite>* byLanguage[] = {&Farsi,   &English, &Arabic, &Russian,
                                                               &Deutsch, &French,  &Spanish};
  const int lan = Language();
  if (auto* i = image.get()) i->sprite = lan >= 0 && lan < 7 ? *byLanguage[lan] : nullptr;
}

void LUIGameObejct::Refresh() {
  needForRefresh = false;
  engine::Ref<engine::Object>* byLanguage[] = {&Farsi, &English, &Arabic, &Russian, &Deutsch, &French, &Spanish};
  // Everything is switched off before one object is switched on, so an object shared by two
  // languages still ends up visible.
  for (auto* o : byLanguage)
    if (auto* obj = o->get()) obj->SetActive(false);
  const int lan = Language();
  if (lan >= 0 && lan < 7)
    if (auto* obj = byLanguage[lan]->get()) obj->SetActive(true);
}

}  // namespace ui
