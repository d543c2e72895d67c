#pragma once
// The facade's live social features over the clan and chat-room modules:
// - friendly club races: an offer in the club chat ("ClanMatch") and its accept; each device
//   turns its own successful reply into the facade's current race session and raises OnMatched
//   on the facade's event handler. Failures are logged and otherwise silent.
// - the global chat: the public room "global", its history and every later line handed to the
//   facade's event handler as ChatMessage records; a line sent shows when the room pushes it back.
// - inbox gifts: collected once, only for messages the server sent, confirmed by the server so a
//   new login does not offer them again.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/velmo_server_match.h"
#include "network/game_network.h"
#include "network/inbox_message.h"
#include "network/zandrel_types.h"
#include "social/velmo_server_chat_room.h"

namespace Zandrel {

struct SocialNetwork {
  using MatchCallback = std::function<void(const backend::VelmoServer::MatchResult&)>;
  static constexpr const char* kClanMatch = "ClanMatch";
  static constexpr const char* kGlobalRoom = "global";

  // Offers a friendly race in the club chat with the input {"Coins", "carScore", "carData" (the
  // car's JSON text), "Type" (the kind's name)}. onResult is not called.
  static void MatchClan(int32_t coins, int32_t carScore, const nlohmann::json& car, MatchCallback onResult = {},
                        MatchType type = MatchType::MatchRequest);
  // Accepts the offer carried by the club line with the input under "matchType" instead of
  // "Type". onResult is not called.
  static void AcceptClanMatch(const std::string& messageId, int32_t coins, int32_t carScore, const nlohmann::json& car,
                              MatchCallback onResult = {}, MatchType type = MatchType::MatchRequest);
  // The race session of a friendly race's reply: logs the status (with the suffix), then, on
  // success with members whose first input names a match kind under `key`, a new session made
  // current and announced. Returns it; none otherwise.
  static std::shared_ptr<GameNetwork::GameSession> OnFriendlyReply(const backend::VelmoServer::MatchResult& result,
                                                                   const char* key, const std::string& logSuffix = "");

  static void OpenGlobalChat();
  // Sends to the room last joined; nothing before the first successful join.
  static void SendGlobalMessage(const std::string& text);
  // Leaves the room last joined; nothing before the first successful join.
  static void CloseGlobalChat();
  // The room of the last successful join (kept after a leave and a new login); none before.
  static backend::VelmoServer::ChatRoom::Ptr globalChatRoom();

  // What a collected gift gave; `granted` false when nothing was (not the server's message,
  // collected before, refused by the server).
  struct GiftOutcome {
    bool granted = false;
    int32_t coins = 0;
    int32_t gems = 0;
    std::string car;  // the car gift's text, for the caller to hand out ("" for none)
    std::string error;
  };
  // Marks the message done on the server and, once the server confirms this was its first
  // collection of a message it sent, adds the coins and gems. `done` gets the outcome.
  static void CollectGift(const std::shared_ptr<GameNetwork::InboxMessage>& message,
                          std::function<void(const GiftOutcome&)> done = {});
};

}  // namespace Zandrel
