/*
 * Drives the HUD gauges from the player's car and writes their texts. SpeedMeter and NitroDisplay
 * fetch the car through Capture in Update, while DriftMeter takes it in FixedUpdate and listens to
 * its drift events. HUDTimer needs no car: its owner fills it with SetData and starts the count
 * through working. The needle angle, the speed sum and the nitro fill are eased, so each keeps its
 * displayed value between frames and moves it toward the real one.
 */
#include "race/challenge_meters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/force_fix_util.h"
#include "engine/animation.h"
#include "engine/text_mesh.h"
#include "engine/time.h"
#include "race/hud_page.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "ui/notif_manager.h"
#include "vehicle/car.h"

namespace race {

using engine::Mathf::Lerp;

namespace {

void SetShown(engine::Object* o, bool on) {
  if (o) o->SetActive(on);
}

void SetText(const engine::Ref<ui::CustomTextMesh>& t, const std::string& s) {
  if (ui::CustomTextMesh* m = t.get()) m->SetText(s);
}

void RestartGlow(engine::Object* glow) {
  if (!glow) return;
  // Switching off and on and rewinding make a glow that is still playing start over when targets
  // change in quick succession.
  glow->SetActive(false);
  glow->SetActive(true);
  if (auto* a = glow->GetComponent<engine::Animation>()) {
    a->Rewind();
    a->Play();
  }
}

// The player's car once it exists and may move.
vehicle::Car* Capture(engine::Ref<vehicle::Car>& held, bool& captured) {
  // canMove is tested only until the first capture, so the car stays held when it is stopped at
  // the end of a race. The result is null while there is no car to use, and callers must check it.
  if (!captured) {
    vehicle::Car* car = UniversalGameMnager::GetCurrentCar();
    if (!car || !car->canMove) return nullptr;
    held = car;
    captured = true;
  }
  return held.get();
}

}  // namespace

std::string FormatTenths(float value) {
  // Non-finite input prints as "00.0", and the clamp keeps the longest result, "-10000000.0",
  // inside the buffer. The width of 4 counts the point: 3.26 gives "03.3" and 123 gives "123.0".
  if (!std::isfinite(value)) value = 0.0f;
  value = std::clamp(value, -1e7f, 1e7f);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04.1f", static_cast<double>(value));
  return buf;
}

// --- HUDTimer ---

void HUDTimer::Start() { showing ? Show() : Hide(); }

void HUDTimer::SetData(const std::string& text, float seconds) {
  titleText = text;
  SetText(title, text);
  time = seconds;
  // Update redraws only while working, so the starting time has to be drawn here.
  Redraw();
}

void HUDTimer::Show() {
  SetShown(root.get(), true);
  showing = true;
}

void HUDTimer::Hide() {
  SetShown(root.get(), false);
  showing = false;
}

void HUDTimer::FixedUpdate() {
  // The time can lie below 0 for some frames until the next Redraw sets it back to 0, so readers
  // must test for 0 or less.
  if (working) time -= engine::Time::fixedDeltaTime();
}

void HUDTimer::Update() {
  if (!working) return;
  if (++optimze < kRedrawEvery) return;
  optimze = 0;
  Redraw();
}

void HUDTimer::Redraw() {
  engine::Animation* a = root ? root->GetComponent<engine::Animation>() : nullptr;
  if (time < 0.0f) {
    time = 0.0f;
    if (a) a->Stop();
  }
  const ClockText c = FormatClock(time);
  SetText(timeBig, c.big);
  SetText(timeSmall, c.small);
  // timeUpAnim lets the animation start once; without it each redraw under 10 s would call Play
  // again.
  if (time < 10.0f && !timeUpAnim) {
    timeUpAnim = true;
    if (a) a->Play();
  }
}

// --- DriftMeter ---

void DriftMeter::Awake() {
  if (!anim) anim = gameObject().GetComponentInChildren<engine::Animation>(true);
}

void DriftMeter::Start() { WriteTotal(); }

void DriftMeter::WriteTotal() { SetText(totalDriftDistanceTxt, " " + FormatTenths(totalDistance) + kUnit); }

void DriftMeter::SetTargetDrfitDistance(float target) {
  ShowDriftDistance();
  targetDistance = target;
  SetText(targetTotalDriftTimeTxt, "/" + Velmo::Core::ForceFixUtil::FloatToString(target));
}

void DriftMeter::SetTargetDrfitDistance(float target, const engine::Color& color) {
  SetTargetDrfitDistance(target);
  targetColor = color;
  if (ui::CustomTextMesh* t = targetTotalDriftTimeTxt.get()) t->SetColor(color);
  RestartGlow(changeGlowEffect.get());
}

void DriftMeter::ShowDriftDistance() { SetShown(DriftDistanceRoot.get(), true); }
void DriftMeter::HideDriftDistance() { SetShown(DriftDistanceRoot.get(), false); }

void DriftMeter::FixedUpdate() {
  // Unlike Capture, this does not wait for canMove. carCaptured keeps the handlers from being
  // subscribed twice.
  if (!carCaptured) {
    vehicle::Car* car = UniversalGameMnager::GetCurrentCar();
    if (!car) return;
    currentCar = car;
    carCaptured = true;
    startId = car->onDriftStart.Subscribe([this] {
      isDrifting = true;
      // time runs up during a drift and down after it. Lifting a negative value to 0 makes the
      // kShowAfter delay count from the start of the drift: after a long pause, a drift of 0.1 s
      // never reaches 0.2 and the view stays hidden.
      if (time < 0.0f) time = 0.0f;
    });
    endId = car->onDriftEnd.Subscribe([this](float) {
      isDrifting = false;
      time = kHideAfter;
    });
  }
  vehicle::Car* car = currentCar.get();
  if (!car) return;
  const float dt = engine::Time::fixedDeltaTime();
  if (isDrifting) {
    const float f = car->deltaForward;
    distance += f;
    totalDistance += f;
    const float percent = distance / kRefillScale;
    // At 86 m percent is 86 / 90 = 0.956, which passes 0.95. The count then restarts even when no
    // bottle is added because the count is 0, the fill is at 1 or nitro is burning.
    if (percent >= kRefillAt) {
      vehicle::CarNitro& nitro = car->GetCarNitro();
      if (nitro.GetNitroCount() >= 1 && nitro.GetPercent() < 1.0f && !nitro.IsBurning()) {
        ui::NotifManager::ShowNitroAddedDriftNotif();
        nitro.AddNitro(1.0f);
        ++refills;
      }
      distance = 0.0f;
    }
    if (engine::Renderer* r = progress.get()) r->material.SetFloat("_Percent", percent);
  }
  time += isDrifting ? dt : -dt;
  if (isDrifting && time > kShowAfter && !isShowing) {
    isShowing = true;
    SetShown(rootView.get(), true);
    if (engine::Animation* a = anim.get()) a->Play("ShowDrift");
  } else if (!isDrifting && time < 0.0f && isShowing) {
    isShowing = false;
    if (engine::Animation* a = anim.get()) a->Play("HideDrift");
  }
  if (isDrifting && DriftDistanceRoot) WriteTotal();
}

void DriftMeter::OnDestroy() {
  // The handlers hold this object's address, so they must be removed before it goes. An empty
  // reference means no car was captured or it no longer exists.
  if (vehicle::Car* car = currentCar.get()) {
    car->onDriftStart.Unsubscribe(startId);
    car->onDriftEnd.Unsubscribe(endId);
  }
}

// --- SpeedMeter ---

std::string SpeedMeter::GetFixedString(int value) {
  if (value < 10) return "00" + std::to_string(value);
  if (value < 100) return "0" + std::to_string(value);
  return std::to_string(value);
}

void SpeedMeter::Start() { SetText(sumSpeedsTxt, "0"); }

void SpeedMeter::Update() {
  vehicle::Car* car = Capture(currentCar, carCaptured);
  if (!car) return;
  if (++optmiz >= kSpeedEvery) {
    optmiz = 0;
    const float kmh = car->GetSpeedKM();
    // Casting NaN or a float beyond the range of int is undefined, hence the test and the clamp
    // before the cast.
    speed = std::isfinite(kmh) ? static_cast<int>(std::clamp(kmh, -1e6f, 1e6f)) : 0;
    const std::string s = std::to_string(speed);
    if (engine::TextMesh* m = text.get()) m->text = s;
    if (engine::TextMesh* m = shadow.get()) m->text = s;
  }
  const float full = maxRPM > 0 ? static_cast<float>(maxRPM) : 1.0f;
  // With the default angles and maxRPM of 8, an Rpm of 1 gives the factor 7 / 8 = 0.875 and a
  // target of -236.25 degrees.
  const float target = Lerp(minRpmAngle, maxRpmAngle, 7.0f * car->Rpm / full);
  angle = Lerp(angle, target, 5.0f * engine::Time::deltaTime());
  if (engine::Object* needle = aghrabe.get()) needle->transform().set_localEulerAngles({0.0f, 0.0f, angle});
  if (isSumSpeed) UpdateSum();
}

void SpeedMeter::UpdateSum() {
  if (sumSpeedLerp == sumSpeeds) return;
  // Lerp closes only a share of the gap each time, so the last unit is snapped: 119.2 on the way
  // to 120 becomes 120. From then on the equality test above spares the text updates.
  if (sumSpeeds - sumSpeedLerp < 1.0f && sumSpeedLerp < sumSpeeds)
    sumSpeedLerp = sumSpeeds;
  else
    sumSpeedLerp = Lerp(sumSpeedLerp, sumSpeeds, 5.0f * engine::Time::fixedDeltaTime());
  SetText(sumSpeedsTxt, FormatTenths(sumSpeedLerp));
}

void SpeedMeter::SetTargetSumSpeed(float target, const engine::Color& color) {
  ShowSumSpeed();
  targetSumSpeed = target;
  targetColor = color;
  SetText(targetSumSpeedsTxt, "/" + Velmo::Core::ForceFixUtil::FloatToString(target));
  if (ui::CustomTextMesh* t = targetSumSpeedsTxt.get()) t->SetColor(color);
  RestartGlow(changeGlowEffect.get());
  isSumSpeed = true;
}

void SpeedMeter::ShowSumSpeed() { SetShown(sumSpeedView.get(), true); }
void SpeedMeter::HideSumSpeed() { SetShown(sumSpeedView.get(), false); }

// --- NitroDisplay ---

void NitroDisplay::Update() {
  vehicle::Car* car = Capture(currentCar, carCaptured);
  if (!car) return;
  const vehicle::CarNitro& nitro = car->GetCarNitro();
  const float fill = nitro.GetPercent();
  // percent feeds its own next value, so a single NaN would stay in it for good; such a fill is
  // skipped.
  if (std::isfinite(fill)) percent = Lerp(percent, fill, 6.0f * engine::Time::deltaTime());
  const int m = std::min(nitro.GetNitroCount(), 3);
  // nitroCount starts at -1, so the first frame with a car sets up the view even for 0 bottles.
  // After that the art changes only with the count.
  if (m != nitroCount) {
    if (m > 0) {
      SetShown(rootView.get(), true);
      if (engine::SpriteRenderer* bg = bgRenderer.get(); bg && m <= static_cast<int>(nitroBgs.size()))
        bg->sprite = nitroBgs[m - 1];
      if (engine::Renderer* r = progress.get(); r && m <= static_cast<int>(nitrosViews.size()))
        r->material.SetTexture("_MainTexture", nitrosViews[m - 1]);
    } else {
      SetShown(rootView.get(), false);
    }
    nitroCount = m;
  }
  if (engine::Renderer* r = progress.get()) {
    r->material.SetFloat("_fill", percent);
    r->material.SetFloat("_superPos", nitro.GetSuperPos());
    r->material.SetFloat("_superLength", nitro.GetSuperLength());
  }
}

}  // namespace race
