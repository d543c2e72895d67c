// Motion, steering and drift of the car.
#include <cmath>

#include "core/util_old.h"
#include "engine/time.h"
#include "vehicle/car.h"
#include "vehicle/detail/skidmark_maker.h"

namespace vehicle {

using engine::Vector3;
namespace Mathf = engine::Mathf;

// Yaw is in degrees, with 0 along +z and 90 along +x; 20 m/s for 0.02 s at yaw 0 gives 0.4 m along
// z.
Vector3 Car::GetDeltaMoveInDeltaTime(float dt, float spd, float yaw) {
  const float r = yaw * Mathf::Deg2Rad;
  return {std::sin(r) * dt * spd, 0.0f, std::cos(r) * dt * spd};
}

// Steering weakens with speed, from maxSteer at rest to minSteer at 45 m/s. With handling 75 that
// is 37.5 down to about 4.2, and maxSteer rises to about 57.7 below 40 km/h. The result is stored
// in steer, which SimulateMove also uses for the wheel angle.
float Car::GetDeltaRotInDeltaTime(float dt, float spd, float steerInput) {
  const float handeling = currentCarStatus.handeling;
  const float minSteer = handeling / 18.0f;
  const float maxSteer = (speed + nitroSpeed) * 3.6f < 40.0f ? handeling / 1.3f : handeling * 0.5f;
  steer = Mathf::Lerp(maxSteer, minSteer, std::fabs(spd) / 45.0f);
  // The factor spd means that a standing car does not turn and a reversing one turns the opposite
  // way.
  return spd * steerInput / 3.0f * steer * dt;
}

// The right wheel copies the angle eased for the left one, so without the left anchor neither
// turns.
void Car::FrontWheels(float target, float rate) {
  if (!wheelFL) return;
  const float dt = engine::Time::fixedDeltaTime();
  const Vector3 e = wheelAngles_.Get(*wheelFL);
  const float yaw = Mathf::LerpAngle(e.y, target, rate * dt);
  wheelAngles_.Set(*wheelFL, {e.x, yaw, e.z});
  if (wheelFR) wheelAnglesR_.SetLike(*wheelFR, {e.x, yaw, e.z}, wheelAngles_);
}

void Car::SetDriftRoll(float target, float rate) {
  if (!driftPivot) return;
  const Vector3 e = driftAngles_.Get(*driftPivot);
  driftAngles_.Set(*driftPivot, {e.x, e.y, Mathf::LerpAngle(e.z, target, rate * engine::Time::fixedDeltaTime())});
}

// One branch decides the speed, in order of priority: a blocked car, the brake, a drift, then the
// throttle. A drifting car therefore pulls toward 10 m/s whatever the throttle says.
void Car::SimulateMove() {
  const float dt = engine::Time::fixedDeltaTime();
  const CarStatus& st = currentCarStatus;
  if (!canMove) {
    speed = Mathf::Lerp(speed, 0.0f, 2.0f * dt);
  } else if (InputBrake != 0.0f) {
    speed = Mathf::Lerp(speed, 0.0f, 0.5f * dt);
  } else if (isInDrift) {
    speed = Mathf::Lerp(speed, 10.0f, 0.25f * dt);
  } else if (InputMove > 0.0f) {
    const float g = Mathf::Clamp(InputMove, 0.3f, 1.3f);
    const float base = g * st.acceleration / 10.0f;
    const float k = (speed + nitroSpeed) * 3.6f;
    float increase = base;
    if (k >= 100.0f) {
      // Above 100 km/h the gain fades with the square of the way to top speed. With topSpeed 60
      // and g = 1 the end is 216 km/h, so at 158 km/h f is 0.5 and 75 percent of the gain is left.
      const float f = (k - 100.0f) / (g * st.topSpeed * 3.6f - 100.0f);
      // 0 / 0 when the gas band is empty and the car sits right on it: no gain rather than NaN.
      increase = std::isnan(f) ? 0.0f : Mathf::Lerp(base, 0.0f, f * f);
    }
    speed += increase * dt;
  } else if (InputMove < 0.0f) {
    speed = Mathf::Lerp(speed, nitroSpeed - st.topSpeed / 3.0f, st.acceleration / 100.0f * dt);
  } else if (InputMove == 0.0f) {
    // Coasting eases toward nitroSpeed at a third of the rate used for reversing.
    speed = Mathf::Lerp(speed, nitroSpeed, st.acceleration / 300.0f * dt);
  }

  engine::Transform& t = transform();
  const float h = RotationY * Mathf::Deg2Rad;
  // The car travels along RotationY, while the transform's visible yaw only trails it through the
  // LerpAngle below.
  t.set_position(t.position() + Vector3(std::sin(h), 0.0f, std::cos(h)) * (speed + nitroSpeed) * dt +
                 SecondaryVelocity * dt);
  // There is no steering in the air, and steer then keeps its last value for the front wheels.
  if (!isInAre) RotationY += GetDeltaRotInDeltaTime(dt, speed, InputSteer);
  const Vector3 e = yawAngles_.Get(t);
  yawAngles_.Set(t, {e.x, Mathf::LerpAngle(e.y, RotationY, 15.0f * dt), e.z});
  if (isInDrift && !isInAre)
    FrontWheels(driftValue * -45.0f, 4.0f);
  else
    FrontWheels(InputSteer * steer, 8.0f);
}

void Car::SimulateDrift() {
  const float dt = engine::Time::fixedDeltaTime();
  if (isInDrift && !isInAre) driftDistance += deltaForward;
  // Braking time drains twice as fast as it builds up, and steering time five times as fast with a
  // cap of 2 s.
  brakeTime = std::fmax(brakeTime + (InputBrake > 0.0f ? dt : -2.0f * dt), 0.0f);
  steerTime = Mathf::Clamp(steerTime + (std::fabs(InputSteer) > 0.39f ? dt : -5.0f * dt), 0.0f, 2.0f);

  float k = (speed + nitroSpeed) * 3.6f;
  auto start = [&] {
    // Starting from 2, the brake timer stays above 0.1 for about 0.95 s after release, so the
    // drift can be renewed without braking. A renewal neither raises the event nor resets the
    // distance.
    brakeTime = 2.0f;
    if (!isInDrift) {
      onDriftStart.Raise();
      driftDistance = 0.0f;
    }
    isInDrift = true;
  };
  if (brakeTime > 0.1f && k > 80.0f && std::fabs(InputSteer) > 0.39f) start();
  k = (speed + nitroSpeed) * 3.6f;
  // Long hard steering starts a drift without the brake; with handling 75 it takes more than about
  // 0.61 s.
  if (k > 120.0f && steerTime > currentCarStatus.handeling / 350.0f + 0.4f && std::fabs(InputSteer) > 0.6f) {
    start();
    k = (speed + nitroSpeed) * 3.6f;
  }

  float target = 0.0f, damp = 3.0f, stiffness = 7.0f;
  // The end speed lies below both entry speeds, so a drift does not flicker on and off at one
  // limit. After long steering, letting go ends it in about 0.38 s.
  if (k < 75.0f || steerTime < 0.1f) {
    if (isInDrift) {
      onDriftEnd.Raise(driftDistance);
      isInDrift = false;
    }
    InputDrift = 0.0f;
  } else if (isInDrift && InputSteer != 0.0f && !std::isnan(InputSteer)) {
    // A steered drift swings toward the input with the stiffer spring; otherwise the target is 0
    // and driftValue settles back.
    InputDrift = Mathf::Clamp(InputSteer, -1.0f, 1.0f);
    target = InputDrift;
    damp = 4.0f;
    stiffness = 11.0f;
  } else {
    InputDrift = 0.0f;
  }
  driftValue = Velmo::Core::Util_old::Spring(driftValue, target, driftSpringBuffer, damp, stiffness);
  if (isInDrift)
    SetDriftRoll(driftValue * 35.0f, 3.0f);
  else
    SetDriftRoll(driftValue * 30.0f, 6.0f);
  SetSkidMarks(isInDrift && !isInAre);
}

// The side offset gathers four times the secondary velocity and shrinks by about a tenth per
// second. Full input turns the wheels 20 degrees here, as steer is not recomputed on this path.
void Car::SimulateMoveInCraft() {
  const float dt = engine::Time::fixedDeltaTime();
  SecondaryPosEffect += SecondaryVelocity * dt * 4.0f;
  SecondaryPosEffect += (Vector3(0.0f) - SecondaryPosEffect) * Mathf::Clamp01(0.1f * dt);
  if (isInDrift && !isInAre)
    FrontWheels(driftValue * -65.0f, 4.0f);
  else
    FrontWheels(InputSteer * 20.0f, 8.0f);
}

// InputDrift alone drives the swing and the skid marks; isInDrift and the drift events are left
// untouched.
void Car::SimulateDriftInCraft() {
  if (InputDrift != 0.0f)
    driftValue = Velmo::Core::Util_old::Spring(driftValue, InputDrift, driftSpringBuffer, 4.0f, 11.0f);
  else
    driftValue = Velmo::Core::Util_old::Spring(driftValue, InputDrift, driftSpringBuffer, 3.0f, 7.0f);
  if (InputDrift == 0.0f)
    SetDriftRoll(driftValue * 30.0f, 6.0f);
  else
    SetDriftRoll(driftValue * 35.0f, 3.0f);
  SetSkidMarks(std::fabs(InputDrift) > 0.2f);
}

void Car::DriftStart() {
  onDriftStart.Raise();
  driftDistance = 0.0f;
}

// Outside a drift this does nothing, so listeners do not get a second end for the same drift.
void Car::DriftEnd() {
  if (!isInDrift) return;
  onDriftEnd.Raise(driftDistance);
  isInDrift = false;
}

void Car::SetSkidMarks(bool on) {
  for (SkidmarkMaker* s : skidmarks)
    if (s) s->SetDrawing(on);
}

}  // namespace vehicle
