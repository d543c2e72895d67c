/*
 * Registers a line collider in the shared list physicsObjects_LineCollider and takes it out again
 * on disable or destruction.
 */
#include "vehicle/line_collider.h"

#include <algorithm>

#include "vehicle/path_curve.h"

void LineCollider::AwakeProcess() {
  pathCurve = GetComponent<PathCurve>();
  EnableProcess();
}

void LineCollider::EnableProcess() {
  // Waking and a later enable can both come here, so the search keeps a collider from being listed
  // twice.
  if (std::find(physicsObjects_LineCollider.begin(), physicsObjects_LineCollider.end(), this) ==
      physicsObjects_LineCollider.end())
    physicsObjects_LineCollider.push_back(this);
}

void LineCollider::DisableProcess() { std::erase(physicsObjects_LineCollider, this); }
void LineCollider::OnDestroyProcess() { std::erase(physicsObjects_LineCollider, this); }
