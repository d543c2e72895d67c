#pragma once
// The bar at the top of the menu screens and result pages: gems, coins, level, XP bar, nickname
// and avatar. It listens to the facade's change events and counts coins, gems and XP to their new
// values over one second; its profile strip is shown or hidden through SetProfileView.
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Animation;
class TextMesh;
}  // namespace engine

namespace ui {
class CustomTextMesh;
class Page;
class ProgressBar;
class ShadowText;
}  // namespace ui

namespace frontend {

class HeaderMenu : public engine::Component {
 public:
  static constexpr const char* kShowClip = "HeaderProfileShow";
  static constexpr const char* kHideClip = "HeaderProfileHide";

  // Scene data (the optional ones may be none).
  engine::Ref<engine::TextMesh> goldText, coinText;
  engine::Ref<ui::CustomTextMesh> nameText, xpTxt;
  engine::Ref<engine::Object> profileImageViewer;  // the player's avatar (optional)
  engine::Ref<ui::ShadowText> levelText;
  engine::Ref<ui::ProgressBar> levelBar;
  engine::Ref<ui::Page> storeMenu;
  engine::Ref<engine::Object> profileView, darkProfileBg;

  engine::Ref<engine::Animation> anim;
  float lerpedXp = 0.0f;
  double coinLerp = 0.0, lerpGem = 0.0;
  bool activeMode = false;

  static HeaderMenu* instance();
  // "#,##0": thousands separated by commas, no decimals.
  static std::string Grouped(int64_t value);

  static void SetProfileView(bool show, bool darkBg, bool animate);
  void ShowHeader();
  void ShowStore();
  void RefreshHeader();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 private:
  void ChangeProfileView(bool show, bool darkBg, bool animate);
  engine::Routine CountCoins(bool gems);
  engine::Routine CountXp();
  engine::Routine HideStripLater(bool darkBg);
  void SetXpText(int value, int max);
  uint64_t subscriptions_[5] = {};
  bool subscribed_ = false;
};

}  // namespace frontend
