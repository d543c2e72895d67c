#pragma once
// The social pages against the real local backend: the game client logged in with the social
// services and menu services installed, other players as raw protocol clients, and small scene
// builders that give each page the widgets its tests read. Toasts shown are recorded.
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/text_mesh.h"
#include "social/social_fixture.h"
#include "social_ui/social_menu_services.h"
#include "ui/budget_count.h"
#include "ui/custom_text_mesh.h"
#include "ui/edit_text.h"
#include "ui/scroll_list.h"
#include "ui/shadow_text.h"
#include "ui/toast_manager.h"

namespace social_ui_test {

using social_test::json;
using social_test::PumpUntil;
using social_test::RawClient;

// Copies a toast's text into the test's log in its first frame.
class ToastSpy : public engine::Component {
 public:
  std::vector<std::string>* log = nullptr;
  bool done = false;
  void LateUpdate() override {
    if (done || !log) return;
    done = true;
    if (auto* t = GetComponent<ui::Toast>(); t && t->text) log->push_back(t->text->GetText());
  }
};

class SocialUiTest : public social_test::SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    if (HasFatalFailure()) return;
    Install();
  }
  void Install() {
    social_ui::InstallSocialMenuServices();
    auto* manager = engine::Object::Create("Toasts")->AddComponent<ui::ToastManager>();
    manager->toastTemplate = engine::ObjectTemplate([this] {
      engine::Object* o = engine::Object::Create("Toast");
      auto* toast = o->AddComponent<ui::Toast>();
      toast->text = Text(o);
      o->AddComponent<ToastSpy>()->log = &toasts;
      return o;
    });
  }
  // Runs a few frames and tells whether the toast was shown since the log was last cleared.
  bool Toasted(const std::string& text) {
    Frames(2);
    for (const auto& t : toasts)
      if (t == text) return true;
    return false;
  }

 public:
  // --- scene builders ---
  static ui::CustomTextMesh* Text(engine::Object* parent = nullptr) {
    engine::Object* o = engine::Object::Create("Text");
    if (parent) o->transform().SetParent(&parent->transform());
    o->AddComponent<engine::TextMesh>();
    return o->AddComponent<ui::CustomTextMesh>();
  }
  static ui::ShadowText* Shadow() {
    engine::Object* o = engine::Object::Create("Shadow");
    o->AddComponent<engine::TextMesh>();
    return o->AddComponent<ui::ShadowText>();
  }
  static engine::Object* Obj(const char* name = "View") { return engine::Object::Create(name); }
  static ui::ListVertical* List() {
    engine::Object* o = engine::Object::Create("List");
    auto* list = o->AddComponent<ui::ListVertical>();
    list->rootView = engine::Object::Create("ListRoot");
    list->rootView->transform().SetParent(&o->transform());
    list->width = 10.0f;
    return list;
  }
  static ui::EditText* Edit() {
    engine::Object* o = engine::Object::Create("Edit");
    Text(o);
    return o->AddComponent<ui::EditText>();
  }
  static ui::SimpleBudget* Badge() {
    auto* b = engine::Object::Create("Badge")->AddComponent<ui::SimpleBudget>();
    b->txt = Shadow();
    return b;
  }

 protected:
  std::vector<std::string> toasts;
};

}  // namespace social_ui_test
