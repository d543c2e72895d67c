#pragma once
// A player as the server keeps it: its view of the world and the objects it owns.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/math.h"
#include "sandbox/world.h"

namespace Velmo::GameNetwork::General::Core::ServerSide {

class SGameSession;
class SNetworkObject;

class SPlayer {
 public:
  using Receiver = std::function<void(std::span<const uint8_t> frame)>;

  uint32_t Id = 0;
  std::string AccountId;
  double EnterTime = 0;
  std::unordered_map<uint32_t, SNetworkObject*> ownedNetworkObjects;
  engine::Vector3 ViewPoint{0.0f};
  std::shared_ptr<Velmo::Moudule::Cluster::World::Sphere> ViewSphere;
  float ViewRadius = 0;
  SGameSession* GameSession = nullptr;
  // Where frames for a player other than the local one go (a transport); without one they are dropped.
  Receiver receiver;

  // Frames for the local client's player go to its handler at once.
  void SendData(std::span<const uint8_t> frame) const;
  // Applies a parameter change record when this player owns the object; throws NetReadError on
  // a broken record (nothing applied).
  void SyncParam(std::span<const uint8_t> record, double time);
};

}  // namespace Velmo::GameNetwork::General::Core::ServerSide
