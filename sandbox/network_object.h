#pragma once
// A replicated object: server id, owner, synchronised parameters and remote calls.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "sandbox/net_base.h"
#include "sandbox/net_method_registry.h"
#include "sandbox/net_value.h"
#include "sandbox/net_wire.h"
#include "sandbox/player.h"

namespace Velmo::GameNetwork::General {

enum class ModificationType { Raw = 0, Linear = 1, Angle = 2, LinearExtrapolte = 3, AngleExtrapolte = 4 };

namespace Core {

// One synchronised parameter of a network object.
struct NetObject_Param {
  bool isDefault = true;
  int32_t FieldHash = 0;
  engine::Event<> OnChange;  // raised when a value from the server is applied
  NetValue Value;
  float LocalSetTime = 0;  // update time of the last value received, minus the handler's MyEnterTime
  bool NeedToSend = false;
  ModificationType mType = ModificationType::Raw;

  void SetValue(NetValue value) {
    Value = std::move(value);
    NeedToSend = true;
    isDefault = false;
  }
  void OnChangeParam() const {
    if (OnChange.HasSubscribers()) OnChange.Raise();
  }
};

}  // namespace Core

class NetworkObject : public Core::NetBase {
 public:
  bool AutoOwner = false;
  int32_t UniqueId = 0;
  uint32_t Id = 0;
  bool IsMirror = false;
  double CreateTime = 0;
  engine::Ref<NetworkObject> TargetMirror;
  std::shared_ptr<Player> Owner;
  std::string ResourceAddress;
  int32_t ResourceHashAddress = 0;
  float TimeOut = 0;

  // Remote-call targets by method name hash (filled when the handler registers the object).
  std::unordered_map<int32_t, std::vector<NetObject_MethodClass2>> hash_netObjectMethods;

  // Util::CalculateHash of the name, each name hashed once.
  static int32_t NameToHash(const std::string& name);
  // Equality that decides whether a set is a change (see the .cpp for the rules per type).
  static bool IsEqual(const NetValue& a, const NetValue& b);

  bool IsOwner() const { return Owner && Owner->IsMe; }
  bool HasControl() const { return IsOwner() && !IsMirror; }
  bool active() { return GetBool("active", true); }
  void set_active(bool value) { SetBool("active", value); }

  const std::vector<std::unique_ptr<Core::NetObject_Param>>& networkParams() const { return networkParams_; }
  Core::NetObject_Param* GetParam(const std::string& name, bool makeIfMissing);
  Core::NetObject_Param* GetParamByHash(int32_t hash) const;
  void SetParam(const std::string& name, NetValue value);

  void SetBool(const std::string& name, bool v) { SetParam(name, v); }
  void SetInt(const std::string& name, int32_t v) { SetParam(name, v); }
  void SetByte(const std::string& name, uint8_t v) { SetParam(name, v); }
  void SetDouble(const std::string& name, double v) { SetParam(name, v); }
  void SetFloat(const std::string& name, float v) { SetParam(name, v); }
  void SetVector3(const std::string& name, const engine::Vector3& v) { SetParam(name, v); }
  void SetVector2(const std::string& name, const engine::Vector2& v) { SetParam(name, v); }
  void SetQuaternion(const std::string& name, const engine::Quaternion& v) { SetParam(name, v); }

  // Getters create a missing parameter; they give the default while it holds no value, and also
  // when it holds a value of another type.
  bool GetBool(const std::string& name, bool def = false) { return Get<bool>(name, def); }
  int32_t GetInt(const std::string& name, int32_t def = 0) { return Get<int32_t>(name, def); }
  uint8_t GetByte(const std::string& name, uint8_t def = 0) { return Get<uint8_t>(name, def); }
  double GetDouble(const std::string& name, ModificationType = ModificationType::Raw, double def = 0) {
    return Get<double>(name, def);
  }
  float GetFloat(const std::string& name, ModificationType = ModificationType::Raw, float def = 0) {
    return Get<float>(name, def);
  }
  engine::Vector3 GetVector3(const std::string& name, ModificationType = ModificationType::Raw) {
    return Get<engine::Vector3>(name, engine::Vector3(0.0f));
  }
  engine::Vector2 GetVector2(const std::string& name, ModificationType = ModificationType::Raw) {
    return Get<engine::Vector2>(name, engine::Vector2(0.0f));
  }
  engine::Quaternion GetQuaternion(const std::string& name, ModificationType = ModificationType::Raw) {
    return Get<engine::Quaternion>(name, engine::Quat::identity);
  }

  // Queues a remote call of the named method on this object (at most 255 arguments).
  void RPC(const std::string& methodName, NetRPCMode mode = NetRPCMode::ToAll, std::vector<NetValue> args = {});
  void RPC(const std::string& methodName, std::vector<NetValue> args) {
    RPC(methodName, NetRPCMode::ToAll, std::move(args));
  }

  void Allocate();
  void OnChange_active();

  // The parameter change record of the parameters flagged to send; none when no parameter is.
  std::optional<std::vector<uint8_t>> GetChangeNetParamsData() const;
  // Applies a parameter state record; entries for parameters this object does not have are
  // skipped. A malformed record applies nothing and is logged.
  void SetNetParamData(std::span<const uint8_t> record, double time);

  void OnDestroy() override;

 protected:
  void BAwake() override;
  void BEnable() override;
  void BDisable() override;

 private:
  template <class T>
  T Get(const std::string& name, T def) {
    const Core::NetObject_Param* p = GetParam(name, true);
    if (p->isDefault) return def;
    const T* v = std::get_if<T>(&p->Value);
    return v ? *v : def;
  }

  std::vector<std::unique_ptr<Core::NetObject_Param>> networkParams_;
  std::unordered_map<int32_t, Core::NetObject_Param*> hash_netObjectParams_;
};

}  // namespace Velmo::GameNetwork::General
