/*
 * Runs three widgets of the upgrade page: the level button, the row of indicator lights and the
 * stat bar. A button takes its prices from SetItem and its delivery from SetTimer, and SetState
 * starts a routine that swaps its views and updates lastState at the end. Clicks are checked
 * against lastState and sent to obj as a message named func plus an action, so SetFunc and
 * SetParam have to come first. The button's Update watches the timer and moves on when the
 * delivery is due. Lights and bars redraw every frame from stored values.
 */
#include "garage/upgrade_widgets.h"

#include <algorithm>
#include <cmath>

#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/time.h"
#include "garage/design_manager.h"
#include "network/game_network.h"
#include "network/online_timer.h"
#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/farsi_old.h"
#include "ui/shadow_text.h"
#include "ui/video_ad.h"

namespace garage {

using State = UpgradeBTN::UpgradeBtnState;

namespace {

const engine::Color kRed{1, 0, 0, 1};
const engine::Color kGrey{0.5f, 0.5f, 0.5f, 0.5f};
const engine::Color kYellow{1, 0.92f, 0.016f, 1};

void Active(const engine::Ref<engine::Object>& o, bool on) {
  if (o) o->SetActive(on);
}
void Active(const engine::Ref<ui::BTN>& b, bool on) {
  if (b) b->gameObject().SetActive(on);
}
void Active(const engine::Ref<ui::CustomTextMesh>& t, bool on) {
  if (t) t->gameObject().SetActive(on);
}

// Plays the clip on the view's animation; the seconds to wait for it (0 without one).
float PlayOn(const engine::Ref<engine::Object>& view, const std::string& clip, float seconds) {
  if (!view) return 0.0f;
  if (auto* anim = view->GetComponent<engine::Animation>()) anim->Play(clip);
  return seconds;
}

void NumberAlpha(const engine::Ref<engine::SpriteRenderer>& s, float alpha) {
  if (s) s->color = s->color.WithAlpha(alpha);
}

}  // namespace

// Pads to at least three digits, then puts a comma wherever a multiple of three digits remains: 50
// gives "050", and 1234567 gives "1,234,567". The sign is taken off first so that it does not
// count as a digit.
std::string FormatPrice(int64_t value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return negative ? "-" + out : out;
}

void SetVideoButtonLook(ui::BTN& button, const engine::Color& look, const engine::Color& textColour) {
  button.SetTextureColor(look);
  button.SetTextColor(textColour);
  if (engine::Transform* video = button.transform().Find("video"))
    if (auto* sprite = video->gameObject().GetComponent<engine::SpriteRenderer>()) sprite->color = look;
}

// --- level button ------------------------------------------------------------------------------

void UpgradeBTN::Awake() {
  // A renderer that is already set wins; the search by path is only the fallback.
  if (!upgradeNumber)
    if (engine::Transform* n = transform().Find("View/UpgradeNum"))
      upgradeNumber = n->gameObject().GetComponent<engine::SpriteRenderer>();
  // Scale zero keeps the button invisible until the routine started by SetParam scales it up.
  gameObject().transform().set_localScale(engine::Vector3(0.0f));
}

void UpgradeBTN::SetFunc(const std::string& word) {
  upgradingItem = word;
  func = "Set" + word;
}

// Besides storing the argument for later messages, this reveals the button. The delay is a tenth
// of a second per level, so level 3 appears after 0.3 s and the buttons pop up one after another.
// Text that is not a number leaves index at 0, which means no delay.
void UpgradeBTN::SetParam(const std::string& text) {
  param = text;
  int index = 0;
  try {
    index = std::stoi(text);
  } catch (...) {
  }
  engine::Ref<UpgradeBTN> self(this);
  const float wait = static_cast<float>(index) / 10.0f;
  // The button is passed as a parameter, not captured: the lambda object is gone once this
  // statement ends, while the coroutine keeps its own copies of parameters. The reference is
  // tested after the wait because the button may have been destroyed meanwhile.
  StartRoutine([](engine::Ref<UpgradeBTN> me, float seconds) -> engine::Routine {
    co_await engine::WaitSeconds(seconds);
    if (!me) co_return;
    me->gameObject().transform().set_localScale(engine::Vector3(1.0f));
    if (auto* anim = me->gameObject().GetComponent<engine::Animation>()) anim->Play();
  }(self, wait));
}

void UpgradeBTN::SetIndexTexture(std::shared_ptr<const engine::Sprite> s) {
  if (upgradeNumber) upgradeNumber->sprite = std::move(s);
}
void UpgradeBTN::SetTexture(std::shared_ptr<const engine::Sprite> s) {
  if (texture) texture->sprite = std::move(s);
}
void UpgradeBTN::SetText(const std::string& text) {
  if (textMesh) textMesh->text = text;
}

void UpgradeBTN::SetItem(const UpgradeItem& level) {
  item = level;
  const Cost& cost = item.cost;
  const auto colour = [](bool can) { return can ? engine::Color::white() : kRed; };
  switch (cost.type) {
    case Enums::CostType::coin: {
      const int price = cost.GetCoin();
      if (coinBTN) {
        if (price <= 0) {
          coinBTN->SetText(ui::Farsi_old::ToFarsi_old("رایگان"));
          // A free level shows its text alone, with the button texture fully transparent.
          coinBTN->SetTextureColor(engine::Color(1, 1, 1, 0));
        } else {
          coinBTN->SetText(FormatPrice(price));
        }
        coinBTN->SetTextColor(colour(item.CanBuyCoin()));
      }
      Active(goldBTN, false);
      break;
    }
    case Enums::CostType::gold:
      if (goldBTN) {
        goldBTN->SetText(FormatPrice(cost.gold));
        goldBTN->SetTextColor(colour(item.CanBuyGem()));
      }
      Active(coinBTN, false);
      break;
    case Enums::CostType::both:
      if (goldBTN) {
        goldBTN->SetText(FormatPrice(cost.gold));
        goldBTN->SetTextColor(colour(item.CanBuyGem()));
      }
      if (coinBTN) {
        coinBTN->SetText(FormatPrice(cost.GetCoin()));
        coinBTN->SetTextColor(colour(item.CanBuyCoin()));
      }
      break;
    case Enums::CostType::money:
      break;
  }
  // Without a delivery time there is nothing to wait for or skip, so both the duration and
  // instanceUpdate are hidden. Otherwise instanceUpdate appears only for levels sold in both
  // currencies.
  if (cost.deliverTime.TotalSecondes() == 0) {
    Active(timeText, false);
    Active(instanceUpdate, false);
  } else {
    if (timeText) timeText->SetText(Velmo::Core::Util_old::TimeToText(cost.deliverTime));
    Active(instanceUpdate, cost.type == Enums::CostType::both);
  }
}

void UpgradeBTN::SetTimer(const std::string& timerName) {
  // The stored timer is replaced even when none is found, which also stops the countdown in
  // Update; the state is then left as it was.
  timer = Zandrel::GameNetwork::GetTimer(timerName);
  if (!timer) return;
  SetState(timer->RemainTime().TotalSecondes() <= 0 ? State::waitForInstall : State::timeRemain);
}

void UpgradeBTN::SetState(UpgradeBtnState state) {
  if (state == State::none) return;
  // A transition may still be running, and lastState lags behind until it ends, so the state last
  // asked for counts as the previous one. If timeRemain was requested from normal and
  // waitForInstall follows during the 0.33 s hide, previous is timeRemain although lastState is
  // still normal.
  const State previous = target_ != State::none ? target_ : lastState;
  target_ = state;
  // Two transitions at once would switch each other's views on and off, so the older one is
  // stopped first.
  if (transition_) StopRoutine(transition_);
  transition_ = StartRoutine(Transition(state, previous));
}

engine::Routine UpgradeBTN::Transition(UpgradeBtnState target, UpgradeBtnState previous) {
  // Leaves one view active and hides the other four; views that are not set are skipped by Active.
  const auto only = [this](const engine::Ref<engine::Object>& on) {
    for (const auto* v : {&normalView, &disableView, &lockView, &timeRemainView, &waitForInstallView})
      Active(*v, *v == on);
  };
  switch (target) {
    case State::disabled: {
      // The wait stays 0 when the old view has no hide clip here or is not set, and the swap then
      // happens without a pause.
      float wait = 0;
      if (previous == State::normal) wait = PlayOn(normalView, "hideNormalView", 0.33f);
      if (previous == State::timeRemain) wait = PlayOn(timeRemainView, "hideRemainTime", 0.5f);
      if (previous == State::waitForInstall) wait = PlayOn(waitForInstallView, "hideWaitForInstall", 0.5f);
      if (wait > 0) co_await engine::WaitSeconds(wait);
      only(disableView);
      // The disabled view also marks a level as fitted. Coming from normal, timeRemain or
      // waitForInstall it plays showFittedView and switches on its "ps" children; from any other
      // state it simply appears.
      if (previous == State::normal || previous == State::timeRemain || previous == State::waitForInstall) {
        PlayOn(disableView, "showFittedView", 0);
        if (disableView)
          for (engine::Transform* c : disableView->transform().children())
            if (c->gameObject().name() == "ps") c->gameObject().SetActive(true);
      }
      break;
    }
    case State::locked:
      only(lockView);
      NumberAlpha(upgradeNumber, 128.0f / 255.0f);
      break;
    case State::normal:
      if (previous == State::locked) {
        const float wait = PlayOn(lockView, "hideLockedView", 0.67f);
        if (wait > 0) co_await engine::WaitSeconds(wait);
        only(normalView);
        PlayOn(normalView, "showNormalView", 0);
      } else {
        only(normalView);
      }
      NumberAlpha(upgradeNumber, 1.0f);
      break;
    case State::timeRemain:
      if (previous == State::normal) {
        const float wait = PlayOn(normalView, "hideNormalView", 0.33f);
        if (wait > 0) co_await engine::WaitSeconds(wait);
        only(timeRemainView);
        PlayOn(timeRemainView, "showTimeRemain", 0);
      } else {
        only(timeRemainView);
      }
      NumberAlpha(upgradeNumber, 128.0f / 255.0f);
      PrepareVideoButton();
      break;
    case State::waitForInstall:
      if (previous == State::timeRemain) {
        const float wait = PlayOn(timeRemainView, "hideRemainTime", 0.5f);
        if (wait > 0) co_await engine::WaitSeconds(wait);
      }
      only(waitForInstallView);
      PlayOn(waitForInstallView, "showWaitForInstall", 0);
      NumberAlpha(upgradeNumber, 128.0f / 255.0f);
      break;
    case State::none:
      break;
  }
  // Set only after the swap, so until this point Update and the click handlers still see the old
  // state.
  lastState = target;
  co_await engine::EndOfFrame();
}

void UpgradeBTN::PrepareVideoButton() {
  if (btnVideoReduceTime) {
    // The button stays hidden until OnAdReady shows it, so without an available ad the player sees
    // no video offer.
    SetVideoButtonLook(*btnVideoReduceTime, kGrey, kGrey);
    btnVideoReduceTime->gameObject().SetActive(false);
  }
  if (!ui::VideoAd::CanShow()) return;
  ui::VideoAd::RequestAd("MainZone");
  // The callback can come long after this call, so it holds a reference it can test instead of a
  // bare this.
  engine::Ref<UpgradeBTN> self(this);
  ui::VideoAd::SetOnAdReady([self] {
    if (self) self->OnAdReady();
  });
}

std::string UpgradeBTN::VideoText(int64_t remainSeconds, int64_t cutSeconds) {
  // With under 1800 s left, or less than the cut, the text announces the end of the wait instead
  // of a number. With 7200 s left and a cut of 1800 s it names 1800 / 60 = 30 minutes.
  if (remainSeconds < 1800 || remainSeconds < cutSeconds) return "اتمام زمان";
  return " " + std::to_string(cutSeconds / 60) + " دقیقه\nکاهش زمان";
}

void UpgradeBTN::OnAdReady() {
  if (!btnVideoReduceTime) return;
  btnVideoReduceTime->gameObject().SetActive(true);
  SetVideoButtonLook(*btnVideoReduceTime, engine::Color::white(), kYellow);
  // The label is worked out once, when the ad arrives; Update does not refresh it as the time runs
  // down.
  if (timer && timeReduceTxt)
    timeReduceTxt->SetText(VideoText(timer->RemainTime().TotalSecondes(),
                                     DesignManager::GetVideoreduceTimeForVideoInSeconds(*timer)));
  if (auto* anim = btnVideoReduceTime->gameObject().GetComponent<engine::Animation>()) anim->Play();
}

void UpgradeBTN::Update() {
  // Both states are compared so that the end of the delivery is handled once. SetState changes
  // target_ at once but lastState only after the hide clip; testing lastState alone would restart
  // the transition every frame and it would never finish.
  if (timer && lastState == State::timeRemain && target_ == State::timeRemain) {
    const Velmo::Core::CTime remain = timer->RemainTime();
    if (remain.TotalSecondes() <= 0) {
      if (obj) obj->SendMessage("UpdateIndicators");
      SetState(State::waitForInstall);
    } else {
      if (timeRemainText) timeRemainText->SetText(Velmo::Core::Util_old::RemainTimeToText(remain));
      if (goldRemoveTime) goldRemoveTime->SetText(std::to_string(DesignManager::GetGemCountByTimeLeft(remain)));
    }
  }
  if (rootView) {
    auto& tr = rootView->transform();
    const float goal = focused ? 1.0f : 0.9f;
    // Covers a share of the remaining distance each frame: from 0.9 towards 1.0 with a frame of
    // 0.02 s, the share is 0.2 and the scale becomes 0.92. The clamp keeps a frame longer than 0.1
    // s from overshooting.
    const float s = tr.localScale().x + (goal - tr.localScale().x) * engine::Mathf::Clamp01(engine::Time::deltaTime() * 10);
    tr.set_localScale(engine::Vector3(s));
  }
}

void UpgradeBTN::Call(const std::string& action) {
  // With func "SetX" and the action "Coin", obj receives "SetXCoin" and the level index as text.
  if (obj) obj->SendMessage(func + action, param);
}

void UpgradeBTN::BuyWithCoin() {
  if (lastState != State::normal) return;
  engine::Log::Info("Buy with Coin : " + std::to_string(item.cost.GetCoin()));
  Call("Coin");
}

void UpgradeBTN::BuyWithGold() {
  if (lastState != State::normal) return;
  engine::Log::Info("Buy with Gold : " + std::to_string(item.cost.gold));
  // Done before the message, so a state set by the handler takes timeRemain as its previous one
  // and plays that view's hide clip.
  if (item.cost.deliverTime.TotalSecondes() != 0) SetState(State::timeRemain);
  Call("Gold");
}

void UpgradeBTN::BuyTimeWithGold() {
  if (lastState == State::timeRemain) Call("BuyTimeWithGold");
}

void UpgradeBTN::BuyTimeWithVideo() {
  if (lastState != State::timeRemain || !ui::VideoAd::IsReadyVideo()) return;
  // Hidden before the message so that the same ad cannot be asked for twice; the next OnAdReady
  // brings the button back.
  if (btnVideoReduceTime) btnVideoReduceTime->gameObject().SetActive(false);
  Call("ReduceTimeWithVideo");
}

void UpgradeBTN::Install() {
  if (lastState == State::waitForInstall) Call("Install");
}

void UpgradeBTN::DoScript() {
  if (!obj || func.empty()) return;
  // Sends func without an action, and picks the form without an argument when no parameter was
  // set.
  if (param.empty())
    obj->SendMessage(func);
  else
    obj->SendMessage(func, param);
}

void UpgradeBTN::SetFocused() {
  // Repeated focus calls end here, so Preview is sent once per change of focus.
  if (focused) return;
  focused = true;
  Call("Preview");
  // Applies the same item again so that the price colours follow what can be bought now.
  SetItem(item);
}

const engine::MethodTable& UpgradeBTN::methods() const {
  // Built once, on the first call, on top of the base component's entries. The strings are the
  // names callers use, so changing one breaks whoever sends it.
  static const engine::MethodTable table = engine::MethodTable(&engine::Component::methods())
                                               .Add("BuyWithCoin", &UpgradeBTN::BuyWithCoin)
                                               .Add("BuyWithGold", &UpgradeBTN::BuyWithGold)
                                               .Add("BuyTimeWithGold", &UpgradeBTN::BuyTimeWithGold)
                                               .Add("BuyTimeWithVideo", &UpgradeBTN::BuyTimeWithVideo)
                                               .Add("Install", &UpgradeBTN::Install)
                                               .Add("DoScript", &UpgradeBTN::DoScript)
                                               .Add("SetFocused", &UpgradeBTN::SetFocused)
                                               .Add("SetUnFocused", &UpgradeBTN::SetUnFocused);
  return table;
}

// --- indicator ---------------------------------------------------------------------------------

void UpgradeIndicator::Set(int v) {
  // With five lights and a value of 2, lights 0 and 1 turn blue and light 2 turns orange if an
  // update is available. At 5 no light is left for orange.
  val = std::clamp(v, 0, static_cast<int>(lights.size()));
  for (size_t i = 0; i < lights.size(); ++i) {
    if (!lights[i]) continue;
    // Cleared first so that a lowered value leaves no old sprite behind.
    lights[i]->sprite = nullptr;
    if (static_cast<int>(i) < val) {
      lights[i]->sprite = blue;
      // Restores full alpha, since this light may have been the pulsing one before the value rose.
      lights[i]->color = engine::Color::white();
    }
  }
  if (isUpdateAvaliable && val < static_cast<int>(lights.size()) && lights[static_cast<size_t>(val)])
    lights[static_cast<size_t>(val)]->sprite = orange;
}

void UpgradeIndicator::Update() {
  // Runs every frame so that a change of isUpdateAvaliable shows without another call to Set.
  Set(val);
  if (!isUpdateAvaliable || val >= static_cast<int>(lights.size())) return;
  // Swings between 0 and 1 and back, a full pulse every 2/3 of a second.
  time = engine::Mathf::PingPong(engine::Time::time() * 3.0f, 1.0f);
  if (auto& light = lights[static_cast<size_t>(val)]) light->color = engine::Color::white().WithAlpha(time);
}

// --- stat bar ----------------------------------------------------------------------------------

void CarStatusProgressBar::Start() { progressTarget = std::clamp(progressTarget, min, max); }
void CarStatusProgressBar::Set(float v) { progressTarget = std::clamp(v, min, max); }
// Set and SetSecond are independent: to clear a preview, both need the same value.
void CarStatusProgressBar::SetSecond(float v) { secondProgressTarget = std::clamp(v, min, max); }

void CarStatusProgressBar::Bar(const engine::Ref<engine::Object>& bar, const engine::Ref<engine::Object>& end,
                               float v) {
  // Maps the range onto 0 to 1: with min 0 and max 200, a value of 50 scales the bar to 0.25 and
  // puts the end piece at a quarter of width. An empty range gives 0 instead of dividing by zero.
  const float f = max > min ? (std::clamp(v, min, max) - min) / (max - min) : 0.0f;
  if (bar) {
    auto s = bar->transform().localScale();
    s.x = f;
    bar->transform().set_localScale(s);
  }
  if (end) {
    auto p = end->transform().localPosition();
    p.x = f * width;
    end->transform().set_localPosition(p);
  }
}

// Draws the plain bar without a comparison. Update has to call this before UpdateSecondProgress,
// which sets all three bars again; the other way round the preview would be wiped.
void CarStatusProgressBar::UpdateProgress(float v) {
  SetWhite(v);
  SetRed(0);
  SetGreen(0);
}

void CarStatusProgressBar::UpdateSecondProgress(float v) {
  engine::Color colour;
  // A gain is shown as a percentage and a loss as a plain difference: from 100 to 150 reads "+
  // %50", from 100 to 85 reads "-15". Equal values take the second branch and leave the text
  // empty, as does a loss smaller than 1.
  if (v > progressLerp) {
    SetRed(0);
    SetGreen(v);
    SetWhite(progressLerp);
    // While the bar still stands at 0 any gain reads as the smallest step.
    const float percent = progressLerp > 0 ? (v / progressLerp - 1.0f) * 100.0f : 1.0f;
    deltaText = "+ %" + std::to_string(static_cast<int>(std::max(percent, 1.0f)));
    colour = posDeltaColor;
  } else {
    SetRed(progressLerp);
    SetGreen(0);
    SetWhite(v);
    const int n = static_cast<int>(v - progressLerp);
    deltaText = n != 0 ? std::to_string(n) : std::string();
    colour = negDeltaColor;
  }
  if (delta) {
    delta->text = deltaText;
    delta->color = colour;
  }
}

void CarStatusProgressBar::Update() {
  const float k = engine::Time::deltaTime() * 8.0f;
  progressLerp = engine::Mathf::Lerp(progressLerp, progressTarget, k);
  // The easing only ever approaches its target, so the last step under 1 is jumped. This also lets
  // both values meet exactly, which empties the difference text when their targets are equal.
  if (std::fabs(progressLerp - progressTarget) < 1.0f) progressLerp = progressTarget;
  secondProgressLerp = engine::Mathf::Lerp(secondProgressLerp, secondProgressTarget, k);
  if (std::fabs(secondProgressLerp - secondProgressTarget) < 1.0f) secondProgressLerp = secondProgressTarget;
  UpdateProgress(progressLerp);
  UpdateSecondProgress(secondProgressLerp);
}

}  // namespace garage
