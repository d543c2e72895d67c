#pragma once
// The HUD's gauges: the count-down clock of timed challenges, the drift meter (metres driven in
// drifts, and the nitro refill they earn), the speedometer with the speed-camera sum, and the
// nitro gauge. Each finds the player's car by itself once it exists.
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

namespace engine {
class Animation;
class TextMesh;
class SpriteRenderer;
}  // namespace engine

namespace ui {
class CustomTextMesh;
}  // namespace ui

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

// A number in the "00.0" format: at least two whole digits and one decimal.
std::string FormatTenths(float value);

// The count-down of a timed challenge: while working, the time drops by each physics step and
// the texts are redrawn every 11th frame.
class HUDTimer : public engine::Component {
 public:
  static constexpr int kRedrawEvery = 11;

  engine::Ref<engine::Object> root;  // carries the time-up animation
  engine::Ref<ui::CustomTextMesh> title, timeBig, timeSmall;
  std::string titleText;
  float time = 0.0f;
  bool working = false;
  bool showing = false;
  bool timeUpAnim = false;
  int optimze = 0;

  void Start() override;
  void SetData(const std::string& titleText, float seconds);
  void Show();
  void Hide();
  void FixedUpdate() override;
  void Update() override;
  void Redraw();
};

// Metres the player's car drove while drifting: the race total and the count toward the next
// nitro bottle, which carries over from drift to drift.
class DriftMeter : public engine::Component {
 public:
  static constexpr float kRefillScale = 90.0f;
  static constexpr float kRefillAt = 0.95f;  // of the scale: 85.5 m
  static constexpr float kShowAfter = 0.2f;
  static constexpr float kHideAfter = 0.5f;
  static constexpr const char* kUnit = "متر";

  engine::Ref<engine::Object> rootView;
  engine::Ref<engine::Renderer> progress;  // its material takes "_Percent"
  engine::Ref<engine::Object> DriftDistanceRoot, changeGlowEffect;
  engine::Ref<ui::CustomTextMesh> totalDriftDistanceTxt, targetTotalDriftTimeTxt;
  engine::Ref<engine::Animation> anim;
  bool carCaptured = false;
  float targetDistance = 0.0f;
  float distance = 0.0f;  // metres toward the next refill
  float time = 0.0f;      // show and hide timer
  float totalDistance = 0.0f;
  bool isDrifting = false;
  bool isShowing = false;
  engine::Color targetColor{1, 1, 1, 1};
  int refills = 0;

  void Awake() override;
  void Start() override;
  void SetTargetDrfitDistance(float target);
  void SetTargetDrfitDistance(float target, const engine::Color& color);
  void ShowDriftDistance();
  void HideDriftDistance();
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void WriteTotal();
  engine::Ref<vehicle::Car> currentCar;
  engine::SubscriptionId startId = 0, endId = 0;
};

// The speed number (every 5th frame), the rev needle, and in speed-camera races the sum of the
// recorded speeds (km/h) against its target.
class SpeedMeter : public engine::Component {
 public:
  static constexpr int kSpeedEvery = 5;

  engine::Ref<engine::TextMesh> text, shadow;
  engine::Ref<engine::Object> aghrabe;  // the needle
  float minRpmAngle = 0.0f, maxRpmAngle = -270.0f;
  int maxRPM = 8;
  engine::Ref<engine::Object> sumSpeedView, changeGlowEffect;
  engine::Ref<ui::CustomTextMesh> sumSpeedsTxt, targetSumSpeedsTxt;
  bool carCaptured = false;
  int speed = 0;
  int optmiz = 0;
  float lerpedAngel = 0.0f, t = 0.0f, angle = 0.0f;
  float sumSpeeds = 0.0f, sumSpeedLerp = 0.0f, targetSumSpeed = 0.0f;
  bool isSumSpeed = false;
  engine::Color targetColor{1, 1, 1, 1};

  void Start() override;
  void Update() override;
  void SetTargetSumSpeed(float target, const engine::Color& color);
  void AddNewSpeed(float kmh) { sumSpeeds += kmh; }
  void ShowSumSpeed();
  void HideSumSpeed();
  static std::string GetFixedString(int value);

 private:
  void UpdateSum();
  engine::Ref<vehicle::Car> currentCar;
};

// The nitro gauge: the fill of the car's bottles, the chain zone, and the art for 1 to 3 bottles.
class NitroDisplay : public engine::Component {
 public:
  engine::Ref<engine::Object> rootView;
  engine::Ref<engine::Renderer> progress;  // "_MainTexture", "_fill", "_superPos", "_superLength"
  std::vector<std::shared_ptr<const engine::Sprite>> nitroBgs;   // for 1, 2 and 3 bottles
  std::vector<std::shared_ptr<engine::Texture>> nitrosViews;     // for 1, 2 and 3 bottles
  engine::Ref<engine::SpriteRenderer> bgRenderer;
  bool carCaptured = false;
  int nitroCount = -1;
  float percent = 0.0f;
  int optimize = 0;

  void Update() override;

 private:
  engine::Ref<vehicle::Car> currentCar;
};

}  // namespace race
