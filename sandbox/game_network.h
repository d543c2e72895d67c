#pragma once
// The entry game code uses to reach the network-object framework.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math.h"
#include "sandbox/player.h"

namespace Velmo::GameNetwork::General {

class NetworkObject;

class GameNetwork {
 public:
  static double Time();
  static float DeltaTime();
  // Whole milliseconds.
  static int32_t Ping();
  static int64_t NetworkUsage();
  static int64_t NetworkInBytes();
  static int64_t NetworkOutBytes();
  static std::shared_ptr<Player> GetPlayer(const std::string& accountId);
  static std::shared_ptr<Player> GetPlayer(uint32_t playerId);

  // Asks the server for a copy of the source's resource, at the source's own place or the given one.
  static void Instantiate(const NetworkObject& source, int32_t uniqueId, bool autoOwner, float timeOut);
  static void Instantiate(const NetworkObject& source, const engine::Vector3& position, int32_t uniqueId,
                          bool autoOwner, float timeOut);
  static void Instantiate(const NetworkObject& source, const engine::Vector3& position,
                          const engine::Quaternion& rotation, int32_t uniqueId, bool autoOwner, float timeOut);
  // The same by resource address (see NetworkResources).
  static void Instantiate(const std::string& resourceAddress, const engine::Vector3& position,
                          const engine::Quaternion& rotation, int32_t uniqueId, bool autoOwner, float timeOut);
  // Asks the server to destroy an object the local player owns.
  static void Destroy(const NetworkObject& object);
};

}  // namespace Velmo::GameNetwork::General
