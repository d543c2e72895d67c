/*
 * Holds the racers' cars paused from Init until Continue, which is the only place here that
 * releases them. A choice goes through Select into the settings object and the stored prefs, then
 * brings up the continue button and starts the countdown that OnFrame runs. FixedUpdate only
 * animates the marker and the two buttons from the current setting.
 */
#include "race/select_ctrl_mode_menu.h"

#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/time.h"
#include "network/game_network.h"
#include "race/input_manager.h"
#include "race/universal_game_mnager.h"
#include "vehicle/car.h"

namespace race {

namespace {

void PauseCars(bool pause) {
  const UniversalGameMnager* d = UniversalGameMnager::p();
  if (!d) return;
  for (const auto& racer : d->players)
    if (vehicle::Car* car = racer->currentCar.get()) pause ? car->Pause() : car->UnPause();
}

}  // namespace

void SelectCtrlModeMenu::Init() {
  ui::Page::Init();
  _settings = Zandrel::SettingsMenu::GetSettings();
  // The fallback object lets the page work without loaded settings; it belongs to this page alone,
  // though Select still stores the choice.
  if (!_settings) _settings = std::make_shared<Zandrel::SettingsMenu::GameSettings>();
  if (engine::Object* b = continueBtn.get()) b->SetActive(false);
  continueTimer = -1.0f;
  PauseCars(true);
  CancelInvoke("ShowContinueBtn");
  Invoke("ShowContinueBtn", kButtonAfter);
}

void SelectCtrlModeMenu::Select(Zandrel::InputType type) {
  if (!_settings) _settings = std::make_shared<Zandrel::SettingsMenu::GameSettings>();
  _settings->inputType = type;
  Zandrel::GameNetwork::SetInteger(kSettingKey, static_cast<int32_t>(type));
  ShowContinueBtn();
}

void SelectCtrlModeMenu::SelectTiltMode() { Select(Zandrel::InputType::tilt); }
void SelectCtrlModeMenu::SelectTouchMode() { Select(Zandrel::InputType::touch); }

// Reached from the delayed call or from a choice, whichever is first. Cancelling the delayed call
// keeps it from restarting the countdown later: a choice at 1 s continues at 11 s, no choice at 12
// s. Another choice starts the 10 s again.
void SelectCtrlModeMenu::ShowContinueBtn() {
  CancelInvoke("ShowContinueBtn");
  if (engine::Object* b = continueBtn.get()) {
    b->SetActive(true);
    if (auto* a = b->GetComponent<engine::Animation>()) a->Play();
  }
  continueTimer = kContinueAfter;
}

void SelectCtrlModeMenu::OnFrame() {
  ui::Page::OnFrame();
  // A negative timer means no countdown is running.
  if (!visible || continueTimer < 0.0f) return;
  continueTimer -= engine::Time::deltaTime();
  if (continueTimer <= 0.0f) {
    continueTimer = -1.0f;
    Continue();
  }
}

void SelectCtrlModeMenu::Continue() {
  continueTimer = -1.0f;
  // The input is initialised after the choice is stored and before the cars move again.
  if (InputManager* input = InputManager::p()) input->Init();
  PauseCars(false);
  Back();
}

void SelectCtrlModeMenu::FixedUpdate() {
  if (!visible) return;
  // Without settings, tilt counts as selected.
  const bool touch = _settings && _settings->inputType == Zandrel::InputType::touch;
  engine::Object* selected = touch ? touchMode.get() : tiltMode.get();
  engine::Object* other = touch ? tiltMode.get() : touchMode.get();
  if (engine::Object* mark = selector.get(); mark && selected) {
    engine::Vector3 p = mark->transform().localPosition();
    p.x = Velmo::Core::Util_old::Spring(p.x, selected->transform().localPosition().x, buffer, 5.0f, 3.0f);
    mark->transform().set_localPosition(p);
  }
  scale = Velmo::Core::Util_old::Spring(scale, 1.1f, bufferScale, 5.0f, 3.0f);
  if (selected) selected->transform().set_localScale(engine::Vector3(scale));
  // The two sizes always add up to 1.8, so the other button shrinks to 0.7 as the selected one
  // settles at 1.1.
  if (other) other->transform().set_localScale(engine::Vector3(1.8f - scale));
}

const engine::MethodTable& SelectCtrlModeMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&ui::Page::methods())
                                               .Add("SelectTiltMode", &SelectCtrlModeMenu::SelectTiltMode)
                                               .Add("SelectTouchMode", &SelectCtrlModeMenu::SelectTouchMode)
                                               .Add("ShowContinueBtn", &SelectCtrlModeMenu::ShowContinueBtn)
                                               .Add("Continue", &SelectCtrlModeMenu::Continue);
  return table;
}

}  // namespace race
