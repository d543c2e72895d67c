/*
 * Drives the opponents' cars and keeps track of where each driver is along the main path. GO takes
 * a first reading with Sense and, on an opponent, starts AI_MAIN; from then on FixedUpdate calls
 * Sense each physics step. The two sides meet in shared fields: Sense writes the road angle, side
 * offset and gas multiplier, while the routines read them and set gas, brake and a steering target
 * that Sense then eases towards. Drivers see each other through opponnents, which Awake and
 * OnDestroy keep up to date.
 */
#include "vehicle/ai_car.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "vehicle/car.h"
#include "vehicle/car_collider_physics.h"
#include "vehicle/path_curve.h"
#include "vehicle/race_services.h"
#include "vehicle/share_resource.h"

namespace vehicle {

using engine::Vector3;
namespace Mathf = engine::Mathf;
namespace Vec3 = engine::Vec3;

namespace {

struct Drivers {
  std::vector<AICAR*> all;
};

float Now() { return engine::Time::fixedTime(); }
float Step() { return engine::Time::fixedDeltaTime(); }

// The helpers below with the main path looked up once by the caller.
float Repeat(float progress, const PathCurve* way) {
  // Without a usable length the progress comes back unchanged, which also avoids a modulo by zero.
  // On a path of length 1000, 1050 becomes 50.
  if (!way || !(way->lenght > 0.0f)) return progress;
  return std::fmod(progress, way->lenght);
}

// Signed gap along the loop by the shorter way: on a length of 1000, 990 against 10 gives 980,
// more than half, so it becomes -20. It corrects by one lap at most, so it expects both values to
// lie within one lap.
float WayDistance(float p1, float p2, const PathCurve* way) {
  float d = p1 - p2;
  if (!way) return d;
  const float length = way->lenght;
  if (std::fabs(d) > length * 0.5f) d += d > 0.0f ? -length : length;
  return d;
}

}  // namespace

std::vector<AICAR*>& AICAR::aiList() { return engine::State<Drivers>().all; }

void AICAR::Awake() {
  hitToPlayer = syncWithPlayer = true;
  rW1 = engine::Random::Range(0.8f, 1.2f);
  rW2 = engine::Random::Range(0.8f, 1.2f);
  car = GetComponent<Car>();
  trans = &transform();
  auto& drivers = aiList();
  // Linking both ways here makes the lists complete whatever the order in which drivers wake. This
  // driver joins the shared list only afterwards, so it never becomes its own opponent.
  for (AICAR* other : drivers) {
    other->opponnents.push_back(this);
    opponnents.push_back(other);
  }
  drivers.push_back(this);
}

void AICAR::Start() {
  if (car && car->carCollidPhysics) {
    car->carCollidPhysics->onTriggerEnter += [this](engine::Collider& other) {
      if (go && other.gameObject().CompareTag("NitroPickUp")) {
        // A second pickup replaces a press still waiting from the first, so the two do not stack.
        StopRoutine("AI_OnNitroPickUp");
        StartRoutine(AI_OnNitroPickUp(), "AI_OnNitroPickUp");
      }
    };
  }
  player = GetPlayer();
}

// The other drivers hold raw pointers to this one, both in opponnents and in their cached player,
// so both must be cleared before it goes.
void AICAR::OnDestroy() {
  auto& drivers = aiList();
  std::erase(drivers, this);
  for (AICAR* other : drivers) std::erase(other->opponnents, this);
  if (player == this) player = nullptr;
  for (AICAR* other : drivers)
    if (other->player == this) other->player = nullptr;
}

const engine::MethodTable& AICAR::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("GO", &AICAR::GO)
                                               .Add("STOP", &AICAR::STOP)
                                               .Add("AI_MAIN", &AICAR::AI_MAIN)
                                               .Add("AI_NITRO", &AICAR::AI_NITRO)
                                               .Add("AI_OnNitroPickUp", &AICAR::AI_OnNitroPickUp);
  return table;
}

bool AICAR::TrackReady() const {
  const PathCurve* way = RaceServices::mainWay();
  return way && way->lenght > 0.0f;
}

