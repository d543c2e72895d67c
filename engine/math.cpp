/*
 * Converts rotations to Euler angles and builds rotations from directions, with identity for
 * directions too short to normalise.
 */
#include "engine/math.h"

#include <glm/gtx/quaternion.hpp>

namespace engine::Quat {

Vector3 EulerAngles(const Quaternion& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // m[column][row]
  auto at = [&](int r, int c) { return m[c][r]; };
  const float sx = Mathf::Clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  // Near a pitch of 90 degrees either way, y and z turn about one axis, so y carries the whole
  // turn.
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0.0f;
  }
  auto wrap = [](float rad) {
    float d = rad * Mathf::Rad2Deg;
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // In float, -1e-6 + 360 rounds to 360; this brings it back to 0.
    if (d >= 360.0f) d -= 360.0f;
    return d;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 z = Vec3::Normalized(forward);
  if (Vec3::SqrMagnitude(z) == 0.0f) return identity;
  Vector3 x = glm::cross(up, z);
  // With `up` along z there is no side axis; looking straight up, right stands in for it.
  if (Vec3::SqrMagnitude(x) < 1e-12f) x = glm::cross(std::fabs(z.y) < 0.9f ? Vec3::up : Vec3::right, z);
  x = Vec3::Normalized(x);
  const Vector3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = Vec3::Normalized(from), b = Vec3::Normalized(to);
  if (Vec3::SqrMagnitude(a) == 0.0f || Vec3::SqrMagnitude(b) == 0.0f) return identity;
  return glm::rotation(a, b);
}

}  // namespace engine::Quat
