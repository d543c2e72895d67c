/*
 * Keeps road edges in the shared list of line colliders and answers quickly whether a sphere could
 * touch one. MayTouch looks the position up in a grid of cells marked around points sampled from
 * the path, and BuildReach redoes that grid when the path's revision changes. Doubtful cases
 * answer true, which only costs the full test.
 */
#include "vehicle/detail/line_collider.h"

#include <algorithm>
#include <cmath>

#include "vehicle/path_curve.h"

namespace vehicle {

void LineCollider::AwakeProcess() {
  pathCurve = GetComponent<PathCurve>();
  EnableProcess();
}

void LineCollider::EnableProcess() {
  auto& lines = physicsObjects_LineCollider();
  // Enabling twice must not list the edge twice; AwakeProcess already enables it once.
  if (std::find(lines.begin(), lines.end(), this) == lines.end()) lines.push_back(this);
}

void LineCollider::DisableProcess() { std::erase(physicsObjects_LineCollider(), this); }
void LineCollider::OnDestroyProcess() { std::erase(physicsObjects_LineCollider(), this); }

void LineCollider::BuildReach() {
  revision_ = pathCurve->revision();
  reach_.clear();
  nx_ = nz_ = 0;
  std::vector<engine::Vector3> samples;
  const float length = pathCurve->lenght;
  // The second condition ends the loop where s is so large that adding 0.1 no longer changes a
  // float.
  for (float s = 0.0f; s < length && s + 0.1f > s; s += 0.1f) samples.push_back(pathCurve->ProgressToPos(s));
  // The end point is added whatever the length, so samples[0] below exists even for an empty path.
  samples.push_back(pathCurve->ProgressToPos(length));
  // Samples 0.1 m apart along the progress leave no point of the curve more than a few
  // centimetres from one; half a metre covers that with room to spare.
  const float r = kReach + 0.5f;
  float maxX = samples[0].x, maxZ = samples[0].z;
  minX_ = samples[0].x;
  minZ_ = samples[0].z;
  for (const auto& p : samples) {
    minX_ = std::min(minX_, p.x);
    minZ_ = std::min(minZ_, p.z);
    maxX = std::max(maxX, p.x);
    maxZ = std::max(maxZ, p.z);
  }
  minX_ -= r;
  minZ_ -= r;
  // Samples from x = 0 to 10 with r = 3.5 start the grid at -3.5 and need 18 cells.
  nx_ = static_cast<int>((maxX + r - minX_) / kCell) + 1;
  nz_ = static_cast<int>((maxZ + r - minZ_) / kCell) + 1;
  // Widened to 64 bits because the product of two int sizes could overflow before the comparison.
  if (nx_ <= 0 || nz_ <= 0 || static_cast<int64_t>(nx_) * nz_ > (1 << 24)) {
    nx_ = nz_ = 0;  // too large to map: every position may touch
    return;
  }
  reach_.assign(static_cast<size_t>(nx_) * nz_, 0);
  // Marks the whole square around p rather than a circle, so the cells err only towards a possible
  // touch.
  const auto mark = [&](const engine::Vector3& p, float within, uint8_t bit) {
    const int x0 = static_cast<int>((p.x - within - minX_) / kCell);
    const int x1 = static_cast<int>((p.x + within - minX_) / kCell);
    const int z0 = static_cast<int>((p.z - within - minZ_) / kCell);
    const int z1 = static_cast<int>((p.z + within - minZ_) / kCell);
    for (int z = std::max(z0, 0); z <= std::min(z1, nz_ - 1); ++z)
      for (int x = std::max(x0, 0); x <= std::min(x1, nx_ - 1); ++x) reach_[static_cast<size_t>(z) * nx_ + x] |= bit;
  };
  for (const auto& p : samples) {
    mark(p, r, kFar);
    mark(p, kNearReach + 0.5f, kNear);
  }
}

bool LineCollider::MayTouch(const engine::Vector3& p, float radius) {
  // Written as a negation so that a NaN radius also answers true.
  if (!pathCurve || !(radius <= kReach) || !std::isfinite(p.x) || !std::isfinite(p.z)) return true;
  if (revision_ != pathCurve->revision()) BuildReach();
  if (reach_.empty()) return true;
  const float fx = (p.x - minX_) / kCell, fz = (p.z - minZ_) / kCell;
  // The grid already reaches r beyond the outermost samples, so a position outside it is out of
  // range of the edge.
  if (fx < 0.0f || fz < 0.0f || fx >= static_cast<float>(nx_) || fz >= static_cast<float>(nz_)) return false;
  const uint8_t bit = radius <= kNearReach ? kNear : kFar;
  return (reach_[static_cast<size_t>(fz) * nx_ + static_cast<size_t>(fx)] & bit) != 0;
}

}  // namespace vehicle
