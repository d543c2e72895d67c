/*
 * Runs the start of a race: a routine plays the camera intro, opens a spell of engine revving,
 * counts down and reports the launch grade. StartGame stores the car and its position index and
 * launches StartGameAsync; SetStartFunc and SetEndFunc name the messages sent when revving opens
 * and when the count ends, so they must be set before those points. While canAddGaz is true,
 * FixedUpdate turns the pedal into rpm, and Grade compares it with bestRpm and updates the meter.
 * The last grade sets the launch speed and the text passed to the end receiver.
 */
#include "race/game_starter.h"

#include <cmath>

#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/time.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/fade_manager.h"
#include "ui/menu_sound_manager.h"
#include "ui/notif_manager.h"
#include "ui/small_components.h"
#include "ui/tutorial_manager.h"
#include "vehicle/car.h"
#include "vehicle/input_manager.h"

namespace race {

namespace {

void SetActive(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::Object* obj = o.get()) obj->SetActive(on);
}

void PlayAnim(engine::Object* o, const std::string& clip = {}) {
  if (!o) return;
  if (auto* anim = o->GetComponent<engine::Animation>()) clip.empty() ? anim->Play() : anim->Play(clip);
}

void Cinematic(bool on) {
  if (ui::FadeManager::p()) ui::FadeManager::SetFadeCinematic(on);
}

bool IsTutorial() { return UniversalGameMnager::p() && UniversalGameMnager::p()->isTutorial; }

}  // namespace

const char* StartModeText(CountDowndEngineGameStarter::StartMode mode) {
  switch (mode) {
    case CountDowndEngineGameStarter::StartMode::perfect: return "PERFECT";
    case CountDowndEngineGameStarter::StartMode::good: return "GOOD";
    default: return "BAD";
  }
}

// --- the plain starter ---

void GameStarter::StartGame(vehicle::Car* car, int posIndex) {
  // Both values are stored before the routine starts because the engine-revving routine reads
  // them.
  currentCar = car;
  myPosIndex = posIndex;
  if (engine::Camera* cam = startCamera.get()) cam->gameObject().SetActive(true);
  StartRoutine(StartGameAsync(), "StartGameAsync");
}

void GameStarter::SetStartFunc(engine::Object* receiver, std::string method) {
  startObj = receiver;
  startFunc = std::move(method);
}

void GameStarter::SetEndFunc(engine::Object* receiver, std::string method) {
  endObj = receiver;
  endFunc = std::move(method);
}

void GameStarter::StartedCountDown() {
  if (engine::Object* o = startObj.get(); o && !startFunc.empty()) o->SendMessage(startFunc);
}

void GameStarter::End(const std::string& start) {
  if (engine::Object* o = endObj.get(); o && !endFunc.empty()) o->SendMessage(endFunc, start);
}

// The plain routine ends after one frame and sends neither the start nor the end message.
engine::Routine GameStarter::StartGameAsync() { co_await engine::NextFrame(); }

// --- the engine-revving starter ---

void CountDowndEngineGameStarter::SetBestRpm(float value) {
  bestRpm = value;
  if (EngineRPMMeter* m = rpmMeter.get()) m->SetBestRpm(value);
}

// Uses the grade left by the last Grade call. A perfect start 0.1 off bestRpm gives Lerp(10, 5.5,
// 0.2) = 9.1; a good one 0.45 off gives Lerp(5.5, 3, 0.5) = 4.25; a bad one gives 0.
float CountDowndEngineGameStarter::CalculateStartSpeed() const {
  const float d = std::fabs(rpm - bestRpm);
  switch (startMode) {
    case StartMode::perfect: return engine::Mathf::Lerp(10.0f, 5.5f, 2.0f * d);
    case StartMode::good: return engine::Mathf::Lerp(5.5f, 3.0f, 2.0f * (d - 0.2f));
    default: return 0.0f;
  }
}

bool CountDowndEngineGameStarter::PedalHeld() const {
  // The automatic pedal lets go at bestRpm and presses again once rpm drops below it, so rpm
  // hovers around the mark.
  if (autoPedal) return rpm < bestRpm;
  if (engine::Input::GetMouseButton(0)) return true;
  const vehicle::InputManager* input = vehicle::InputManager::p();
  return input && input->inputMove > 0.0f;
}

