#pragma once
// Count badges on menu buttons: BudgetCount with a text and a popping, glowing view;
// SimpleBudget with a number ("99+" from 100 on).
#include <string>

#include "engine/object.h"

namespace engine {
class Animation;
}  // namespace engine

namespace ui {

class CustomTextMesh;
class ShadowText;

class BudgetCount : public engine::Component {
 public:
  engine::Ref<CustomTextMesh> txt;
  bool visible = false;
  engine::Ref<engine::Object> root;
  engine::Ref<engine::Object> lightGlow;
  float flareInterval = 2.0f;
  float time = 0.0f;
  engine::Vector3 buffer{0.0f};

  void Set(const std::string& text);

  void OnEnable() override;
  void Update() override;
};

class SimpleBudget : public engine::Component {
 public:
  engine::Ref<ShadowText> txt;
  void SetCount(int count);
};

}  // namespace ui
