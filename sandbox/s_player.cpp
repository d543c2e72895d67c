/*
 * Carries frames out to a player and parameter changes in from it. SendData prefers the player's
 * receiver and otherwise tries the local handler, while SyncParam checks ownership before passing
 * values to the object's UpdateParam.
 */
#include "sandbox/s_player.h"

#include "engine/log.h"
#include "sandbox/game_network_handler.h"
#include "sandbox/net_wire.h"
#include "sandbox/s_network_object.h"

namespace Velmo::GameNetwork::General::Core::ServerSide {

void SPlayer::SendData(std::span<const uint8_t> frame) const {
  if (receiver) {
    receiver(frame);
    return;
  }
  GameNetworkHandler* handler = GameNetworkHandler::Existing();
  // The id must match, so MyPlayerId has to be set before the first frame is sent.
  if (handler && handler->MyPlayerId == Id) handler->OnIncomeBytes_fromNetwork(frame);
}

void SPlayer::SyncParam(std::span<const uint8_t> bytes, double time) {
  BinaryReader r(bytes);
  ParamChangeRecord record = ParamChangeRecord::Read(r);
  const auto owned = ownedNetworkObjects.find(record.ObjectId);
  if (owned == ownedNetworkObjects.end()) {
    engine::Log::Warning("Ignored parameters from player " + std::to_string(Id) + " for object " +
                         std::to_string(record.ObjectId) + ", which it does not own");
    return;
  }
  // Entries are judged one by one: a refused value does not stop those after it.
  for (ParamChange& e : record.Entries) owned->second->UpdateParam(e.Hash, std::move(e.Value), time);
}

}  // namespace Velmo::GameNetwork::General::Core::ServerSide
