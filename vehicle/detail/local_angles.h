#pragma once
// The local Euler angles of a transform, kept beside the rotation they were written as: reading
// back what was written needs no decomposition; a rotation set elsewhere is decomposed.
#include "engine/object.h"

namespace vehicle::detail {

class LocalAngles {
 public:
  engine::Vector3 Get(const engine::Transform& t) {
    if (t.localRotation() != written_) {
      written_ = t.localRotation();
      angles_ = t.localEulerAngles();
    }
    return angles_;
  }
  void Set(engine::Transform& t, const engine::Vector3& e) {
    // The rotation about z, then x, then y, leaving out the turns by zero.
    engine::Quaternion q = e.y != 0.0f ? engine::Quat::AngleAxis(e.y, engine::Vec3::up) : engine::Quat::identity;
    if (e.x != 0.0f) q = q * engine::Quat::AngleAxis(e.x, engine::Vec3::right);
    if (e.z != 0.0f) q = q * engine::Quat::AngleAxis(e.z, engine::Vec3::forward);
    t.set_localRotation(q);
    written_ = t.localRotation();
    angles_ = e;
  }

 private:
  engine::Quaternion written_{0.0f, 0.0f, 0.0f, 0.0f};  // none yet
  engine::Vector3 angles_{0.0f};
};

}  // namespace vehicle::detail
