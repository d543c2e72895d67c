/*
 * Keeps one racer's clock, track position and lap count, advanced by ProcessLap between StartTimer
 * and StopTimer or SetEndTime. The clock runs on each active step, while the position is sampled
 * less often until the last stretch. Samples tick off checkpoints in order, and a full set lets
 * LapFinished count the lap and raise its time.
 */
#include "race/game_player.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "engine/time.h"
#include "network/game_session.h"
#include "vehicle/car.h"
#include "vehicle/path_curve.h"

namespace race {

GamePlayer::GamePlayer() = default;

GamePlayer::GamePlayer(engine::Object* car) : carObj(car) {
  if (car) currentCar = car->GetComponent<vehicle::Car>();
}

GamePlayer::GamePlayer(vehicle::Car* car, std::string name) : nickName(std::move(name)), currentCar(car) {
  if (car) carObj = &car->gameObject();
}

GamePlayer::GamePlayer(vehicle::Car* car, std::shared_ptr<Zandrel::ZandrelPlayer> participant)
    : currentCar(car), player(std::move(participant)) {
  if (car) carObj = &car->gameObject();
  if (player) nickName = player->nickname();
}

void GamePlayer::StartTimer() {
  playing = true;
  time = 0.0f;
  // The random delay of up to 0.1 s can spread the racers' samples over different steps.
  nextProcessTime = engine::Time::fixedTime() + engine::Random::Range(0.0f, 0.1f);
}

void GamePlayer::StopTimer() {
  playing = false;
  ended = true;
}

void GamePlayer::SetEndTime(float t) {
  time = t;
  ended = true;
}

engine::Vector3 GamePlayer::CarPosition() const {
  if (vehicle::Car* car = currentCar.get()) return car->GetPosition();
  if (engine::Object* o = carObj.get()) return o->transform().position();
  return engine::Vector3(0.0f);
}

void GamePlayer::ProcessLap(vehicle::PathCurve& mainWay) {
  if (!playing || ended) return;
  const float dt = engine::Time::fixedDeltaTime();
  time += dt;
  revreseTime = isReverse ? revreseTime + dt : 0.0f;
  if (wayLength == -1.0f) wayLength = mainWay.lenght;
  const float now = engine::Time::fixedTime();
  if (now < nextProcessTime && normalProgress < kEveryStepFrom) return;
  nextProcessTime = now + kSampleInterval;
  // A racer that lost its car, or a track without length, keeps its place.
  if (!carObj && !currentCar) return;
  if (!(wayLength > 0.0f)) return;

  progress = mainWay.PosToProgress(CarPosition());
  normalProgress = progress / wayLength;
  // Crossing the line of a loop also reads as reverse, but the next forward sample clears it well
  // before IsInverse's one second.
  isReverse = normalProgress < lastNormalProgress;

  // Progress 0.37 gives k = 3, marked only if 0 to 2 are; a cut from 2 to 5 leaves 5 false, and
  // 1.0 is clamped to 9.
  const int k = std::clamp(static_cast<int>(std::floor(normalProgress * kCheckPoints)), 0, kCheckPoints - 1);
  checkPoints[k] = std::all_of(checkPoints.begin(), checkPoints.begin() + k, [](bool b) { return b; });

  if (mainWay.loop) {
    // A loop finishes on the wrap past the line; an open track has none, so it finishes on the
    // sample after one at 0.95 or more.
    if (IsLapOk() && normalProgress < 0.1f && lastNormalProgress > 0.95f) LapFinished();
  } else if (IsLapOk() && lastNormalProgress >= 0.95f) {
    LapFinished();
  }
  lastNormalProgress = normalProgress;
}

bool GamePlayer::IsLapOk() const {
  return std::all_of(checkPoints.begin(), checkPoints.end(), [](bool b) { return b; });
}

void GamePlayer::LapFinished() {
  checkPoints.fill(false);
  ++lap;
  if (onLapFinished.HasSubscribers()) onLapFinished.Raise(time - lastLapTime);
  lastLapTime = time;
}

void GamePlayer::ResetInverse() {
  isReverse = false;
  revreseTime = -1.0f;
  lastNormalProgress = normalProgress;
}

}  // namespace race
