#pragma once
// One racer of the running race: its time, its place along the track, the ten checkpoints of
// the lap in progress and the laps done. The director advances every racer each physics step.
#include <array>
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/object.h"

namespace Zandrel {
class ZandrelPlayer;
}  // namespace Zandrel

namespace vehicle {
class Car;
class PathCurve;
}  // namespace vehicle

namespace race {

class GamePlayer {
 public:
  using OnLapFinished = engine::Event<float>;  // the lap's time in seconds

  static constexpr int kCheckPoints = 10;
  static constexpr float kSampleInterval = 0.15f;  // seconds between samples before the last stretch
  static constexpr float kEveryStepFrom = 0.85f;   // from here on every step is a sample

  GamePlayer();
  explicit GamePlayer(engine::Object* car);
  GamePlayer(vehicle::Car* car, std::string name);
  GamePlayer(vehicle::Car* car, std::shared_ptr<Zandrel::ZandrelPlayer> participant);

  OnLapFinished onLapFinished;
  std::string nickName;
  engine::Ref<engine::Object> carObj;
  engine::Ref<vehicle::Car> currentCar;
  float normalProgress = 0.0f;
  int lap = 0;
  std::array<bool, kCheckPoints> checkPoints{};
  float time = 0.0f;
  bool playing = false;
  bool ended = false;
  bool left = false;
  std::shared_ptr<Zandrel::ZandrelPlayer> player;

  void StartTimer();
  void StopTimer();
  void SetEndTime(float t);
  // One physics step of length `Time::fixedDeltaTime()` along `mainWay`.
  void ProcessLap(vehicle::PathCurve& mainWay);
  bool IsLapOk() const;
  void LapFinished();
  float GetTotalProgress() const { return static_cast<float>(lap) + normalProgress; }
  bool IsInverse() const { return isReverse && revreseTime > 1.0f; }
  void ResetInverse();

  // Metres along the track at the last sample (-1000 before the first).
  float progressMetres() const { return progress; }
  float lastNormal() const { return lastNormalProgress; }
  float trackLength() const { return wayLength; }

 private:
  engine::Vector3 CarPosition() const;

  float wayLength = -1.0f;
  bool isReverse = false;
  float lastNormalProgress = -1000.0f;
  float progress = -1000.0f;
  float nextProcessTime = 0.0f;
  float revreseTime = 0.0f;
  float lastLapTime = 0.0f;
};

}  // namespace race
