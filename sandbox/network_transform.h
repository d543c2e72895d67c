#pragma once
// Synchronises its object's position, rotation and scale through the parameters "position",
// "rotation" and "scale": the controlling client writes them, every other copy follows them.
#include "engine/math.h"
#include "engine/object.h"
#include "sandbox/network_object.h"

namespace Velmo::GameNetwork::General {

class NetworkTransform : public engine::Component {
 public:
  engine::Ref<NetworkObject> netObject;

  engine::Vector3 position() const { return netObject->GetVector3("position"); }
  void set_position(const engine::Vector3& v) { netObject->SetVector3("position", v); }
  engine::Quaternion rotation() const { return netObject->GetQuaternion("rotation"); }
  void set_rotation(const engine::Quaternion& q) { netObject->SetQuaternion("rotation", q); }
  engine::Vector3 scale() const { return netObject->GetVector3("scale"); }
  void set_scale(const engine::Vector3& v) { netObject->SetVector3("scale", v); }

  void Awake() override;
  void Update() override;
};

}  // namespace Velmo::GameNetwork::General
