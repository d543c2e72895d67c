#pragma once
// The local Euler angles of a transform, kept beside the rotation they were written as: reading
// back what was written needs no decomposition; a rotation set elsewhere is decomposed.
#include <cstring>

#include "engine/object.h"

namespace vehicle::detail {

class LocalAngles {
 public:
  engine::Vector3 Get(const engine::Transform& t) {
    if (t.localRotation() != written_) {
      written_ = t.localRotation();
      angles_ = t.localEulerAngles();
      set_ = false;
    }
    return angles_;
  }
  void Set(engine::Transform& t, const engine::Vector3& e) {
    // The same angles over the rotation they gave would write the same rotation again: leave
    // the transform (and what is derived from it) as it is.
    if (Unchanged(t, e)) return;
    Write(t, e, Compose(e));
  }
  // The same angles on a second transform, reusing the rotation `from` last wrote for them.
  void SetLike(engine::Transform& t, const engine::Vector3& e, const LocalAngles& from) {
    if (Unchanged(t, e)) return;
    Write(t, e, from.set_ && SameBits(e, from.angles_) ? from.written_ : Compose(e));
  }

 private:
  bool Unchanged(const engine::Transform& t, const engine::Vector3& e) const {
    return set_ && SameBits(e, angles_) && SameBits(t.localRotation(), written_);
  }
  // The rotation about z, then x, then y, leaving out the turns by zero.
  static engine::Quaternion Compose(const engine::Vector3& e) {
    engine::Quaternion q = e.y != 0.0f ? engine::Quat::AngleAxis(e.y, engine::Vec3::up) : engine::Quat::identity;
    if (e.x != 0.0f) q = q * engine::Quat::AngleAxis(e.x, engine::Vec3::right);
    if (e.z != 0.0f) q = q * engine::Quat::AngleAxis(e.z, engine::Vec3::forward);
    return q;
  }
  void Write(engine::Transform& t, const engine::Vector3& e, const engine::Quaternion& q) {
    t.set_localRotation(q);
    written_ = t.localRotation();
    angles_ = e;
    set_ = true;
  }
  template <class T>
  static bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }
  bool set_ = false;  // written_ and angles_ come from Set
  engine::Quaternion written_{0.0f, 0.0f, 0.0f, 0.0f};  // none yet
  engine::Vector3 angles_{0.0f};
};

}  // namespace vehicle::detail
