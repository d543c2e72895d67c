#pragma once
// The facade's part in an online race: the match request's race record, the car-sample send
// after each frame (about 7 a second) while the race runs, and the relay of what the race
// session handler reports to the installed event handler and to the participants' records.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "backend/velmo_server_match.h"
#include "core/flex_data.h"
#include "engine/math.h"
#include "network/game_session.h"
#include "network/session_member.h"
#include "network/zandrel_types.h"

namespace Zandrel {

class GameSessionRelay {
 public:
  static constexpr const char* kMatchName = "MainMatch";
  static constexpr int32_t networkFramerate = 7;

  // The facade's relay; its account is the backend client's profile document and resources.
  static GameSessionRelay& Current();

  // What the facade's installed event handler hears (an unset entry: no handler).
  struct Handler {
    std::function<void(const std::shared_ptr<GameSession>&)> OnMatched;
    std::function<void(const ZandrelPlayer::Ptr&)> OnLeftPlayer;
    std::function<void(const ZandrelPlayer::Ptr&)> OnPlayerFinishedGame;
    std::function<void(const SessionResult&)> OnFinishedGameResult;
    std::function<void(const ZandrelPlayer::Ptr&, const std::string&)> OnSessionMessage;
  } handler;

  // The player's account as the backend client keeps it: the profile document and resources.
  struct Account {
    std::function<Velmo::Data::FlexData::Ptr()> ProfileFlexData;
    std::function<double(const std::string& name, double fallback)> GetResource;
    std::function<void(const std::string& name, double value)> SetResource;
    std::function<void(const std::string& name, double amount)> EarnResource;
  } account;

  const std::shared_ptr<GameSession>& GetSession() const { return gameSession; }
  static int32_t GetNetworkFramerate() { return networkFramerate; }

  // The match request's input document: "Coins", "carScore", "carData" (the car's JSON text),
  // "matchType" (the kind's name).
  static Velmo::Data::FlexData::Ptr BuildMatchInput(int32_t coins, int32_t carScore, const nlohmann::json& car,
                                                    MatchType type);
  // The match request: "Match.Make" with the match name "MainMatch" and the input above. A
  // failure goes to onResult (when given) and changes nothing; a success makes the new race
  // record current and raises OnMatched (onResult is not called).
  void Match(int32_t coins, int32_t carScore, const nlohmann::json& car,
             std::function<void(const backend::VelmoServer::MatchResult&)> onResult = {},
             MatchType type = MatchType::Leauge);
  // A successful match: a new race record from the session id and its members (the first
  // member's input document gives "matchType", "seed" and "scene"/"name"), made current, then
  // OnMatched. Throws std::invalid_argument without members.
  std::shared_ptr<GameSession> OnMatchSucceeded(const std::string& sessionId,
                                                const std::vector<SessionMember::Ptr>& members);

  // After each frame: sends the local car's sample as "NetGetCarStreamData" when the counter
  // has passed 1/7 s, then adds one physics step to it.
  void AfterFrame(bool facadeConnected);
  float timerUdpStream = 0.0f;

  // --- called by the race session handler while it runs the session's remote calls ---
  void internal_inGame_OnLeftPlayer(const ZandrelPlayer::Ptr& player);
  void internal_inGame_OnFinishedPlayer(const ZandrelPlayer::Ptr& player);
  void internal_inGame_OnFinishedGame(const std::string& text);
  void internal_inGame_OnInternalMessage(const ZandrelPlayer::Ptr& player, const std::string& message);
  void internal_inGame_CarStream(const ZandrelPlayer::Ptr& player, float time, bool isReady,
                                 const engine::Vector3& position, float forwardVelocity, float rotation, float brake,
                                 float nitro, float steer, float move, float drift);

  std::shared_ptr<GameSession> gameSession;
};

}  // namespace Zandrel