void AICAR::GO() {
  if (!car) return;
  if (!TrackReady()) {
    engine::Log::Error("AICAR '" + gameObject().name() +
                       "': no track to drive on (the race has no main path with length)");
    return;
  }
  PathCurve* way = RaceServices::mainWay();
  nextChecktime_0_1F = 0.0f;
  working = true;
  const Vector3 p = trans->position();
  wayProgress = way->PosToProgress(p);
  roadPos = ProgresToRoadPosition(wayProgress);
  inputExtrude = Vec3::Magnitude(roadPos - p) * Mathf::Sign(Vec3::Dot(trans->right(), p - roadPos));
  // Sensing comes before AI_MAIN starts, because AI_DRIVE steers from the road angle computed
  // there.
  Sense();
  if (aiType == AIType::Opponent) {
    car->ctrlType = Car::CarCtrlType::aiInput;
    car->canMove = true;
    go = true;
    StopRoutine("AI_MAIN");
    StartRoutine(AI_MAIN(), "AI_MAIN");
    steerTarget = inputSteer = 0.0f;
    car->InputSteer = 0.0f;
  }
}

void AICAR::STOP() {
  StopRoutine("AI_MAIN");
  StopRoutine("AI_NITRO");
  StopRoutine("AI_OnNitroPickUp");
  if (!car) return;
  car->InputBrake = 1.0f;
  car->InputMove = 0.0f;
}

void AICAR::SetDeltaPowerThanPlayer(int deltaPower) {
  _deltaPow = static_cast<float>(deltaPower);
  difficultyGassIntencity = ShareResource::instance().ai_deltaPowerToMul.Evaluate(_deltaPow);
}

AICAR* AICAR::GetPlayer() {
  if (player) return player;
  for (AICAR* o : opponnents)
    if (o->aiType == AIType::Player) return player = o;
  return nullptr;
}

void AICAR::ACT_Gas_On() {
  if (car) car->InputMove = difficultyGassIntencity * gassMul;
}
void AICAR::ACT_Gas_Off() {
  if (car) car->InputMove = 0.0f;
}
void AICAR::ACT_Break_On() {
  if (car) car->InputBrake = 1.0f;
}
void AICAR::ACT_Break_Off() {
  if (car) car->InputBrake = 0.0f;
}
void AICAR::AI_SPEEDC_CONTROL() {
  if (car) car->InputBrake = 0.0f;
  ACT_Gas_On();
}

float AICAR::GetSpeedKM() const { return car ? car->GetSpeedKM() : 0.0f; }

float AICAR::RepeateProgress(float progress) const { return Repeat(progress, RaceServices::mainWay()); }

Vector3 AICAR::ProgresToRoadPosition(float progress) const {
  const PathCurve* way = RaceServices::mainWay();
  return way ? way->ProgressToPos(Repeat(progress, way)) : Vector3(0.0f);
}

Vector3 AICAR::ProgresToRoadPosition(float progress, float side) const {
  const PathCurve* way = RaceServices::mainWay();
  return way ? way->ProgressToSidePos(Repeat(progress, way), side) : Vector3(0.0f);
}

float AICAR::GetWayDistance(float p1, float p2) const { return WayDistance(p1, p2, RaceServices::mainWay()); }

// With dis 3, d is 5: the right counts as close once the offset exceeds 5, or when a driver within
// 4 units of progress lies less than 5 to the right. A gap of exactly 0 counts for neither side.
bool AICAR::IsCloseRight(float dis) const {
  const float d = dis + 2.0f;
  if (inputExtrude > 10.0f - d) return true;
  const PathCurve* way = RaceServices::mainWay();
  for (const AICAR* o : opponnents) {
    if (!(std::fabs(WayDistance(o->wayProgress, wayProgress, way)) < 4.0f)) continue;
    const float gap = o->inputExtrude - inputExtrude;
    if (gap > 0.0f && gap < d) return true;
  }
  return false;
}

bool AICAR::IsCloseLeft(float dis) const {
  const float d = dis + 2.0f;
  if (inputExtrude < d - 10.0f) return true;
  const PathCurve* way = RaceServices::mainWay();
  for (const AICAR* o : opponnents) {
    if (!(std::fabs(WayDistance(o->wayProgress, wayProgress, way)) < 4.0f)) continue;
    const float gap = inputExtrude - o->inputExtrude;
    if (gap > 0.0f && gap < d) return true;
  }
  return false;
}

