/*
 * Builds slash-separated transform paths and blends values over time. The three Interpolate
 * overloads share one clamped time factor, so none runs past its end values.
 */
#include "sandbox/network_object_util.h"

#include <vector>

namespace Velmo::GameNetwork::General {

// Names are gathered from t upwards, stopping short of objectTransform, and then joined in
// reverse: for Map > Room > Door, asking for Door below Map gives "Room/Door". If t is
// objectTransform itself the path is empty.
std::string NetworkObjectUtil::GetPath(const engine::Transform& t, const engine::Transform* objectTransform) {
  std::vector<const std::string*> names;
  for (const engine::Transform* p = &t; p && p != objectTransform; p = p->parent())
    names.push_back(&p->gameObject().name());
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    path += **it;
    path += '/';
  }
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

namespace {

float Factor(double t0, double t1, double now) {
  // Equal times would divide by zero, so p0 is kept. With t0 = 10 and t1 = 12, now = 11 gives 0.5
  // and now = 13 gives 1.
  if (t0 == t1) return 0.0f;
  return static_cast<float>(NetworkObjectUtil::Clamp01((now - t0) / (t1 - t0)));
}

}  // namespace

float NetworkObjectUtil::Interpolate(float p0, double t0, float p1, double t1, double now) {
  return p0 + (p1 - p0) * Factor(t0, t1, now);
}

engine::Vector3 NetworkObjectUtil::Interpolate(const engine::Vector3& p0, double t0, const engine::Vector3& p1,
                                               double t1, double now) {
  return engine::Vec3::Lerp(p0, p1, Factor(t0, t1, now));
}

engine::Quaternion NetworkObjectUtil::Interpolate(const engine::Quaternion& p0, double t0, const engine::Quaternion& p1,
                                                  double t1, double now) {
  return engine::Quat::Slerp(p0, p1, Factor(t0, t1, now));
}

double NetworkObjectUtil::InverseLerp(double a, double b, double value) {
  if (a == b) return 0.0;
  return Clamp01((value - a) / (b - a));
}

double NetworkObjectUtil::Lerp(double a, double b, double t) { return a + (b - a) * Clamp01(t); }

// NaN fails both tests and comes back as NaN.
double NetworkObjectUtil::Clamp01(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

}  // namespace Velmo::GameNetwork::General
