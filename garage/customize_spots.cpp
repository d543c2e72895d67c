/*
 * Keeps tappable markers over anchors on the car and moves page cameras to named showroom anchors.
 * A marker finds its anchor and the UI camera when enabled, then is repositioned in LateUpdate.
 * Pointer events add up drag distance, which decides on release whether the tap sends its message.
 */
#include "garage/customize_spots.h"

#include <cmath>

#include "engine/input.h"
#include "garage/camera_dummy.h"
#include "ui/btn.h"
#include "ui/menu_sound_manager.h"

namespace garage {

engine::Vector3 CostumizeMapper::PointerWorld() const {
  return UICamera ? UICamera->ScreenToWorldPoint(engine::Input::mousePosition()) : engine::Vector3(0.0f);
}

void CostumizeMapper::OnEnable() {
  dummy = nullptr;
  for (CustomizeDummy* d : engine::Object::FindObjectsOfType<CustomizeDummy>())
    if (d->codeName == codeName) {
      dummy = d;
      break;
    }
  if (engine::Object* ui = engine::Object::FindWithTag("UICamera")) UICamera = ui->GetComponent<engine::Camera>();
}

void CostumizeMapper::OnMouseDown() {
  oldDragPos = dragPos = PointerWorld();
  dis = 0.0f;
}

void CostumizeMapper::OnMouseDrag() {
  dragPos = PointerWorld();
  // Sideways travel adds up in both directions: 0.2 right and 0.2 back make 0.4, past the 0.3
  // limit, so the release is no tap.
  dis += std::fabs(dragPos.x - oldDragPos.x);
  oldDragPos = dragPos;
  if (dis > kDragCancel) dragged = true;
}

void CostumizeMapper::OnMouseUp() {
  if (dragged) {
    dragged = false;
    return;
  }
  if (ui::MenuSoundManager* s = ui::MenuSoundManager::p()) s->PlayClick(3);
  if (obj && !func.empty()) obj->SendMessage(func);
}

void CostumizeMapper::LateUpdate() {
  engine::Transform& t = transform();
  engine::Camera* main = engine::Camera::main();
  if (!dummy || !UICamera || !main) {
    // Zero scale hides the marker but leaves the component enabled, so a later LateUpdate can show
    // it again.
    t.set_localScale(engine::Vector3(0.0f));
    return;
  }
  const engine::Transform& anchor = dummy->transform();
  const bool facing = glm::dot(anchor.forward(), main->transform().forward()) <= kFacing;
  t.set_localScale(engine::Vector3(facing ? 1.0f : 0.0f));
  engine::Vector3 v = main->WorldToViewportPoint(anchor.position());
  v.z = 3.0f;
  t.set_position(UICamera->ViewportToWorldPoint(v));
}

void CustomizeMenuCamera::Update() {
  // Acts on every twentieth update; after a failed lookup the next search waits another twenty.
  if (t++ != 19) return;
  t = 0;
  if (!hasObj || !cd) {
    cd = CameraDummy::Find(codeName);
    hasObj = true;
  }
  if (cd)
    transform().set_position(cd->transform().position());
  else
    hasObj = false;
}

}  // namespace garage
