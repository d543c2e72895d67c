#pragma once
// A component base that forwards the engine's calls to overridable hooks.
#include "engine/object.h"

namespace Velmo::GameNetwork::General::Core {

class NetBase : public engine::Component {
 public:
  void Awake() override { BAwake(); }
  void Start() override { BStart(); }
  void Update() override { BUpdate(); }
  void LateUpdate() override { BLateUpdate(); }
  void OnEnable() override { BEnable(); }
  void OnDisable() override { BDisable(); }

 protected:
  virtual void BAwake() {}
  virtual void BStart() {}
  virtual void BUpdate() {}
  virtual void BNetworkUpdate() {}
  virtual void BLateUpdate() {}
  virtual void BEnable() {}
  virtual void BDisable() {}
};

}  // namespace Velmo::GameNetwork::General::Core