void CountDowndEngineGameStarter::FixedUpdate() {
  if (!canAddGaz) return;
  const float dt = engine::Time::fixedDeltaTime();
  vehicle::Car* car = currentCar.get();
  if (PedalHeld()) {
    // The glow is hidden on the first press only. clicked is not reset on release, and it is what
    // ends the offline wait in StartGameAsync.
    if (!clicked) SetActive(PedalGlow, false);
    clicked = true;
    // The negative start makes rpm hang briefly after release: with 0.02 s steps rpmSpeed goes
    // -0.3, -0.168, -0.041, 0.080, so the fall begins on the third step.
    rpmSpeed = -0.3f;
    // rpm rises by 4 per second, so going from 1 to the ceiling of 7 takes 1.5 s; the car is then
    // given 7 / 8 = 0.875.
    rpm = engine::Mathf::MoveTowards(rpm, 7.0f, 4.0f * dt);
    if (car) car->SetRpm(rpm / 8.0f);
  } else {
    rpmSpeed = engine::Mathf::Lerp(rpmSpeed, 3.0f, 2.0f * dt);
    if (rpmSpeed >= 0.0f) rpm = engine::Mathf::MoveTowards(rpm, 1.0f, dt * rpmSpeed);
    if (car) car->SetRpm(0.0f);
  }
  if (EngineRPMMeter* meter = rpmMeter.get()) meter->SetRpm(rpm);
  Grade();
}

void CountDowndEngineGameStarter::Grade() {
  EngineRPMMeter* meter = rpmMeter.get();
  const float d = std::fabs(rpm - bestRpm);
  startMode = StartMode::bad;
  const bool good = d < goodLimit;
  if (good) startMode = StartMode::good;
  // Tested after the good limit so that perfect overrides good; the glows below are exclusive in
  // the same way.
  if (d < perfectLimit) startMode = StartMode::perfect;
  if (meter) {
    meter->SetLight(good);
    meter->SetBestBest(d < perfectLimit);
    meter->ShowGlow(good && d >= perfectLimit, d < perfectLimit);
  }
}

engine::Routine CountDowndEngineGameStarter::StartGameAsync() {
  const bool online = UniversalGameMnager::IsOnline();
  const bool tutorial = IsTutorial();
  SetActive(engineViewroot, false);
  Cinematic(true);
  if (engine::Camera* cam = startCamera.get()) PlayAnim(&cam->gameObject());
  co_await engine::WaitSeconds(3.3);

  if (tutorial) ui::TutorialManager::TutorialStep(9, "FirstSession");
  // An index outside the list leaves the engine cameras as they are.
  if (myPosIndex >= 0 && myPosIndex < static_cast<int>(engineCamera.size()))
    if (engine::Camera* cam = engineCamera[myPosIndex].get()) cam->gameObject().SetActive(true);
  co_await engine::WaitSeconds(0.3);

  Cinematic(false);
  SetActive(engineViewroot, true);
  SetActive(PedalGlow, true);
  // From here until the count-down ends, FixedUpdate reads the pedal and regrades on each physics
  // step.
  canAddGaz = true;
  StartedCountDown();

  // Online the count-down follows after a fixed delay even if the pedal is never touched; offline
  // it waits without limit for the first press.
  if (online) {
    co_await engine::WaitSeconds(1.0);
    if (tutorial) {
      co_await engine::WaitSeconds(2.0);
      ui::TutorialManager::TutorialStep(11, "FirstSession");
    }
  } else {
    while (!clicked) co_await engine::EndOfFrame();
    SetActive(PedalGlow, false);
    if (tutorial) {
      ui::TutorialManager::TutorialStep(10, "FirstSession");
      ui::TutorialManager::FirstInterAction();
      co_await engine::WaitSeconds(2.0);
      ui::TutorialManager::TutorialStep(11, "FirstSession");
    }
  }

  if (ui::MenuSoundManager* sound = ui::MenuSoundManager::p()) sound->PlayCountDown();
  // Four numbers are shown for a second each, and revving stays open through the second that shows
  // 0.
  for (int n = 3; n >= 0; --n) {
    if (ui::CountDowner* c = countDowner.get()) c->Show(n);
    if (n == 0 && tutorial) ui::TutorialManager::TutorialStep(12, "FirstSession");
    co_await engine::WaitSeconds(1.0);
  }

  // Freezes rpm and grade at the end of the count; otherwise FixedUpdate would go on moving the
  // needle and setting the car's rpm during the final one-second wait.
  canAddGaz = false;
  if (EngineRPMMeter* meter = rpmMeter.get(); meter && meter->exitAnim) meter->exitAnim->Play();
  if (vehicle::Car* car = currentCar.get()) car->speed = CalculateStartSpeed();
  if (startMode == StartMode::good) {
    if (ui::NotifManager::p()) ui::NotifManager::ShowGoodStart();
  } else if (startMode == StartMode::perfect) {
    if (ui::NotifManager::p()) ui::NotifManager::ShowPerfectStart();
    RaceHooks::MissionPerfectLaunch();
  }
  // Sent before the final wait, so the end receiver need not wait for the pedal animation and the
  // hiding of the engine view.
  End(StartModeText(startMode));
  PlayAnim(pedal.get());
  co_await engine::WaitSeconds(1.0);
  SetActive(engineViewroot, false);
}

