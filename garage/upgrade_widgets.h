#pragma once
// The upgrade page's widgets: the button of one upgrade level (prices, delivery time, six
// states with animated changes, the running delivery's countdown with its gem skip and video
// cut), the row of lights showing a group's installed level, and the stat bar that eases toward
// the installed value and shows a previewed level as a gain or a loss.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "garage/cost.h"

namespace Zandrel {
class OnlineTimer;
}
namespace ui {
class BTN;
class CustomTextMesh;
class ShadowText;
}  // namespace ui

namespace garage {

// Prices on the buttons: grouped thousands, at least three digits.
std::string FormatPrice(int64_t value);
// The video-cut button's look: its texture, its "video" child sprite and its text.
void SetVideoButtonLook(ui::BTN& button, const engine::Color& look, const engine::Color& textColour);

class UpgradeBTN : public engine::Component {
 public:
  enum class UpgradeBtnState { none = 0, normal = 1, disabled = 2, locked = 3, timeRemain = 4, waitForInstall = 5 };

  // Template data.
  engine::Ref<engine::Object> rootView;
  engine::Ref<engine::Object> normalView, disableView, lockView, timeRemainView, waitForInstallView;
  engine::Ref<ui::BTN> goldBTN, coinBTN, btnVideoReduceTime, goldRemoveTime;
  engine::Ref<engine::TextMesh> textMesh;
  engine::Ref<ui::CustomTextMesh> timeText, timeReduceTxt;
  engine::Ref<ui::ShadowText> timeRemainText;
  engine::Ref<engine::Object> instanceUpdate;
  engine::Ref<engine::SpriteRenderer> texture, upgradeNumber;

  UpgradeBtnState lastState = UpgradeBtnState::none;
  engine::Ref<engine::Object> obj;
  std::string func, param, upgradingItem;
  UpgradeItem item;
  std::shared_ptr<Zandrel::OnlineTimer> timer;
  bool focused = false;

  void Awake() override;
  void Update() override;

  void SetObj(engine::Object* o) { obj = o; }
  void SetFunc(const std::string& word);
  void SetParam(const std::string& text);
  void SetIndexTexture(std::shared_ptr<const engine::Sprite> s);
  void SetTexture(std::shared_ptr<const engine::Sprite> s);
  void SetText(const std::string& text);
  void SetItem(const UpgradeItem& level);
  void SetTimer(const std::string& timerName);
  void SetState(UpgradeBtnState state);
  // The state the last transition heads for (lastState once it has ended).
  UpgradeBtnState targetState() const { return target_; }

  void BuyWithCoin();
  void BuyWithGold();
  void BuyTimeWithGold();
  void BuyTimeWithVideo();
  void Install();
  void DoScript();
  void SetFocused();
  void SetUnFocused() { focused = false; }
  void OnAdReady();
  // The video button's text for this much left of a delivery whose cut is `cutSeconds`.
  static std::string VideoText(int64_t remainSeconds, int64_t cutSeconds);

  const engine::MethodTable& methods() const override;

 private:
  void Call(const std::string& action);
  engine::Routine Transition(UpgradeBtnState target, UpgradeBtnState previous);
  void PrepareVideoButton();
  engine::RoutineHandle transition_;
  UpgradeBtnState target_ = UpgradeBtnState::none;
};

class UpgradeIndicator : public engine::Component {
 public:
  std::shared_ptr<const engine::Sprite> blue, orange;
  std::vector<engine::Ref<engine::SpriteRenderer>> lights;
  int val = 0;
  bool isUpdateAvaliable = false;
  float time = 0.0f;

  void Set(int v);
  void SetUpdateAvailable(bool b) { isUpdateAvaliable = b; }
  void Update() override;
};

class CarStatusProgressBar : public engine::Component {
 public:
  engine::Ref<engine::Object> progressView, progresEndView, greenProgressView, greenProgresEndView, redProgressView,
      redProgresEndView;
  float progressTarget = 0, secondProgressTarget = 0, min = 0, max = 1, width = 1;
  float progressLerp = 0, secondProgressLerp = 0;
  engine::Ref<engine::TextMesh> delta;
  engine::Color posDeltaColor{0, 1, 0, 1}, negDeltaColor{1, 0, 0, 1};
  std::string deltaText;  // what `delta` shows

  void Start() override;
  void Update() override;
  void Set(float v);
  void SetSecond(float v);
  void SetWhite(float v) { Bar(progressView, progresEndView, v); }
  void SetGreen(float v) { Bar(greenProgressView, greenProgresEndView, v); }
  void SetRed(float v) { Bar(redProgressView, redProgresEndView, v); }
  void UpdateProgress(float v);
  void UpdateSecondProgress(float v);

 private:
  void Bar(const engine::Ref<engine::Object>& bar, const engine::Ref<engine::Object>& end, float v);
};

}  // namespace garage
