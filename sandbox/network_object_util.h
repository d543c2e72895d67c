#pragma once
// Path and interpolation helpers of the network-object framework.
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace Velmo::GameNetwork::General {

class NetworkObjectUtil {
 public:
  // Names from below `objectTransform` (or from the top) down to `t`, joined with "/".
  static std::string GetPath(const engine::Transform& t, const engine::Transform* objectTransform);

  // t = (now - t0) / (t1 - t0) clamped to 0..1 (0 when t0 == t1).
  static float Interpolate(float p0, double t0, float p1, double t1, double now);
  static engine::Vector3 Interpolate(const engine::Vector3& p0, double t0, const engine::Vector3& p1, double t1,
                                     double now);
  static engine::Quaternion Interpolate(const engine::Quaternion& p0, double t0, const engine::Quaternion& p1,
                                        double t1, double now);
  static double InverseLerp(double a, double b, double value);
  static double Lerp(double a, double b, double t);
  static double Clamp01(double value);
};

}  // namespace Velmo::GameNetwork::General