bool AICAR::IsCloseFront(float dis) const {
  for (const AICAR* o : opponnents) {
    const float ahead = o->wayProgress - wayProgress;
    if (ahead > 0.0f && ahead < dis + 4.0f && std::fabs(o->inputExtrude - inputExtrude) < 3.0f) return true;
  }
  return false;
}

bool AICAR::IsCloseBack(float dis) const {
  for (const AICAR* o : opponnents) {
    const float behind = wayProgress - o->wayProgress;
    if (behind > 0.0f && behind < dis + 4.0f && std::fabs(o->inputExtrude - inputExtrude) < 3.0f) return true;
  }
  return false;
}

AICAR* AICAR::GetNearestProgressOpponent() const {
  if (!TrackReady()) return nullptr;
  AICAR* nearest = nullptr;
  float best = 10000.0f;
  for (AICAR* o : opponnents) {
    const float d = std::fabs(o->wayProgress - wayProgress);
    if (d < best) {
      best = d;
      nearest = o;
    }
  }
  return nearest;
}

void AICAR::FixedUpdate() {
  if (working) Sense();
}

void AICAR::Sense() {
  PathCurve* way = RaceServices::mainWay();
  if (!car || !way || !(way->lenght > 0.0f)) return;
  const float now = Now(), dt = Step();
  // Projection onto the path runs at most about ten times a second; heading, offset and steering
  // below are refreshed on every call.
  const bool check = now > nextChecktime_0_1F;
  if (check) nextChecktime_0_1F = now + 0.1f;
  const Vector3 p = trans->position();
  if (check) {
    wayProgress = way->PosToProgress(p);
    roadPos = way->ProgressToPos(Repeat(wayProgress, way));
  }
  forwad = trans->forward();
  right = trans->right();
  if (check) {
    // The aim point lies 8 to 40 units ahead, growing with speed: 5 km/h gives 8, 100 km/h gives
    // 40. It uses the side offset from before this call, since inputExtrude is recomputed further
    // down.
    moveTargetPoint_bySpeed =
        way->ProgressToSidePos(Repeat(wayProgress + Mathf::Clamp(GetSpeedKM(), 8.0f, 40.0f), way), inputExtrude);
    targetDir_bySpeed = Vec3::Normalized(moveTargetPoint_bySpeed - p);
  }
  roadAngle_bySpeed = Vec3::Angle(targetDir_bySpeed, forwad) * Mathf::Sign(Vec3::Dot(right, targetDir_bySpeed));
  inputExtrude = Vec3::Magnitude(roadPos - p) * Mathf::Sign(Vec3::Dot(right, p - roadPos)) * 0.2f;
  inputSteer = Mathf::Lerp(inputSteer, steerTarget, steerSpeed * dt);
  if (go) {
    goWeight = Mathf::MoveTowards(goWeight, 1.0f, dt);
    car->InputSteer = goWeight * inputSteer;
  }
  // Adapts the gas to the distance from the player; the result reaches the car at the next
  // ACT_Gas_On.
  if (check && syncWithPlayer && aiType == AIType::Opponent) {
    if (AICAR* p1 = GetPlayer(); p1 && p1->car)
      gassMul =
          ShareResource::instance().aiDeltaDistanceToAdditiveGas.Evaluate(RaceServices::GetDeltaPos(*car, *p1->car));
  }
}

// Counts physics steps, so 0.3 s at a step of 0.02 s takes about 15 of them; zero or less returns
// without waiting.
engine::Routine AICAR::AI_WAIT(float time) {
  float t = time;
  while (t > 0.0f) {
    t -= Step();
    co_await engine::NextPhysicsStep();
  }
}

engine::Routine AICAR::END_AI_FUNC() { co_return; }

engine::Routine AICAR::AI_MAIN() {
  StartRoutine(AI_NITRO(), "AI_NITRO");
  for (;;) {
    co_await AI_DRIVE(3);
    // AI_DRIVE can finish without a single wait when it neither drifts nor side-steps; this wait
    // keeps the loop from spinning forever within one step.
    co_await engine::NextPhysicsStep();
  }
}

