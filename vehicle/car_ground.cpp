// Suspension, air time and ground of the car.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/util_old.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/time.h"
#include "vehicle/car.h"
#include "vehicle/detail/skidmark_maker.h"
#include "vehicle/race_services.h"
#include "vehicle/wheel.h"

namespace vehicle {

using engine::Vector3;
namespace Mathf = engine::Mathf;
namespace Vec3 = engine::Vec3;

namespace {

// The custom number pattern "#.##": at most two decimals, no trailing zeros, no leading zero.
std::string HashDotHash(float v) {
  // Trailing zeros go first, and the point stops that loop, so 100.00 becomes "100" and not "1".
  // Then 1.50 gives "1.5" and 0.75 gives ".75".
  const double rounded = std::round(static_cast<double>(v) * 100.0) / 100.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", rounded);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  // The erase starts after the sign, so -0.50 becomes "-.5".
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  // The pattern has no mandatory digit, so a value that rounds to zero yields an empty text.
  if (s == "0" || s == "-0") s.clear();
  return s;
}

}  // namespace

// The distance is measured at most once per half second for each car and the answer is cached, so
// a car crossing the 35 m limit may switch between the full and the cheap path slightly late.
bool Car::IsNearPlayer() {
  if (ctrlType == CarCtrlType::player) return true;
  const float now = engine::Time::fixedTime();
  if (now > nextNearCheckTime) {
    // Without a local player's car every car takes the full path.
    Car* player = RaceServices::GetCurrentCar();
    prevNearResult = !player || Vec3::Distance(player->transform().position(), transform().position()) < 35.0f;
    nextNearCheckTime = now + 0.5f;
  }
  return prevNearResult;
}

// Sets the car's height and the tilt of its body for one fixed step. Cars near the player probe
// the ground at every step and can fly; the others follow a height that is refreshed only now and
// then.
void Car::SimulateSprings() {
  const float dt = engine::Time::fixedDeltaTime();
  engine::Transform& t = transform();
  const Vector3 p = t.position();
  // In the air the fall branch below integrates velocity itself, so it is measured from the
  // positions only on the ground.
  if (!isInAre) velocity = (p - lastPosition) / dt;
  lastPosition = p;
  acceleration = (velocity - lastVelocity) / dt;
  lastVelocity = velocity;

  // The body leans against the acceleration: 50 m/s² forward gives a pitch target of -5, and the
  // clamp stops it at 10 either way.
  bodyRotationTarget.x = Mathf::Clamp(Vec3::Dot(t.forward(), acceleration) * -0.1f, -10.0f, 10.0f);
  bodyRotationTarget.z = Mathf::Clamp(Vec3::Dot(t.right(), acceleration) * 0.08f, -8.0f, 8.0f);
  if (gearChangeTime > 0.0f) bodyRotationTarget.x = 2.0f;
  bodyRotationTarget.y = 0.0f;

  const Vector3 bodyAngles = body ? bodyAngles_.Get(*body) : Vector3(0.0f);
  float y = p.y;
  wheel* wheels[] = {_wheelFL, _wheelFR, _wheelBL, _wheelBR};
  if (IsNearPlayer()) {
    for (wheel* w : wheels)
      if (w) w->SetWorking(true);
    engine::RaycastHit hit;
    // Ground down to 0.4 m below the origin still counts as contact; anything deeper makes the car
    // airborne.
    if (engine::Physics::Linecast(p + Vec3::up * 3.0f, p - Vec3::up * 0.4f, &hit, hitMask)) {
      // AirEnd must come before the next measurement of velocity, because it reports the fall
      // speed that was integrated in the air.
      if (isInAre) AirEnd();
      isInAre = false;
      // The tilt is recomputed from the four wheel contacts on every fifth grounded step, while
      // the Lerp below eases the chassis toward it on each one.
      if (--skipFrameBodyRotation == 0) {
        skipFrameBodyRotation = 5;
        if (_wheelFL && _wheelFR && _wheelBL && _wheelBR)
          lastBodyRotation = Velmo::Core::Util_old::MakeQuaternionFrom4Point(
              _wheelFL->GetGroundCollidPoint(), _wheelFR->GetGroundCollidPoint(), _wheelBL->GetGroundCollidPoint(),
              _wheelBR->GetGroundCollidPoint(), t.right());
      }
      if (wheelBodyRot)
        wheelBodyRot->set_rotation(engine::Quat::Lerp(wheelBodyRot->rotation(), lastBodyRotation, 5.0f * dt));
      // Other cars snap to the hit point; the player's car reaches it through a spring, which
      // gives the visible suspension travel.
      if (ctrlType != CarCtrlType::player) {
        y = hit.point.y;
      } else {
        y = Velmo::Core::Util_old::Spring(p.y, hit.point.y, bodyYBuffer, 7.0f, 15.0f);
        // The spring may overshoot below the road, so the car is lifted back and the buffer is
        // reversed at 30 percent for a small bounce.
        if (y < hit.point.y) {
          y = hit.point.y;
          bodyYBuffer *= -0.3f;
        }
      }
    } else {
      if (!isInAre) {
        onAirStart.Raise();
        airTime = 0.0f;
      }
      isInAre = true;
      // A climb faster than 4 m/s is cancelled, so a steep ramp does not throw the car high.
      if (velocity.y > 4.0f) velocity.y = 0.0f;
      airTime += dt;
      if (wheelBodyRot) {
        const Vector3 e = chassisAngles_.Get(*wheelBodyRot);
        chassisAngles_.Set(*wheelBodyRot, {Mathf::LerpAngle(e.x, -90.0f, 5.0f * dt), e.y, e.z});
      }
      // Gravity is 20 m/s², hence the half of it here. The height uses the velocity from before
      // its update: from rest with dt 0.02 the car drops 0.004 m and then has -0.4 m/s.
      y = p.y + velocity.y * dt - 10.0f * dt * dt;
      velocity.y -= 20.0f * dt;
    }
  } else {
    for (wheel* w : wheels)
      if (w) w->SetWorking(false);
    // Distant cars probe once in skipFrameCount steps. A counter that is already above the limit
    // restarts at a random value, which spreads the probes of several cars over different steps.
    if (++skipFrame >= skipFrameCount) {
      skipFrame = skipFrame > skipFrameCount ? engine::Random::Range(0, skipFrameCount) : 0;
      engine::RaycastHit hit;
      // The ray reaches 50 m down because the car may be far off the road height; on a miss the
      // last known height remains the target.
      if (engine::Physics::Linecast(p + Vec3::up * 1.5f, p - Vec3::up * 50.0f, &hit, hitMask)) {
        isInAre = false;
        bodyPosyOptimized = hit.point.y;
      }
    }
    y = Mathf::Lerp(p.y, bodyPosyOptimized, 6.0f * dt);
  }
  t.set_position({p.x, y, p.z});
  if (body)
    bodyAngles_.Set(
        *body, Velmo::Core::Util_old::SpringRotation(bodyAngles, bodyRotationTarget, bufferBodyRotaton, 4.0f, 20.0f));
}

// Runs on landing while velocity.y still holds the fall speed. The flight time goes to the
// listeners before it is cleared, and only the local player's flights over 0.6 s show a message.
void Car::AirEnd() {
  onCollidGround.Raise(velocity.y);
  onAirEnd.Raise(airTime);
  if (airTime > 0.6f && RaceServices::GetCurrentCar() == this)
    RaceServices::ShowNotif("زمان پرواز", HashDotHash(airTime) + "ثانیه");
  airTime = 0.0f;
}

void Car::AirStart() {
  onAirStart.Raise();
  airTime = 0.0f;
}

void Car::OnCollidGround(float s) {
  // Downward speed is negative; a fall from rest passes this limit after about 0.2 s.
  if (s < -4.0f) MakeSmokeShot(1);
}

void Car::MakeSmokeShot(int emit) {
  for (SkidmarkMaker* s : skidmarks)
    if (s) s->MakeSmoke(emit);
}

// A missing anchor leaves its wheel pointer null, so users of these pointers check them first.
void Car::AutoFindWheels() {
  engine::Transform* anchors[] = {wheelFL, wheelFR, wheelBL, wheelBR};
  wheel** slots[] = {&_wheelFL, &_wheelFR, &_wheelBL, &_wheelBR};
  for (int i = 0; i < 4; ++i) {
    *slots[i] = anchors[i] ? anchors[i]->gameObject().GetComponentInChildren<wheel>(true) : nullptr;
    if (*slots[i]) (*slots[i])->Init();
  }
}

// Without ground between 3 m above and 10 m below, the car stays where it is, although its wheels
// have been looked up by then.
void Car::PlaceOnGround() {
  AutoFindWheels();
  engine::Transform& t = transform();
  const Vector3 p = t.position();
  engine::RaycastHit hit;
  if (!engine::Physics::Linecast(p + Vec3::up * 3.0f, p - Vec3::up * 10.0f, &hit, hitMask)) return;
  isInAre = false;
  t.set_position({p.x, hit.point.y, p.z});
  // Without this the next step would read the jump as motion: 1 m in 0.02 s would look like 50
  // m/s.
  lastPosition = t.position();
  acceleration = Vector3(0.0f);
  velocity = Vector3(0.0f);
}

}  // namespace vehicle
