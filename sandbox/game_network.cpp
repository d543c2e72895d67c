/*
 * Static front for the network handler: it holds no state and forwards every call. Queries read
 * the handler's clock, counters and player maps, while Instantiate and Destroy only queue a
 * request to the server. Neither returns a result, because the object appears or goes away later,
 * when the server's own action is replayed.
 */
#include "sandbox/game_network.h"

#include "sandbox/game_network_handler.h"
#include "sandbox/network_object.h"

namespace Velmo::GameNetwork::General {

using Core::GameNetworkHandler;

double GameNetwork::Time() { return GameNetworkHandler::Time(); }
float GameNetwork::DeltaTime() { return GameNetworkHandler::DeltaTime(); }
// The smoothed value is a float; the cast cuts the fraction, so 48.9 gives 48.
int32_t GameNetwork::Ping() { return static_cast<int32_t>(GameNetworkHandler::Ping()); }
int64_t GameNetwork::NetworkUsage() { return GameNetworkHandler::OutputBytes() + GameNetworkHandler::InputBytes(); }
int64_t GameNetwork::NetworkInBytes() { return GameNetworkHandler::InputBytes(); }
int64_t GameNetwork::NetworkOutBytes() { return GameNetworkHandler::OutputBytes(); }

std::shared_ptr<Player> GameNetwork::GetPlayer(const std::string& accountId) {
  // Existing, unlike Instance, does not create a handler, so a lookup before startup or after
  // teardown just yields null.
  const GameNetworkHandler* h = GameNetworkHandler::Existing();
  return h ? h->GetPlayer(accountId) : nullptr;
}

std::shared_ptr<Player> GameNetwork::GetPlayer(uint32_t playerId) {
  const GameNetworkHandler* h = GameNetworkHandler::Existing();
  return h ? h->GetPlayer(playerId) : nullptr;
}

void GameNetwork::Instantiate(const NetworkObject& source, int32_t uniqueId, bool autoOwner, float timeOut) {
  // The shorter overloads fill in the source's own position or rotation and end in the full one.
  const engine::Transform& t = source.transform();
  Instantiate(source, t.position(), t.rotation(), uniqueId, autoOwner, timeOut);
}

void GameNetwork::Instantiate(const NetworkObject& source, const engine::Vector3& position, int32_t uniqueId,
                              bool autoOwner, float timeOut) {
  Instantiate(source, position, source.transform().rotation(), uniqueId, autoOwner, timeOut);
}

void GameNetwork::Instantiate(const NetworkObject& source, const engine::Vector3& position,
                              const engine::Quaternion& rotation, int32_t uniqueId, bool autoOwner, float timeOut) {
  // The source itself is not sent, only its resource hash, so changes made to that instance do not
  // reach the copy.
  GameNetworkHandler::Instance()->NetInstantiate(source.ResourceHashAddress, position, rotation, uniqueId, autoOwner,
                                                 timeOut);
}

void GameNetwork::Instantiate(const std::string& resourceAddress, const engine::Vector3& position,
                              const engine::Quaternion& rotation, int32_t uniqueId, bool autoOwner, float timeOut) {
  // Hashed with the same NameToHash that MakeCopy uses to fill ResourceHashAddress.
  GameNetworkHandler::Instance()->NetInstantiate(NetworkObject::NameToHash(resourceAddress), position, rotation,
                                                 uniqueId, autoOwner, timeOut);
}

void GameNetwork::Destroy(const NetworkObject& object) { GameNetworkHandler::Instance()->NetDestroy(object); }

}  // namespace Velmo::GameNetwork::General
