/*
 * Small inline helpers for scalars, vectors and quaternions that keep no state between calls. The
 * vector functions use the scalar ones for clamping and tolerances, and the quaternion functions
 * build on both. Several give degenerate input a fixed answer, such as zero, identity or the
 * target, in place of a division by zero. Interpolation factors are clamped to 0..1 except where
 * the name says Unclamped.
 */
#pragma once
// Vector and rotation maths on glm. Conventions: y is up, a heading of 0 degrees
// points along +z and 90 along +x; angles are degrees; Euler angles rotate about
// z, then x, then y.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.17549435e-38f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends would divide by zero, so they give 0 whatever v is. With a = 10 and b = 20, a v of 15
// gives 0.5 and 25 gives 1.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// Sign(0) is +1.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline float Abs(float v) { return std::fabs(v); }
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
inline float Sqrt(float v) { return std::sqrt(v); }
inline float Pow(float a, float b) { return std::pow(a, b); }
inline float Sin(float r) { return std::sin(r); }
inline float Cos(float r) { return std::cos(r); }
inline float Atan2(float y, float x) { return std::atan2(y, x); }
// The tolerance grows with the larger value: at 1000 it is 0.001. Near zero it shrinks too, so 0
// and 1e-6 do not count as equal.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
// floor makes negative input wrap upwards: -30 with length 360 gives -30 + 360 = 330. The clamp
// catches rounding at the ends; length must not be 0.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
inline float PingPong(float t, float length) {
  // One trip up and down takes twice the length: with length 3, t = 4 gives 3 - |4 - 3| = 2.
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}
// Shortest signed difference between two angles, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  // From 350 to 10 the difference of -340 wraps to 20; from 10 to 350 it is 340, which becomes
  // -20.
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  // The goal is current + d, not target, so the short way round is taken: from 350 to 10 by 5
  // gives 355.
  return MoveTowards(current, current + d, maxDelta);
}
inline float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // The curve has slope 0 at both ends; t = 0.25 becomes 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}
// Critically damped approach; velocity is kept by the caller.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = INFINITY) {
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x), so a large deltaTime shrinks the remaining distance towards 0 and the
  // step stays stable.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float original = target;
  const float maxChange = maxSpeed * smoothTime;
  // maxSpeed works by pulling the goal closer: from 0 to 100 with maxSpeed 10 and smoothTime 0.5,
  // change is held at -5 and the goal for this step becomes 5.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float result = target + (change + temp) * e;
  if ((original - current > 0.0f) == (result > original)) {
    result = original;
    velocity = (result - original) / deltaTime;
  }
  return result;
}
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }

}  // namespace Mathf

namespace Vec3 {

inline const Vector3 zero{0, 0, 0};
inline const Vector3 one{1, 1, 1};
inline const Vector3 up{0, 1, 0};
inline const Vector3 down{0, -1, 0};
inline const Vector3 forward{0, 0, 1};
inline const Vector3 back{0, 0, -1};
inline const Vector3 right{1, 0, 0};
inline const Vector3 left{-1, 0, 0};

inline float Magnitude(const Vector3& v) { return std::sqrt(glm::dot(v, v)); }
inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }
inline float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
inline Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
// Unit vector, or zero for a vector too short to normalise.
inline Vector3 Normalized(const Vector3& v) {
  const float m = Magnitude(v);
  return m > 1e-5f ? v / m : Vector3(0.0f);
}
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
inline Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 d = target - current;
  const float m = Magnitude(d);
  // The zero test matters for a negative maxDelta, which moves away from the target and would
  // otherwise divide by 0 below.
  if (m <= maxDelta || m == 0.0f) return target;
  return current + d / m * maxDelta;
}
inline Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  const float m = Magnitude(v);
  return m > maxLength && m > 0.0f ? v / m * maxLength : v;
}
inline Vector3 Project(const Vector3& v, const Vector3& onNormal) {
  const float s = glm::dot(onNormal, onNormal);
  // Dividing by the squared length lets onNormal have a length other than 1: (2, 3, 0) onto (0, 2,
  // 0) gives (0, 3, 0).
  return s < Mathf::Epsilon ? Vector3(0.0f) : onNormal * glm::dot(v, onNormal) / s;
}
inline Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }
// Unsigned angle in degrees between two directions.
inline float Angle(const Vector3& from, const Vector3& to) {
  const float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, for which acos returns NaN.
  return std::acos(Mathf::Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}
// Angle in degrees from `from` to `to`, positive when turning clockwise seen from along `axis`
// (for axis up: from +z towards +x).
inline float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  const float a = Angle(from, to);
  const Vector3 c = glm::cross(from, to);
  const float s = Mathf::Sign(axis.x * c.x + axis.y * c.y + axis.z * c.z);
  return a * s;
}
inline Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }

}  // namespace Vec3

namespace Quat {

inline const Quaternion identity{1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z

inline Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(degrees * Mathf::Deg2Rad, Vec3::Normalized(axis));
}
// Rotation about z, then x, then y (degrees).
inline Quaternion Euler(float x, float y, float z) {
  return AngleAxis(y, Vec3::up) * AngleAxis(x, Vec3::right) * AngleAxis(z, Vec3::forward);
}
inline Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
// Euler angles of a rotation in the same order, each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
// The rotation whose forward (+z) looks along `forward` with its up as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
// Shortest turn from one direction to the other; lengths are ignored, and a vector too short to
// normalise gives identity.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
inline float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }
// Angle in degrees between two rotations.
inline float Angle(const Quaternion& a, const Quaternion& b) {
  const float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  // q and -q are the same rotation, hence fabs above. Angles under about 0.16 degrees read as 0.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}
inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return glm::slerp(a, b, Mathf::Clamp01(t));
}
inline Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::Clamp01(t);
  // Flips b when needed so that the blend takes the shorter arc, as b and -b are the same
  // rotation.
  Quaternion bb = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(a * (1.0f - t) + bb * t);
}
inline Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  const float angle = Angle(from, to);
  // A zero angle would divide by zero below. Otherwise a share of the arc is taken: 30 of 90
  // degrees is t = 1/3.
  if (angle == 0.0f) return to;
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}
inline Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }

}  // namespace Quat

}  // namespace engine
