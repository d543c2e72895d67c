/*
 * Turns a match answer into the current race record and then moves data both ways around that
 * record. A match request goes out with its input document; on success the parsed members become a
 * new record, which later calls read and fill in. Going out, the frame hook passes the local car's
 * output sample to the race session as a remote call. Coming in, the internal_inGame functions
 * write samples and finishing places into the player records and forward events to handler entries
 * that are set. AfterFrame does nothing until a match has succeeded, because it needs that record.
 */
#include "network/game_session_relay.h"

#include <cmath>
#include <stdexcept>

#include "backend/velmo_server_resource.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "network/game_session_base.h"
#include "engine/json_reader.h"

using backend::VelmoServer;
using Velmo::Data::FlexData;

namespace Zandrel {

namespace {
// These spellings travel in the input document and are read back by MatchTypeFromName, so a
// changed name must change in both functions.
const char* MatchTypeName(MatchType t) {
  switch (t) {
    case MatchType::Leauge: return "Leauge";
    case MatchType::Duel: return "Duel";
    case MatchType::MatchRequest: return "MatchRequest";
  }
  return "Leauge";
}
// The comparison is exact and case-sensitive, and any name not listed falls back to Leauge instead
// of failing.
MatchType MatchTypeFromName(const std::string& name) {
  if (name == "Duel") return MatchType::Duel;
  if (name == "MatchRequest") return MatchType::MatchRequest;
  return MatchType::Leauge;
}
}  // namespace

namespace {

// The run's relay, its account the backend client's.
struct RelayState {
  GameSessionRelay relay;
  RelayState() {
    auto& a = relay.account;
    a.ProfileFlexData = [] { return VelmoServer::ProfileFlexData(); };
    // Resource amounts cross this boundary as float although the account deals in double. A float
    // holds every whole number only up to 16,777,216; 16,777,217 would arrive as 16,777,216.
    a.GetResource = [](const std::string& name, double fallback) {
      return static_cast<double>(VelmoServer::Resource::Get(name, static_cast<float>(fallback)));
    };
    a.SetResource = [](const std::string& name, double value) {
      VelmoServer::Resource::Set(name, static_cast<float>(value), "");
    };
    a.EarnResource = [](const std::string& name, double amount) {
      VelmoServer::Resource::Earn(name, static_cast<float>(amount), "");
    };
  }
};

}  // namespace

GameSessionRelay& GameSessionRelay::Current() { return engine::State<RelayState>().relay; }

void GameSessionRelay::Match(int32_t coins, int32_t carScore, const nlohmann::json& car,
                             std::function<void(const VelmoServer::MatchResult&)> onResult, MatchType type) {
  VelmoServer::Match::Make(kMatchName, BuildMatchInput(coins, carScore, car, type),
                           [this, onResult = std::move(onResult)](const VelmoServer::MatchResult& result) {
                             const bool success = result.Status == VelmoServer::Status::Success;
                             engine::Log::Info(std::string("Match.Make Status : ") + (success ? "Success" : "Faild"));
                             if (!success) {
                               if (onResult) onResult(result);
                               return;
                             }
                             std::vector<SessionMember::Ptr> members;
                             // The whole list is parsed before the record is built, so one
                             // unreadable member leaves the previous race record current.
                             try {
                               for (const auto& m : result.Members)
                                 members.push_back(SessionMember::Parse(m, VelmoServer::AccountId()));
                               OnMatchSucceeded(result.Id, members);
                             } catch (const std::exception& e) {
                               engine::Log::Error(std::string("Unreadable match members: ") + e.what());
                             }
                           });
}

FlexData::Ptr GameSessionRelay::BuildMatchInput(int32_t coins, int32_t carScore, const nlohmann::json& car,
                                                MatchType type) {
  // The car goes in as JSON text inside a string field, not as a nested document, so a reader has
  // to parse it a second time.
  auto doc = FlexData::New();
  (*doc)["Coins"].asInt(coins);
  (*doc)["carScore"].asInt(carScore);
  (*doc)["carData"].asString(car.dump());
  (*doc)["matchType"].asString(MatchTypeName(type));
  return doc;
}

std::shared_ptr<GameSession> GameSessionRelay::OnMatchSucceeded(const std::string& sessionId,
                                                                const std::vector<SessionMember::Ptr>& members) {
  if (members.empty()) throw std::invalid_argument("a match without members");
  auto session = std::make_shared<GameSession>();
  // The conditional yields a temporary pointer, which the const reference keeps alive to the end
  // of the function. Without an input document, an empty one stands in and the lookups below take
  // their defaults.
  const auto& input = members.front()->InputFlexData ? members.front()->InputFlexData : FlexData::New();
  session->type = MatchTypeFromName(input->Exist("matchType") ? input->Item("matchType")->asString() : "");
  // The first member flagged as owner wins; with none flagged, ownerPlayerId keeps its initial
  // value.
  for (const auto& m : members)
    if (m->Owner) {
      session->ownerPlayerId = m->PlayerId;
      break;
    }
  session->id2 = Velmo::Core::Util::CalculateHash(sessionId);
  session->id = sessionId;
  session->seed = input->Exist("seed") ? input->Item("seed")->asInt() : 0;
  session->isInSession = true;
  if (input->Exist("scene")) {
    const auto scene = input->Item("scene");
    if (scene->Exist("name")) session->sceneName = scene->Item("name")->asString();
  }
  for (const auto& m : members) session->players.push_back(ZandrelPlayer::FromMember(m));
  // Made current before the event is raised, so a handler that calls GetSession already gets the
  // new race with its players filled in.
  gameSession = session;
  if (handler.OnMatched) handler.OnMatched(session);
  return session;
}

void GameSessionRelay::AfterFrame(bool facadeConnected) {
  if (!facadeConnected || !gameSession || !gameSession->isInSession || gameSession->isClosed()) return;
  // The counter grows by one fixed step per frame, so the pace follows the frame count. With a
  // step of 0.02 s, seven frames give 0.14, still under 1/7 (about 0.143), and the eighth gives
  // 0.16, so a sample leaves every eighth frame.
  if (timerUdpStream > 1.0f / static_cast<float>(networkFramerate)) {
    GameSessionBase* race = gameSession->RaceSession();
    const auto self = gameSession->me();
    if (race != nullptr && self) {
      const NetworkPlayerStreamData& s = gameSession->outputStream;
      // Keeps the race time of the first ready sample sent; a negative value means none has gone
      // out yet.
      if (s.isReady && gameSession->readySentAt < 0) gameSession->readySentAt = race->Time();
      // After the player id, the values follow the parameter order of internal_inGame_CarStream.
      race->NetCall("NetGetCarStreamData", {self->playerId(), race->Time(), s.isReady, s.position, s.forwardVelocity,
                                            s.rotation, s.brake, s.nitro, s.steer, s.move, s.drift});
    }
    // Reset even when no race session or local player was found, so that turn is skipped, not
    // retried on the next frame.
    timerUdpStream = 0.0f;
  }
  timerUdpStream += engine::Time::fixedDeltaTime();
}

void GameSessionRelay::internal_inGame_OnLeftPlayer(const ZandrelPlayer::Ptr& player) {
  if (handler.OnLeftPlayer) handler.OnLeftPlayer(player);
}

// A null player is dropped here, whereas OnLeftPlayer passes its argument on unchecked.
void GameSessionRelay::internal_inGame_OnFinishedPlayer(const ZandrelPlayer::Ptr& player) {
  if (player && handler.OnPlayerFinishedGame) handler.OnPlayerFinishedGame(player);
}

// Places and times are written to the player records before the event, so the handler can read
// them through result.session. JSON without a "playerStates" array still raises the event and
// leaves the records untouched; result.session is null when no race is current.
void GameSessionRelay::internal_inGame_OnFinishedGame(const std::string& text) {
  SessionResult result;
  result.session = gameSession;
  const auto obj = engine::ReadJson(text);
  const auto states = obj.is_object() ? obj.find("playerStates") : obj.end();
  if (gameSession && obj.is_object() && states != obj.end() && states->is_array()) {
    for (const auto& s : *states) {
      const auto player = gameSession->GetPlayerById(Velmo::Core::Util::AsIntDef(s, "playerId", 0));
      // An entry whose id matches no player in this race is skipped, and the rest still count.
      if (!player) continue;
      // -1 marks a place or time the entry does not give.
      player->finishOrder = Velmo::Core::Util::AsIntDef(s, "order", -1);
      player->finishTime = static_cast<float>(Velmo::Core::Util::AsDoubleDef(s, "finishTime", -1.0));
    }
  }
  if (handler.OnFinishedGameResult) handler.OnFinishedGameResult(result);
}

void GameSessionRelay::internal_inGame_OnInternalMessage(const ZandrelPlayer::Ptr& player, const std::string& message) {
  if (handler.OnSessionMessage) handler.OnSessionMessage(player, message);
}

void GameSessionRelay::internal_inGame_CarStream(const ZandrelPlayer::Ptr& player, float time, bool isReady,
                                                 const engine::Vector3& position, float forwardVelocity, float rotation,
                                                 float brake, float nitro, float steer, float move, float drift) {
  if (!player) return;
  auto& s = player->inputStream;
  // Only the first acceptable ready sample sets readyAt. A negative or non-finite time leaves it
  // unset, so a later sample can still set it.
  if (isReady && player->readyAt < 0 && std::isfinite(time) && time >= 0) {
    const GameSessionBase* race = gameSession ? gameSession->RaceSession() : nullptr;
    // A time ahead of this clock by more than its drift is not believed: it would hold the start.
    const float now = race ? race->Time() : time;
    // With the local clock at 10.0, a reported 10.6 is kept, 12.0 becomes 10.0, and an earlier 9.5
    // is kept as it is. Without a race session there is no clock to compare with, so the reported
    // time stands.
    player->readyAt = time <= now + 1.0f ? time : now;
  }
  s.time = time;
  s.isReady = isReady;
  s.position = position;
  s.rotation = rotation;
  s.brake = brake;
  s.nitro = nitro;
  s.steer = steer;
  s.move = move;
  s.drift = drift;
  s.forwardVelocity = forwardVelocity;
  // Called last, so it sees the complete new sample and not a mix with the previous one.
  s.OnUpdate();
}

}  // namespace Zandrel
