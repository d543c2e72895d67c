#include "sandbox/network_transform.h"

namespace Velmo::GameNetwork::General {

void NetworkTransform::Awake() {
  netObject = gameObject().GetComponent<NetworkObject>();
  // Declared now so that values arriving with the object (a snapshot) are kept.
  if (netObject) {
    netObject->GetParam("position", true);
    netObject->GetParam("rotation", true);
    netObject->GetParam("scale", true);
  }
}

void NetworkTransform::Update() {
  if (!netObject) return;
  engine::Transform& t = transform();
  if (netObject->HasControl()) {
    set_position(t.position());
    set_rotation(t.rotation());
    set_scale(t.localScale());
  } else {
    t.set_position(position());
    t.set_rotation(rotation());
    t.set_localScale(scale());
  }
}

}  // namespace Velmo::GameNetwork::General