// --- the start page ---

void StartGamePage::SetWaiting(bool on) {
  if (ui::CustomTextMesh* t = waitingText.get()) t->gameObject().SetActive(on);
}

void StartGamePage::SetWaitingText(const std::string& text) {
  if (ui::CustomTextMesh* t = waitingText.get()) t->SetText(text);
}

void StartGamePage::ShowCountDown() {
  if (engine::Camera* cam = countDownCamera.get()) {
    cam->gameObject().SetActive(true);
    PlayAnim(&cam->gameObject());
  }
}

// --- EngineRPMMeter ---

void EngineRPMMeter::Start() {
  // The original colours must be read before SetLight or SetBestBest first recolours the sprites,
  // since both restore these values when switched off.
  if (engine::SpriteRenderer* c = BestAreaCurve.get()) curveFirstColor = c->color;
  if (engine::SpriteRenderer* b = BestBestArea.get()) lineFirstColor = b->color;
}

float EngineRPMMeter::Angle(float value) const {
  // With maxRPM 8 a value of 4 lies halfway between the two angles; a maxRPM of zero or less
  // counts as 1 to avoid dividing by zero.
  return engine::Mathf::Lerp(minRpmAngle, maxRpmAngle, value / static_cast<float>(maxRPM > 0 ? maxRPM : 1));
}

void EngineRPMMeter::SetRpm(float value) {
  rpm = value;
  if (engine::Object* n = aghrabe.get()) n->transform().set_localEulerAngles({0.0f, 0.0f, Angle(value)});
}

void EngineRPMMeter::SetBestRpm(float value) {
  bestRpm = value;
  if (engine::Object* m = bestRpmMark.get()) m->transform().set_localEulerAngles({0.0f, 0.0f, Angle(value)});
}

void EngineRPMMeter::SetLight(bool on) {
  // The sprite is swapped only when the state changes, while the curve colour is written on each
  // call.
  if (on != lightOn)
    if (engine::SpriteRenderer* l = bestRpmLight.get()) l->sprite = on ? greenLight : redLight;
  lightOn = on;
  if (engine::SpriteRenderer* c = BestAreaCurve.get()) c->color = on ? goodColor : curveFirstColor;
}

void EngineRPMMeter::ShowGlow(bool good, bool perfect) {
  goodGlow = good;
  perfectGlow = perfect;
  if (engine::Object* g = goodGlowView.get()) g->SetActive(good);
  if (engine::Object* g = perfectGlowView.get()) g->SetActive(perfect);
  if (engine::SpriteRenderer* r = ring.get()) r->color = perfect ? perfectColor : goodColor;
}

void EngineRPMMeter::SetBestBest(bool on) {
  bestbest = on;
  targetHighlighted = on;
  engine::SpriteRenderer* area = BestBestArea.get();
  if (!area) return;
  area->color = on ? perfectColor : lineFirstColor;
  engine::Transform& t = area->transform();
  // Each call covers only part of the way to the target scale, so the easing relies on Grade
  // calling repeatedly. With a delta of 0.02 s the step is a fifth: from 0.85 towards 0.95 gives
  // 0.87.
  const float s = engine::Mathf::Lerp(t.localScale().x, on ? 0.95f : 0.85f, 10.0f * engine::Time::deltaTime());
  t.set_localScale({s, s, s});
}

}  // namespace race
