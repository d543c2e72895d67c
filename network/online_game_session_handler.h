#pragma once
// The online race's session component: the race's remote calls (car samples, finishes, leaving,
// in-race messages). Every client runs them in the same session step, so every client gives
// the same places; the client whose own player finishes reports the result, counts the win or
// loss and changes the trophies, and once two places are given reports "Finish".
#include <cstdint>
#include <memory>
#include <string>

#include "network/game_session_base.h"

namespace Zandrel {
class GameSessionRelay;  // network/game_session_relay.h
class ZandrelPlayer;     // network/game_session.h
}  // namespace Zandrel

class OnlineGameSessionHandler : public GameSessionBase {
 public:
  static constexpr float kResponseLatency = 0.2f;

  // The scene's handler.
  OnlineGameSessionHandler();
  static OnlineGameSessionHandler* P();

  void Awake() override;
  void Start() override;
  void OnExitMember(const SessionMember::Ptr& member) override;

  const SessionMethods& sessionMethods() const override;

  // --- remote-call targets ---
  void NetGetCarStreamData(int32_t playerId, float time, bool isReady, engine::Vector3 pos, float forwardVelocity,
                           float rot, float brake, float nitro, float steer, float move, float drift);
  void NetFinishedPlayer(int32_t playerId, float finishedTime);
  void NetFinishedBot(int32_t playerId, float finishedTime);
  void NetLeave(int32_t playerId, float time);
  void NetSessionMessage(int32_t playerId, std::string message);

  // The facade relay the handler reports to (by default the facade's); set before Start.
  void SetRelay(Zandrel::GameSessionRelay& relay) { relay_ = &relay; }
  Zandrel::GameSessionRelay& Relay() const { return *relay_; }

  int32_t orderGen = 1;
  FinishInfo info;

 private:
  std::shared_ptr<Zandrel::ZandrelPlayer> PlayerById(int32_t playerId) const;

  Zandrel::GameSessionRelay* relay_;  // the run's relay unless SetRelay names another
};
