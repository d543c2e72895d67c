#pragma once
// The start of a race: the plain starter, the engine-revving starter with its count-down and
// launch grade, the start page with its waiting text, and the rev meter of the launch view.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "ui/page.h"

namespace engine {
class Animation;
class Camera;
}  // namespace engine

namespace ui {
class CountDowner;
class CustomTextMesh;
}  // namespace ui

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

// The launch view's rev meter: what it shows of the revs and the target band.
class EngineRPMMeter : public engine::Component {
 public:
  float rpm = 1.0f;
  float bestRpm = 3.5f;
  bool lightOn = false;
  bool targetHighlighted = false;
  bool perfectGlow = false;
  bool goodGlow = false;
  engine::Ref<engine::Animation> exitAnim;

  // What the gauge draws: the needle and the best-launch mark turned between the two angles,
  // the light's image and the band colours.
  engine::Ref<engine::Object> aghrabe, bestRpmMark;
  float minRpmAngle = 0.0f, maxRpmAngle = -270.0f;
  int maxRPM = 8;
  engine::Ref<engine::SpriteRenderer> bestRpmLight, ring, BestAreaCurve, BestBestArea;
  std::shared_ptr<const engine::Sprite> greenLight, redLight;
  engine::Ref<engine::Object> goodGlowView, perfectGlowView;
  bool bestbest = false;
  engine::Color goodColor{0.2f, 1.0f, 0.2f, 1.0f}, perfectColor{1.0f, 0.85f, 0.1f, 1.0f};
  engine::Color curveFirstColor = engine::Color::white(), lineFirstColor = engine::Color::white();

  void Start() override;
  void SetRpm(float value);
  void SetBestRpm(float value);
  void SetLight(bool on);
  void ShowGlow(bool good, bool perfect);
  void SetBestBest(bool on);

 private:
  float Angle(float value) const;
};

class GameStarter : public engine::Component {
 public:
  engine::Ref<engine::Camera> startCamera;
  int32_t myPosIndex = 0;

  void StartGame(vehicle::Car* car, int posIndex);
  void SetStartFunc(engine::Object* receiver, std::string method);
  void SetEndFunc(engine::Object* receiver, std::string method);
  void StartedCountDown();
  void End(const std::string& start);
  virtual engine::Routine StartGameAsync();

  vehicle::Car* car() const { return currentCar.get(); }

 protected:
  engine::Ref<vehicle::Car> currentCar;

 private:
  engine::Ref<engine::Object> startObj, endObj;
  std::string startFunc, endFunc;
};

class CountDowndEngineGameStarter : public GameStarter {
 public:
  enum class StartMode : int32_t { bad = 0, good = 1, perfect = 2 };

  std::vector<engine::Ref<engine::Camera>> engineCamera;
  engine::Ref<engine::Object> engineViewroot;
  engine::Ref<EngineRPMMeter> rpmMeter;
  engine::Ref<ui::CountDowner> countDowner;
  engine::Ref<engine::Object> pedal;
  engine::Ref<engine::Object> PedalGlow;
  StartMode startMode = StartMode::bad;
  float rpm = 1.0f;
  float bestRpm = 3.5f;
  // The pedal is worked for the player: held below the target revs, released above them.
  bool autoPedal = false;

  void SetBestRpm(float value);
  // The launch grade of the present revs, shown on the meter.
  void Grade();
  float CalculateStartSpeed() const;
  engine::Routine StartGameAsync() override;
  void FixedUpdate() override;

  bool canRev() const { return canAddGaz; }
  bool pedalClicked() const { return clicked; }

 private:
  bool PedalHeld() const;

  bool canAddGaz = false;
  float rpmSpeed = 0.0f;
  bool clicked = false;
  float goodLimit = 0.65f;
  float perfectLimit = 0.25f;
};

class StartGamePage : public ui::Page {
 public:
  engine::Ref<ui::CustomTextMesh> waitingText;
  engine::Ref<engine::Camera> countDownCamera;

  void SetWaiting(bool on);
  void SetWaitingText(const std::string& text);
  void ShowCountDown();
  void OnFrame() override {}
};

const char* StartModeText(CountDowndEngineGameStarter::StartMode mode);

}  // namespace race
