#pragma once
// The AI driver on every race car. On an opponent's car it drives: each physics step it senses
// where the car is on the track and writes the steering; cooperative routines decide gas, brake,
// drift manoeuvres, side steps around other cars and nitro presses. On the player's car it only
// senses, so that the opponents know where the player is.
#include <cstdint>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace vehicle {

class Car;

enum class AIType : int32_t { None = 0, Player = 1, Opponent = 2 };

class AICAR : public engine::Component {
 public:
  AIType aiType = AIType::None;
  bool hitToPlayer = true;
  bool syncWithPlayer = true;
  static std::vector<AICAR*>& aiList();  // every driver of the current run
  std::vector<AICAR*> opponnents;
  Car* car = nullptr;
  engine::Transform* trans = nullptr;
  bool go = false;
  float rW1 = 1.0f, rW2 = 1.0f;
  float goWeight = 0.0f;
  bool working = false;
  engine::Vector3 roadPos{0.0f};
  float wayProgress = -1000.0f;
  engine::Vector3 forwad{0.0f, 0.0f, 1.0f}, right{1.0f, 0.0f, 0.0f};
  engine::Vector3 moveTargetPoint_bySpeed{0.0f};
  engine::Vector3 targetDir_bySpeed{0.0f};
  float roadAngle_bySpeed = 0.0f;
  float inputSteer = 0.0f;
  float inputExtrude = 0.0f;
  float steerTarget = 0.0f, steerSpeed = 0.0f;
  float gassMul = 1.0f;
  float nextChecktime_0_1F = 0.0f;
  float difficultyGassIntencity = 1.0f;
  float _deltaPow = 0.0f;
  float lastDrift = 0.0f;
  AICAR* player = nullptr;
  // State of the drive routine between its waits.
  float timeOut = 0.0f, disTemp = 0.0f, pow = 0.0f;

  void GO();
  void STOP();
  void SetDeltaPowerThanPlayer(int deltaPower);
  AICAR* GetPlayer();

  void ACT_Steer(float value, float speed) {
    steerTarget = value;
    steerSpeed = speed;
  }
  void ACT_Gas_On();
  void ACT_Gas_Off();
  void ACT_Break_On();
  void ACT_Break_Off();
  void AI_SPEEDC_CONTROL();
  float GetSpeedKM() const;
  float RepeateProgress(float progress) const;
  engine::Vector3 ProgresToRoadPosition(float progress) const;
  engine::Vector3 ProgresToRoadPosition(float progress, float side) const;
  float GetWayDistance(float p1, float p2) const;
  bool IsCloseRight(float dis) const;
  bool IsCloseLeft(float dis) const;
  bool IsCloseFront(float dis) const;
  bool IsCloseBack(float dis) const;
  AICAR* GetNearestProgressOpponent() const;

  engine::Routine AI_MAIN();
  engine::Routine AI_DRIVE(int d);
  engine::Routine AI_DRIFT(int d);
  engine::Routine AI_WAIT(float time);
  engine::Routine END_AI_FUNC();
  engine::Routine AI_NITRO();
  engine::Routine AI_OnNitroPickUp();
  engine::Routine PressNitro();

  // The sensing step; also run once by GO.
  void Sense();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;

 private:
  bool TrackReady() const;
};

}  // namespace vehicle
