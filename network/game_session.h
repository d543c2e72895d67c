#pragma once
// The facade's record of the current online race: the race as matchmaking set it up, and its
// participants with their finish state and latest car sample. Its operations turn the local
// client's race events (finish, leave, messages) into remote calls on the race session.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/flex_data.h"
#include "engine/object.h"
#include "network/network_player_stream_data.h"
#include "network/session_member.h"
#include "network/zandrel_types.h"

class GameSessionBase;

namespace Zandrel {

class ZandrelPlayer {
 public:
  using Ptr = std::shared_ptr<ZandrelPlayer>;

  // From a session member (what a successful match does for each member).
  static Ptr FromMember(const SessionMember::Ptr& member);
  // From {"playerId", "nickname", "type", "level", "avatar", "car" (object or its text), "carPower"}.
  static Ptr FromJson(const nlohmann::json& obj);

  int32_t playerId() const { return playerId_; }
  PlayerType type() const { return type_; }
  const std::string& nickname() const { return nickname_; }
  const std::string& avatar() const { return avatar_; }
  int32_t level() const { return level_; }
  const nlohmann::json& car() const { return car_; }
  int32_t carPower() const { return carPower_; }

  bool isFinished = false;
  float finishTime = -1.0f;
  int32_t finishOrder = -1;
  bool isLeft = false;
  // The session time of this player's first ready sample (one far ahead of the receiver's clock
  // reads as the clock's time); -1 before one came.
  float readyAt = -1.0f;
  NetworkPlayerStreamData inputStream;
  SessionMember::Ptr sessionMember;

 private:
  int32_t playerId_ = 0;
  PlayerType type_ = PlayerType::Human;
  std::string nickname_;
  std::string avatar_;
  int32_t level_ = 1;
  nlohmann::json car_ = nlohmann::json::object();
  int32_t carPower_ = 0;
};

class GameSession {
 public:
  MatchType type = MatchType::Leauge;
  std::string id;
  int32_t id2 = 0;
  int32_t seed = 0;
  std::string sceneName;
  int32_t ownerPlayerId = 0;
  bool isInSession = false;
  NetworkPlayerStreamData outputStream;
  // The session time sent with the first ready sample of this client; -1 before it went.
  float readySentAt = -1.0f;
  std::vector<ZandrelPlayer::Ptr> players;

  bool isClosed() const { return isClosed_; }
  // The race session's shared document (holds "winTrophy" and "loseTrophy"); none without one.
  Velmo::Data::FlexData::Ptr ClientFlexData() const;
  // The race session's game time; 0 without one.
  float networkTime() const;
  bool isAllFinished() const;
  std::vector<ZandrelPlayer::Ptr> otherPlayers() const;
  ZandrelPlayer::Ptr me();
  ZandrelPlayer::Ptr GetPlayerById(int32_t playerId) const;

  void Finish(float withTime);
  void FinishBot(const ZandrelPlayer::Ptr& bot, float withTime);
  void Leave();
  void Close();
  void SendMessage(const std::string& text);
  void Rematch() {}

  // The race session the calls go to: the one the race scene attached, else the scene's.
  GameSessionBase* RaceSession() const;
  void SetRaceSession(GameSessionBase* session);

 private:
  bool isClosed_ = false;
  ZandrelPlayer::Ptr me_;
  engine::Ref<engine::Component> raceSessionRef_;
  GameSessionBase* raceSession_ = nullptr;
};

// The online race result handed to the facade's finished-game event.
class SessionResult {
 public:
  std::shared_ptr<GameSession> session;
  // Both give the session document's "winTrophy" as an integer.
  int32_t deltaTrophy() const;
  int32_t newTrophy() const { return deltaTrophy(); }
};

}  // namespace Zandrel