engine::Routine AICAR::AI_DRIVE(int d) {
  if (d <= 0) co_return;
  co_await AI_DRIFT(d - 1);
  AI_SPEEDC_CONTROL();
  ACT_Steer(ShareResource::instance().ai_roadAngleToSteer.Evaluate(roadAngle_bySpeed) * 0.8f, 100.0f);
  // Side step to the right: an offset of 0.2 to 0.3 is added to the clamped road steering for 0.24
  // to 0.48 s, rW1 included. A road angle of 6 with an offset of 0.25 gives 0.4 + 0.25 = 0.65. It
  // ends early once the right side gets close.
  if (IsCloseLeft(3.0f)) {
    timeOut = engine::Random::Range(0.3f, 0.4f) * rW1;
    disTemp = engine::Random::Range(2.0f, 4.0f);
    pow = engine::Random::Range(0.2f, 0.3f);
    while (timeOut > 0.0f) {
      timeOut -= Step();
      ACT_Steer(Mathf::Clamp(roadAngle_bySpeed / 15.0f, -0.7f, 0.7f) + pow, 100.0f);
      co_await engine::NextPhysicsStep();
      AI_SPEEDC_CONTROL();
      if (IsCloseRight(disTemp)) break;
    }
  }
  // Mirror step to the left, tested after the first one, so a move right that came too close to
  // something is answered in the same pass.
  if (IsCloseRight(3.0f)) {
    // Here `pow` is the duration and `timeOut` the steering offset.
    pow = engine::Random::Range(0.3f, 0.4f) * rW2;
    disTemp = engine::Random::Range(2.0f, 4.0f);
    timeOut = engine::Random::Range(0.2f, 0.3f);
    while (pow > 0.0f) {
      pow -= Step();
      ACT_Steer(Mathf::Clamp(roadAngle_bySpeed / 15.0f, -0.7f, 0.7f) - timeOut, 100.0f);
      co_await engine::NextPhysicsStep();
      AI_SPEEDC_CONTROL();
      if (IsCloseLeft(disTemp)) break;
    }
  }
  co_await END_AI_FUNC();
}

engine::Routine AICAR::AI_DRIFT(int d) {
  if (d <= 0) co_return;
  // The chance is drawn only when angle, speed and the 4 s pause allow a drift, and again on each
  // pass until it succeeds. With both weights at 1 that means over 15 degrees and over 70 km/h.
  if (std::fabs(roadAngle_bySpeed) > 15.0f * rW2 && GetSpeedKM() > 70.0f * rW1 && Now() - lastDrift > 4.0f &&
      engine::Random::Range(0, 100) < 40) {
    lastDrift = Now();
    ACT_Gas_Off();
    ACT_Break_On();
    co_await AI_WAIT(0.3f * rW1);
    // An angle of 20 gives 0.5, and the limit of 0.9 is reached at 36.
    ACT_Steer(Mathf::Clamp(roadAngle_bySpeed / 40.0f, -0.9f, 0.9f), 30.0f);
    ACT_Break_Off();
    ACT_Gas_On();
    co_await AI_WAIT(0.3f * rW1);
    ACT_Steer(Mathf::Clamp(roadAngle_bySpeed / 40.0f, -0.9f, 0.9f), 30.0f);
  }
  ACT_Break_Off();
  co_await END_AI_FUNC();
}

engine::Routine AICAR::PressNitro() {
  if (car) car->InputNitro = true;
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  if (car) car->InputNitro = false;
}

engine::Routine AICAR::AI_NITRO() {
  // About nine in ten drivers press early, 1 to 4 s after the start; their next press then comes
  // 10 to 25 s later, the sum of the two waits.
  if (engine::Random::value() < 0.9f) {
    co_await engine::WaitSeconds(engine::Random::Range(1.0f, 4.0f));
    co_await PressNitro();
    co_await engine::WaitSeconds(engine::Random::Range(4.0f, 10.0f));
  }
  for (;;) {
    co_await engine::WaitSeconds(engine::Random::Range(6.0f, 15.0f));
    co_await PressNitro();
  }
}

engine::Routine AICAR::AI_OnNitroPickUp() {
  if (engine::Random::value() < (_deltaPow < -5.0f ? 0.6f : 0.8f)) {
    co_await engine::WaitSeconds(engine::Random::Range(1.0f, 2.0f));
    co_await PressNitro();
    co_await engine::WaitSeconds(engine::Random::Range(4.0f, 10.0f));
  }
}

}  // namespace vehicle
