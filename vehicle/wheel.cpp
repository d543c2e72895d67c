/*
 * Each working Update turns the spin transform by the distance travelled so far, applies any new
 * roll angle, then calls Placement, which re-seats the wheel on the ground and springs the contact
 * point separately from the transform.
 */
#include "vehicle/wheel.h"

#include "core/util_old.h"
#include "engine/physics.h"
#include "engine/random.h"

namespace vehicle {

using engine::Vector3;
namespace Vec3 = engine::Vec3;

void wheel::Init() {
  if (inited) return;
  _transform = &transform();
  // Must precede Placement, which adds the distance from lastPos to deltaForward.
  lastPos = _transform->position();
  scale = _transform->localScale().y;
  RasScale = Radius * scale;
  _parent = _transform->parent() ? _transform->parent() : _transform;
  rayCastFrame = engine::Random::Range(0, 10);
  wheelPos = _transform->position() - Vec3::up * RasScale;
  Placement(true);
  inited = true;
}

void wheel::SetFade(bool v) {
  if (view) view->SetActive(v);
}

void wheel::Update() {
  if (!working) {
    lastWorkingMode = false;
    return;
  }
  // A roll about z alone: the Euler composition reduces to this one rotation.
  if (spin) spin->set_localRotation(engine::Quat::AngleAxis(deltaForward / RasScale * 57.29578f, Vec3::forward));
  // shownAngle_ starts as NAN, which equals nothing, so the first pass writes the rotation.
  if (angle != shownAngle_) {
    transform().set_localRotation(engine::Quat::AngleAxis(angle, Vec3::forward));
    shownAngle_ = angle;
  }
  Placement(false);
}

void wheel::Placement(bool force) {
  engine::Transform& t = transform();
  myPos = t.position();
  deltaForward += Vec3::Magnitude(myPos - lastPos);
  lastPos = myPos;
  const int n = rayCastFrame + 1;
  // A count of 5 gives n = 6, which casts and restarts at 0; the random start staggers wheels.
  rayCastFrame = n > 5 ? 0 : n;
  rayCast = force || n > 5;
  if (rayCast) {
    parentPos = _parent ? _parent->position() : myPos;
    engine::RaycastHit hit;
    if (engine::Physics::Linecast(parentPos + Vec3::up * 5.0f, parentPos - Vec3::up * 5.0f, &hit, hitMask)) {
      // With springH 0.15 and RasScale 0.3 the upper limit is 0.375, so the wheel centre hangs at
      // most 0.075 below its anchor.
      distanceToGround = engine::Mathf::Clamp(parentPos.y - hit.point.y, -30.0f * springH, 0.5f * springH + RasScale);
      myPos = parentPos - Vec3::up * (distanceToGround - RasScale);
    } else {
      myPos = parentPos;
    }
  }
  const float previousY = sprigedPos.y;
  sprigedPos = myPos;
  // After a pause the height snaps to myPos instead of springing from a stale one.
  if (lastWorkingMode) {
    sprigedPos.y = Velmo::Core::Util_old::Spring(previousY, myPos.y, springBuffer, 8.0f, 25.0f);
  } else {
    springBuffer = 0.0f;
  }
  wheelPos = sprigedPos - Vec3::up * RasScale;
  // Without a cast the wheel stays where it is: writing its place back would only round it.
  if (rayCast) t.set_position(myPos);
  lastWorkingMode = working;
}

}  // namespace vehicle
