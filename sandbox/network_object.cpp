/*
 * Keeps an object's named parameters in step with the server and sends its remote calls. Names are
 * turned into hashes, which are what travels. SetParam stores a local change and reports the
 * object to the handler, GetChangeNetParamsData collects the flagged parameters into a record, and
 * SetNetParamData applies the states that arrive. The "active" parameter uses the same path to
 * switch the game object on and off.
 */
#include "sandbox/network_object.h"

#include <mutex>

#include "core/util.h"
#include "engine/log.h"
#include "sandbox/binary_writer_util.h"
#include "sandbox/game_network_handler.h"

namespace Velmo::GameNetwork::General {

using Core::GameNetworkHandler;
using Core::NetObject_Param;

int32_t NetworkObject::NameToHash(const std::string& name) {
  // The cache is shared by all objects, hence the lock; it gains one entry per distinct name and
  // drops none.
  static std::mutex sync;
  static std::unordered_map<std::string, int32_t> nameToHash;
  std::lock_guard lock(sync);
  const auto it = nameToHash.find(name);
  if (it != nameToHash.end()) return it->second;
  const int32_t hash = ::Velmo::Core::Util::CalculateHash(name);
  nameToHash.emplace(name, hash);
  return hash;
}

// Null equals only null; values of different types differ. Numbers, booleans and characters
// compare exactly, texts by content, vectors within a squared distance of 1e-10, rotations when
// their dot product exceeds 0.999999. Trees are never equal: one may have changed in place.
bool NetworkObject::IsEqual(const NetValue& a, const NetValue& b) {
  // Tested before the type index, because an empty tree pointer and monostate are both null yet
  // have different indices.
  if (IsNull(a) || IsNull(b)) return IsNull(a) && IsNull(b);
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, engine::Vector3> || std::is_same_v<T, engine::Vector2>) {
          const auto d = x - y;
          // A step of 0.001 along one axis gives 1e-6 and counts as a change; 0.000001 gives 1e-12
          // and does not.
          return glm::dot(d, d) < 9.9999994e-11f;
        } else if constexpr (std::is_same_v<T, engine::Quaternion>) {
          return glm::dot(x, y) > 0.999999f;
        } else if constexpr (std::is_same_v<T, FlexDataPtr> || std::is_same_v<T, std::monostate>) {
          return false;
        } else {
          return x == y;
        }
      },
      a);
}

NetObject_Param* NetworkObject::GetParam(const std::string& name, bool makeIfMissing) {
  const int32_t hash = NameToHash(name);
  if (NetObject_Param* p = GetParamByHash(hash)) return p;
  if (!makeIfMissing) return nullptr;
  auto param = std::make_unique<NetObject_Param>();
  param->FieldHash = hash;
  NetObject_Param* raw = param.get();
  // The list owns the parameter and the map holds a plain pointer to it, which stays valid as the
  // list grows because only the owning pointers move.
  networkParams_.push_back(std::move(param));
  hash_netObjectParams_.emplace(hash, raw);
  return raw;
}

NetObject_Param* NetworkObject::GetParamByHash(int32_t hash) const {
  const auto it = hash_netObjectParams_.find(hash);
  return it == hash_netObjectParams_.end() ? nullptr : it->second;
}

void NetworkObject::SetParam(const std::string& name, NetValue value) {
  NetObject_Param* p = GetParam(name, true);
  // Compared with the stored value, not the last one passed in, so tiny steps add up until they
  // count. A non-null tree passes every time.
  if (IsEqual(p->Value, value)) return;
  p->SetValue(std::move(value));
  GameNetworkHandler::Instance()->AddChangedParam(*this);
}

void NetworkObject::RPC(const std::string& methodName, NetRPCMode mode, std::vector<NetValue> args) {
  RemoteCallRecord record;
  record.ObjectId = Id;
  record.MethodHash = NameToHash(methodName);
  record.Mode = static_cast<uint8_t>(mode);
  record.Arguments = std::move(args);
  BinaryWriter w;
  record.Write(w);
  GameNetworkHandler::Instance()->SendPakcet(ClientAction::RemoteCall, w.bytes());
}

void NetworkObject::Allocate() {
  if (AutoOwner) engine::Log::Error("Cant allocate auto owner net object !");
}

void NetworkObject::OnChange_active() {
  const bool wanted = active();
  // Skipping an equal state keeps SetActive from echoing through BEnable or BDisable, which write
  // the flag back for an owner.
  if (wanted != gameObject().activeSelf()) gameObject().SetActive(wanted);
}

// Gives nullopt when no parameter is flagged. NeedToSend is not cleared here.
std::optional<std::vector<uint8_t>> NetworkObject::GetChangeNetParamsData() const {
  ParamChangeRecord record;
  record.ObjectId = Id;
  for (const auto& p : networkParams_)
    if (p->NeedToSend) record.Entries.push_back({p->FieldHash, p->Value});
  if (record.Entries.empty()) return std::nullopt;
  BinaryWriter w;
  record.Write(w);
  return w.Take();
}

void NetworkObject::SetNetParamData(std::span<const uint8_t> record, double /*time*/) {
  std::vector<ParamState> entries;
  try {
    BinaryReader r(record);
    entries = ParamStateRecord::Read(r);
  } catch (const NetReadError& e) {
    engine::Log::Warning("Dropped parameters of object " + std::to_string(Id) + ": " + e.what());
    return;
  }
  const double enterTime = GameNetworkHandler::MyEnterTime();
  for (ParamState& e : entries) {
    NetObject_Param* p = GetParamByHash(e.Hash);
    // Only parameters already created through GetParam receive values; other hashes are skipped.
    if (!p) continue;
    // Set directly rather than through SetParam, so a received value is not reported back as a
    // local change.
    p->Value = std::move(e.Value);
    p->isDefault = false;
    // Subtracted as doubles before narrowing: 100000000.25 - 100000000 keeps its 0.25, which a
    // float of that size could not hold.
    p->LocalSetTime = static_cast<float>(e.UpdateTime - enterTime);
    p->OnChangeParam();
  }
}

void NetworkObject::BAwake() {
  // Creates the parameter up front, so an arriving "active" state finds it.
  GetParam("active", true)->OnChange += [this] { OnChange_active(); };
}

void NetworkObject::BEnable() {
  // Only the owner publishes its state; other copies follow the parameter.
  if (IsOwner()) set_active(gameObject().activeSelf());
}

void NetworkObject::BDisable() {
  if (IsOwner()) set_active(gameObject().activeSelf());
}

void NetworkObject::OnDestroy() {
  if (GameNetworkHandler* handler = GameNetworkHandler::Existing()) handler->Unregister(*this);
}

}  // namespace Velmo::GameNetwork::General
