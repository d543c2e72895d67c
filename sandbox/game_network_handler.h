#pragma once
// The client side of the network-object framework: keeps the client's clock in step with the
// server's, replays the server's actions in fixed steps, creates and registers network objects
// and their mirrors, dispatches remote calls, sends changed parameters and pings, and sends one
// batch of actions per frame.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "sandbox/net_method_registry.h"
#include "sandbox/network_object.h"
#include "sandbox/network_resources.h"
#include "sandbox/player.h"

namespace Velmo::GameNetwork::General {
class BinaryReader;
}  // namespace Velmo::GameNetwork::General

namespace Velmo::GameNetwork::General::Core {

struct IncomeBytes {
  uint8_t Type = 0;
  double Time = 0;
  std::vector<uint8_t> Data;
};

struct RewindIncomeBytes {
  double Time = 0;
  std::vector<uint8_t> data;
};

class GameNetworkHandler : public engine::Component {
 public:
  // Frames kept in the rewind record; older ones are dropped.
  static constexpr size_t kRewindRecordLimit = 4096;

  // Creates the handler on first use, on a hidden object kept across scene loads.
  static GameNetworkHandler* Instance();
  // The handler when it exists; never creates it.
  static GameNetworkHandler* Existing();
  static bool instanceFlag() { return Existing() != nullptr; }
  // The framework's start-up entry: the handler and the in-process server.
  static void AutoStartup();

  // The framework's clock, ping and counters: the run's, reset with it.
  static int64_t& OutputBytes();
  static int64_t& InputBytes();
  static int32_t& SendRateMs();
  static float& Ping();
  static double& Time();
  static double& TimeView();
  static float& DeltaTime();
  static double& MyEnterTime();
  static int32_t& LagPing();
  static bool& IsSandBox();
  static bool& IsMirrorMode();
  static std::vector<uint8_t>& rewind_data();

  static float PingSec() { return Ping() / 1000.0f; }
  // The estimate of the server time stamped on every outgoing action.
  static double ServerTime() { return Time() + PingSec() * 0.5; }
  static float LocalTime() { return static_cast<float>(Time() - MyEnterTime()); }
  static float LocalTimeView() { return static_cast<float>(TimeView() - MyEnterTime()); }
  static float WallOffset() { return std::max(SendRateMs() / 1000.0f, PingSec()); }

  double LastTime = 0;
  float timer_PingSyncFPS = 0;
  uint32_t MyPlayerId = 0;
  float rawPing = 0, rawPing2 = 0, rawPing3 = 0;
  bool rewinding = false;

  std::unordered_map<std::string, engine::ObjectTemplate> resourceAddressToSourceObject;
  std::unordered_map<int32_t, std::string> hashToResourceAddress;
  std::unordered_map<std::string, std::shared_ptr<Player>> players_accId;
  std::unordered_map<uint32_t, std::shared_ptr<Player>> players_playerId;
  std::vector<engine::Ref<NetworkObject>> netObjects;
  std::vector<engine::Ref<NetworkObject>> myNetObjects;
  std::unordered_map<uint32_t, engine::Ref<NetworkObject>> idToNetObjects;
  std::vector<NetObject_MethodClass> netFixedUpdateMethods;
  std::vector<NetObject_MethodClass> netUpdateMethods;
  std::vector<std::vector<uint8_t>> outputBuffer;
  std::deque<RewindIncomeBytes> rewind_incomeBytes;
  std::vector<engine::Ref<NetworkObject>> changedNetworksParam;
  std::vector<IncomeBytes> incomeBytesBuffer_inQuery;

  // Queues an instantiate request for a copy of the resource.
  void NetInstantiate(int32_t resourceHash, const engine::Vector3& position, const engine::Quaternion& rotation,
                      int32_t uniqueId, bool autoOwner, float timeOut);
  // Asks the server to destroy an object the local player owns.
  void NetDestroy(const NetworkObject& object);
  // Appends one client action (type, ServerTime, length, payload) to this frame's batch.
  void SendPakcet(uint8_t type, std::span<const uint8_t> payload);
  // The server's delivery point for one frame.
  void OnIncomeBytes_fromNetwork(std::span<const uint8_t> frame);

  std::shared_ptr<Player> GetPlayer(const std::string& accountId) const;
  std::shared_ptr<Player> GetPlayer(uint32_t playerId) const;
  NetworkObject* GetNetObject(uint32_t id) const;

  // The server's snapshot of its whole world.
  std::vector<uint8_t> Snapshot();
  // Destroys every registered object and forgets every player.
  void Clear();
  void LoadServerSnapshot(std::span<const uint8_t> snapshot);
  void RewindBegin(float duration);
  void RewindReplay();
  void RewindEnd();

  void AddChangedParam(NetworkObject& object);
  // Forgets an object that is going away.
  void Unregister(NetworkObject& object);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnIncomeBytes(std::span<const uint8_t> frame);
  void IncomeActionBytes(uint8_t type, std::span<const uint8_t> payload, double time);
  // The server actions that carry more than one field, each read from its payload.
  void OnPlayerAction(BinaryReader& r);
  void OnPlayerLeftAction(BinaryReader& r);
  void OnObjectCreatedAction(BinaryReader& r);
  void OnParametersAction(BinaryReader& r, double time);
  void LoadSnapshot(std::span<const uint8_t> snapshot);
  NetworkObject* CreateNetObject(uint32_t id, int32_t resourceHash, double createTime, const engine::Vector3& position,
                                 const engine::Vector3& eulerAngles, int32_t uniqueId, uint32_t ownerId);
  NetworkObject* MakeCopy(const engine::ObjectTemplate& source, const std::string& address, uint32_t id,
                          double createTime, const engine::Vector3& position, const engine::Vector3& eulerAngles,
                          int32_t uniqueId, const std::shared_ptr<Player>& owner, bool mirror);
  void DebugKeys();
  void RegisterNetObject(NetworkObject& object);
  void GetRPCData(uint32_t callerId, std::span<const uint8_t> record);
  void DestroyNetObject(uint32_t id);
  // The known player with the id, or a new record of it (the server names players it never
  // introduced: the owners of objects and the callers of remote calls).
  std::shared_ptr<Player> PlayerForId(uint32_t id);
  void ReplayStep();
  void RunMethods(const std::vector<NetObject_MethodClass>& methods);
  void SendChangedParams();
  void FlushOutput();
  engine::Routine LagSimulation();

  engine::RandomGenerator lagRandom_{0};
};

}  // namespace Velmo::GameNetwork::General::Core
