#pragma once
// The in-process game server's session: players, network objects, the server clock, area of
// interest through a spatial World, and the two timed loops (time and parameter sync).
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "sandbox/net_snapshot.h"
#include "sandbox/s_network_object.h"
#include "sandbox/s_player.h"
#include "sandbox/timed_loop.h"
#include "sandbox/world.h"

namespace Velmo::GameNetwork::General::Core::ServerSide {

class SGameSession {
 public:
  static constexpr float kDefaultViewRadius = 100;
  // Positions beyond this distance from the origin on any axis are refused.
  static constexpr float kMaxCoordinate = Velmo::Moudule::Cluster::World::kMaxCoordinate;

  // Periods of the loops of sessions initialised from now on (settable for tests).
  static std::chrono::milliseconds& TimeLoopPeriod();
  static std::chrono::milliseconds& ParamLoopPeriod();

  float ClusterSize = 200;
  int32_t SendRateMs = 100;
  double Time = 0;
  std::unique_ptr<Velmo::Moudule::Cluster::World> World;

  SGameSession();
  ~SGameSession();
  SGameSession(const SGameSession&) = delete;
  SGameSession& operator=(const SGameSession&) = delete;

  // Creates the World and starts the two timed loops.
  void Init();
  void StopLoops();
  bool LoopsRunning() const;

  // One client batch from a player.
  void OnData(uint32_t playerId, std::span<const uint8_t> batch);
  // Adds the player and welcomes it with a snapshot of its view; none when its account id is
  // already in the session.
  SPlayer* EnterPlayer(std::unique_ptr<SPlayer> player);
  void ExitPlayer(SPlayer& player);
  SPlayer* GetPlayer(const std::string& accountId) const;
  SPlayer* GetPlayerById(uint32_t id) const;
  SNetworkObject* GetNetworkObject(uint32_t id) const;
  const std::vector<SPlayer*>& playersList() const { return playersList_; }
  size_t NetworkObjectCount() const { return networkObjects_.size(); }

  uint32_t GeneratePlayerId();
  uint32_t GenerateNetworkId();
  uint32_t NextNetworkObjectId() const;

  SNetworkObject* NetInstantiate(SPlayer* owner, int32_t resourceHash, const engine::Vector3& position,
                                 const engine::Vector3& eulerAngles, int32_t uniqueId, bool autoOwner, float timeOut);
  SNetworkObject* CreateNetObject(uint32_t id, SPlayer* owner, int32_t resourceHash, double createTime,
                                  const engine::Vector3& position, const engine::Vector3& eulerAngles, int32_t uniqueId,
                                  bool autoOwner, float timeOut);
  // Removes an object and tells everyone who could see it.
  void DestroyNetObject(SNetworkObject& object);

  // The snapshot of the world around a point, and of the whole world.
  std::vector<uint8_t> Snapshot(const engine::Vector3& point, float radius) const;
  std::vector<uint8_t> Snapshot() const;
  void SendSnapshot(SPlayer& player) const;
  // Replaces the world with a snapshot's; a broken snapshot changes nothing (throws NetReadError).
  void LoadSnapshot(std::span<const uint8_t> snapshot);
  void Clear();

  // Moves a player's view and sends it the snapshot of its new view.
  void SetViewPoint(SPlayer& player, const engine::Vector3& point);
  // Called after an object moved: players whose view it entered get its creation and parameters.
  void ObjectMoved(SNetworkObject& object, const std::vector<SPlayer*>& viewersBefore);

  void AddToChangeParam(SNetworkObject& object);

  void CastData(const SPlayer& player, uint8_t type, std::span<const uint8_t> payload) const;
  void CastData(uint8_t type, std::span<const uint8_t> payload) const;
  void CastData(const engine::Vector3& point, uint8_t type, std::span<const uint8_t> payload) const;

  // The object-created payload of an object.
  std::vector<uint8_t> CreatedPayload(const SNetworkObject& object) const;

  // One pass of each loop: the time to every player; changed parameters to those who see them.
  void TimeStep();
  void ParamStep();

 private:
  void HandleAction(SPlayer& sender, std::span<const uint8_t> action);
  void CreateViewSphere(SPlayer& player);

  mutable std::recursive_mutex lockObj_;
  uint32_t playerIdGenerator_ = 0;
  uint32_t nextNetworkObjectId_ = 0;

  std::vector<SPlayer*> playersList_;
  std::unordered_map<std::string, SPlayer*> accountId_players_;
  std::unordered_map<uint32_t, std::unique_ptr<SPlayer>> id_players_;
  std::unordered_map<uint32_t, std::unique_ptr<SNetworkObject>> networkObjects_;
  std::vector<SNetworkObject*> changednetworkObjectsParams_;
  std::unique_ptr<TimedLoop> timeLoop_;
  std::unique_ptr<TimedLoop> paramLoop_;
};

}  // namespace Velmo::GameNetwork::General::Core::ServerSide
