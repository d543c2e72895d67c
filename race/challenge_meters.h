#pragma once
// The gauges a timed challenge reads: the count-down clock, the drift meter (metres driven in
// drifts) and the speed meter's sum of the speeds the speed cameras recorded.
#include <string>

#include "engine/color.h"
#include "engine/event.h"
#include "engine/object.h"

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

// The count-down of a timed challenge: while working, the time drops by each physics step.
class HUDTimer : public engine::Component {
 public:
  std::string title;
  float time = 0.0f;
  bool working = false;
  bool showing = false;

  void SetData(const std::string& titleText, float seconds);
  void Show() { showing = true; }
  void Hide() { showing = false; }
  void FixedUpdate() override;
};

// Metres the player's car drove while drifting, and the target shown beside them.
class DriftMeter : public engine::Component {
 public:
  float totalDistance = 0.0f;
  float targetDistance = 0.0f;
  engine::Color targetColor{1, 1, 1, 1};
  bool isDrifting = false;
  bool totalShown = false;

  void SetTargetDrfitDistance(float target);
  void SetTargetDrfitDistance(float target, const engine::Color& color);
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  engine::Ref<vehicle::Car> currentCar;
  engine::SubscriptionId startId = 0, endId = 0;
};

// The sum of the recorded speeds (km/h) and the target shown beside it.
class SpeedMeter : public engine::Component {
 public:
  float sumSpeeds = 0.0f;
  float targetSumSpeed = 0.0f;
  engine::Color targetColor{1, 1, 1, 1};
  bool sumShown = false;

  void SetTargetSumSpeed(float target, const engine::Color& color);
  void AddNewSpeed(float kmh) { sumSpeeds += kmh; }
};

}  // namespace race
