/*
 * Turns tilt, touches or held keys into the move, steer, brake and nitro inputs at each fixed
 * step. FixedUpdate picks one path by platform and scheme. On the phone paths CastButtons must run
 * before the buttons are read, because it leaves in isTouched what ReadNitroAndBrake and the touch
 * steering look at. The per-frame Update methods only scale and move buttons and write no driving
 * input.
 */
#include "race/input_manager.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "race/hud_page.h"
#include "race/universal_game_mnager.h"
#include "vehicle/car.h"
#include "vehicle/share_resource.h"

namespace race {

using engine::Mathf::Lerp;

// --- HudInputBtn ---

void HudInputBtn::Start() {
  if (engine::SpriteRenderer* r = renderer.get()) r->sprite = state0;
  isTouched = false;
  // The starting scale is kept as a fixed base: Update multiplies it afresh each frame, so the
  // press effect does not compound.
  firstScale = transform().localScale();
}

void HudInputBtn::Update() {
  if (touchScale == 1.0f) return;
  // Closes a 10 * dt share of the gap per frame: with dt 0.02 and a target of 1.2, scale goes from
  // 1.0 to 1.04.
  scale = Lerp(scale, targetScale, 10.0f * engine::Time::deltaTime());
  transform().set_localScale(firstScale * scale);
}

void HudInputBtn::SetTouched(bool b) {
  if (engine::SpriteRenderer* r = renderer.get()) r->sprite = b ? state1 : state0;
  isTouched = b;
  targetScale = b ? touchScale : 1.0f;
}

void HudInputBtn::SetVisible(bool b) {
  if (b == vis) return;
  // Hiding only dims the image to 0.3 alpha. isTouched is left alone, so a dimmed button can still
  // read as pressed.
  if (engine::SpriteRenderer* r = renderer.get()) r->color = engine::Color(1.0f, 1.0f, 1.0f, b ? 1.0f : 0.3f);
  vis = b;
}

// --- InputManager ---

InputManager* InputManager::p() { return dynamic_cast<InputManager*>(vehicle::InputManager::p()); }

void InputManager::Awake() {
  vehicle::InputManager::Awake();
  if (HudInputBtn* b = nitroBtnTouch.get()) nitroBtnTouchTrans = b->transform().localPosition();
  if (HudInputBtn* b = brakeBtnTouch.get()) brakebtnTouchTrans = b->transform().localPosition();
}

void InputManager::Start() { Init(); }

void InputManager::Init() {
  settings = Zandrel::SettingsMenu::GetSettings();
  // Defaults stand in for missing settings, because inputType is read through the pointer next.
  if (!settings) settings = std::make_shared<Zandrel::SettingsMenu::GameSettings>();
  inputType = static_cast<InputType>(settings->inputType);
  nitroEnableTime = engine::Time::time() + 1.0f;
  if (inputType == InputType::touch) {
    if (engine::Object* v = tiltModeView.get()) v->SetActive(false);
    if (engine::Object* v = touchModeView.get()) v->SetActive(true);
  } else if (inputType == InputType::tilt) {
    if (engine::Object* v = tiltModeView.get()) v->SetActive(true);
    if (engine::Object* v = touchModeView.get()) v->SetActive(false);
  }
}

void InputManager::FixedUpdate() {
  const std::string& platform = engine::Application::platform;
  if (platform == "Editor") {
    KeyboardPath();
    return;
  }
  // A headless run has neither tilt nor a touch screen: whoever drives it (the autoplay, a
  // test) writes the four inputs itself.
  if (platform == "Headless") return;
  // Read again at each step, so a changed scheme takes the other path without a new Init. With no
  // settings the last scheme stays.
  if (const auto s = Zandrel::SettingsMenu::GetSettings()) inputType = static_cast<InputType>(s->inputType);
  if (inputType == InputType::touch)
    TouchPath();
  else
    TiltPath();
}

void InputManager::KeyboardPath() {
  // The editor's axes are held keys here: "w"/"s" gas and reverse, "a"/"d" steering, space brake.
  auto axis = [](const char* neg, const char* pos) {
    // Opposite keys held together cancel to 0.
    return (engine::Input::GetKey(pos) ? 1.0f : 0.0f) - (engine::Input::GetKey(neg) ? 1.0f : 0.0f);
  };
  inputMove = axis("s", "w");
  inputSteer = kKeySteer * axis("a", "d");
  inputBrake = engine::Input::GetKey("space") ? 1.0f : 0.0f;
  if (engine::Time::time() > nitroEnableTime) inputNitro = engine::Input::GetKey("n");
}

// Clears the flags, marks the buttons that are hit, then applies each flag once, so a button stays
// pressed while at least one touch is on it and a second touch elsewhere cannot release it.
// Without a camera no flag gets set and the listed buttons are released.
void InputManager::CastButtons(std::initializer_list<HudInputBtn*> buttons) {
  for (HudInputBtn* b : buttons)
    if (b) b->rayCasted = false;
  const int touches = engine::Input::touchCount();
  const engine::Camera* cam = uiCamera.get();
  if (!cam) {
    if (touches > 0 && !warnedNoCamera_) {
      engine::Log::Warning("InputManager: no interface camera, touches reach no button");
      warnedNoCamera_ = true;
    }
  } else {
    for (int i = 0; i < touches; ++i) {
      const engine::Ray ray = cam->ScreenPointToRay(engine::Input::GetTouchPosition(i));
      engine::RaycastHit hit;
      if (!engine::Physics::Raycast(ray.origin, ray.direction, &hit, cam->farClipPlane, engine::Physics::AllLayers,
                                    true))
        continue;
      engine::Object& o = hit.collider->gameObject();
      if (!o.CompareTag(HudInputBtn::kTag)) continue;
      if (HudInputBtn* b = o.GetComponent<HudInputBtn>()) b->rayCasted = true;
    }
  }
  for (HudInputBtn* b : buttons)
    if (b) b->SetTouched(b->rayCasted);
}

void InputManager::ReadNitroAndBrake(HudInputBtn* nitroBtn, HudInputBtn* brakeBtn) {
  // Until nitroEnableTime has passed, inputNitro keeps its value whatever the button says.
  if (engine::Time::time() > nitroEnableTime) inputNitro = nitroBtn && nitroBtn->isTouched;
  inputBrake = brakeBtn && brakeBtn->isTouched ? 1.0f : 0.0f;
  if (nitroBtn)
    if (vehicle::Car* car = UniversalGameMnager::GetCurrentCar()) nitroBtn->SetVisible(car->GetCarNitro().GetValue() >= 1.0f);
}

void InputManager::TiltPath() {
  inputMove = 1.0f;
  // A sideways reading of 0.5 gives 0.7, and from about 0.71 on the result is full tilt. The clamp
  // comes first so that the response curve is asked only within -1 to 1.
  tiltValue = engine::Mathf::Clamp(engine::Input::acceleration().x * kTiltGain, -1.0f, 1.0f);
  inputSteer = vehicle::ShareResource::instance().inputExpo.Evaluate(tiltValue);
  CastButtons({nitroBtnTilt.get(), brakeBtnTilt.get()});
  ReadNitroAndBrake(nitroBtnTilt.get(), brakeBtnTilt.get());
}

void InputManager::TouchPath() {
  inputMove = 1.0f;
  CastButtons({rightBtn.get(), leftBtn.get(), nitroBtnTouch.get(), brakeBtnTouch.get()});
  ReadNitroAndBrake(nitroBtnTouch.get(), brakeBtnTouch.get());
  const float dt = engine::Time::fixedDeltaTime();
  const int touches = engine::Input::touchCount();
  const bool right = rightBtn && rightBtn->isTouched;
  const bool left = leftBtn && leftBtn->isTouched;
  // With dt 0.02 one touch on the right button moves the steering 6% of the way to 0.7, so from 0
  // to 0.042; letting go closes 20% of the gap to 0 per step. Two or more touches leave inputSteer
  // as it is, for instance when a second finger presses nitro in a turn.
  if (touches == 0) {
    inputSteer = Lerp(inputSteer, 0.0f, 10.0f * dt);
  } else if (touches == 1) {
    if (right)
      inputSteer = Lerp(inputSteer, kTouchSteer, 3.0f * dt);
    else if (left)
      inputSteer = Lerp(inputSteer, -kTouchSteer, 3.0f * dt);
    else
      inputSteer = Lerp(inputSteer, 0.0f, 10.0f * dt);
  }
}

void InputManager::Update() {
  if (inputType != InputType::touch) return;
  const HUDPage* hud = HUDPage::p();
  const bool chat = hud && hud->IsShowingChat();
  // The nitro and brake pair slides up while the chat is open and back down after it; x and z keep
  // their places.
  nitroBrakeY = Lerp(nitroBrakeY, chat ? 0.27f : -1.6f, 8.0f * engine::Time::deltaTime());
  for (HudInputBtn* b : {nitroBtnTouch.get(), brakeBtnTouch.get()}) {
    if (!b) continue;
    engine::Vector3 local = b->transform().localPosition();
    local.y = nitroBrakeY;
    b->transform().set_localPosition(local);
  }
}

}  // namespace race
