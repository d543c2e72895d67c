#pragma once
// A network object as the server keeps it: its place, owner and authoritative parameters.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "sandbox/binary_writer.h"
#include "sandbox/net_value.h"
#include "sandbox/world.h"

namespace Velmo::GameNetwork::General::Core::ServerSide {

class SGameSession;
class SPlayer;

struct SNetParam {
  NetValue Value;
  double UpdateTime = 0;
  int32_t HashAddress = 0;
};

class SNetworkObject {
 public:
  static constexpr int32_t PositionHash = 134108999;  // "position"
  static constexpr int32_t RotaionHash = 992657573;   // "rotation"

  SGameSession* GameSession = nullptr;
  uint32_t Id = 0;
  int32_t ResourceHashAddress = 0;
  int32_t UniqueId = 0;
  engine::Vector3 Position{0.0f};
  engine::Vector3 Rotation{0.0f};  // Euler angles in degrees
  float Radius = 1;
  float TimeOut = 0;
  bool AutoOwner = false;
  std::shared_ptr<Velmo::Moudule::Cluster::World::Sphere> WorldObject;
  SPlayer* Owner = nullptr;
  double CreateTime = 0;

  // Stores a value from the owner. "position" must be a 3-vector and "rotation" a rotation:
  // either of another type is dropped (logged) and false returned.
  bool UpdateParam(int32_t hash, NetValue value, double time);
  // The parameter state record of the parameters changed since the last call; none when none.
  std::optional<std::vector<uint8_t>> ChangesNetParams_Data();
  // The parameter state record of every parameter; none when there are none.
  std::optional<std::vector<uint8_t>> NetParams_Data() const;
  void WriteKeyPair(BinaryWriter& w, const SNetParam& p) const;
  // Applies a parameter state record from a snapshot (throws NetReadError on a broken one).
  void SetNetParamData(std::span<const uint8_t> record);
  // Forwards a remote call: to everyone in range for ToAll, to the owner for ToOwner.
  void Action_RPC(const SPlayer& caller, uint8_t mode, int32_t methodHash, std::span<const uint8_t> callRecord);
  // One frame to the owner and to every player whose view holds the object, each once.
  void SendToAll(uint8_t type, std::span<const uint8_t> payload);
  void SendToOwner(uint8_t type, std::span<const uint8_t> payload);
  // The players whose view holds the object, owner not included.
  std::vector<SPlayer*> Viewers() const;

  const std::vector<SNetParam>& netParams() const { return netParams_; }
  const SNetParam* FindParam(int32_t hash) const;

 private:
  SNetParam& ParamFor(int32_t hash, double updateTime);

  std::vector<SNetParam> netParams_;  // in insertion order
  std::unordered_map<int32_t, size_t> paramIndex_;
  std::vector<int32_t> updatedParams_;
};

}  // namespace Velmo::GameNetwork::General::Core::ServerSide
