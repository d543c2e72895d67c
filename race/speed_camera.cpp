/*
 * Compares the local car's distance and speed with the camera's limits on each Update and reports
 * a capture by flash, banner and event. Awake and OnDestroy keep the shared list of raw pointers
 * in step with the living cameras. The car is looked up until it is found once and is then kept.
 */
#include "race/speed_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/runtime.h"
#include "race/universal_game_mnager.h"
#include "ui/fade_manager.h"
#include "ui/notif_manager.h"
#include "vehicle/car.h"

namespace race {

std::vector<SpeedCamera*>& SpeedCamera::allSpeedCams() {
  struct Registry {
    std::vector<SpeedCamera*> cams;
  };
  return engine::State<Registry>().cams;
}

std::string SpeedCamera::SpeedText(float kmh) {
  if (!std::isfinite(kmh)) return {};
  // Rounding to tenths before splitting lets the carry reach the whole part: 119.96 gives 1200
  // tenths and "120". A speed of 0.5 gives ".5", and 0 gives an empty text.
  const double tenths = std::round(std::fabs(static_cast<double>(kmh)) * 10.0);
  const auto whole = static_cast<long long>(tenths / 10.0);
  const int decimal = static_cast<int>(tenths - static_cast<double>(whole) * 10.0);
  std::string text = kmh < 0 && tenths > 0 ? "-" : "";
  if (whole != 0) text += std::to_string(whole);
  if (decimal != 0) text += "." + std::to_string(decimal);
  return text;
}

void SpeedCamera::Awake() { allSpeedCams().push_back(this); }

void SpeedCamera::OnDestroy() {
  auto& all = allSpeedCams();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void SpeedCamera::Start() { FindCar(); }

void SpeedCamera::FindCar() {
  if (carCaptured) return;
  if (vehicle::Car* car = UniversalGameMnager::GetCurrentCar()) {
    currentCar = car;
    carCaptured = true;
  }
}

void SpeedCamera::Update() {
  FindCar();
  vehicle::Car* car = currentCar.get();
  if (!car) return;
  // A zero ppos means not yet computed; afterwards the measuring point stays put even if the
  // object moves.
  if (ppos == engine::Vector3(0.0f)) ppos = transform().position() + pos;
  const float d = engine::Vec3::Distance(car->GetPosition(), ppos);
  if (canCapture) {
    const float kmh = car->GetSpeedKM();
    if (d < radius && kmh >= maxSpeed) Capture(kmh);
  } else if (d > 2.0f * radius) {
    canCapture = true;
  }
}

void SpeedCamera::Capture(float kmh) {
  // Disarmed before the event is raised, so a callback that asks armed() gets false.
  canCapture = false;
  if (ui::FadeManager::p()) ui::FadeManager::FlashWhite(1.0f, 2.0f);
  ui::NotifManager::ShowNotif("ثبت سرعت با دوربین", SpeedText(kmh) + " km/h");
  onMaxSpeedReched.Raise(kmh);
}

void SpeedCamera::SetOnMaxSpeedReached(OnMaxSpeedReached callback) {
  onMaxSpeedReched.Clear();
  onMaxSpeedReched.Subscribe(std::move(callback));
  engine::Log::Info("speeed Reachhhh");
}

engine::SubscriptionId SpeedCamera::Subscribe(OnMaxSpeedReached callback) {
  return onMaxSpeedReched.Subscribe(std::move(callback));
}

}  // namespace race
