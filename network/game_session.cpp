/*
 * Builds race participants from session members or JSON, and turns local race events into net
 * calls on the race session. Each operation finds its target through RaceSession(), and does
 * nothing or returns a neutral value when there is none. Finish, Leave and SendMessage also need
 * me(), so ownerPlayerId and players must be filled in first. The calls only send: finish and
 * leave states of the players are not changed here.
 */
#include "network/game_session.h"

#include "core/util.h"
#include "engine/log.h"
#include "network/game_session_base.h"
#include "engine/json_reader.h"

using backend::MemberType;
using Velmo::Data::FlexData;

namespace Zandrel {

namespace {
// A null document and a missing key both read as 0.
int32_t DocInt(const FlexData::Ptr& doc, const char* key) {
  return doc && doc->Exist(key) ? doc->Item(key)->asInt() : 0;
}
}  // namespace

// The member must not be null. Any type other than Player becomes a bot, and fields the member
// lacks keep their defaults.
ZandrelPlayer::Ptr ZandrelPlayer::FromMember(const SessionMember::Ptr& member) {
  auto p = std::make_shared<ZandrelPlayer>();
  p->sessionMember = member;
  p->playerId_ = member->PlayerId;
  p->nickname_ = member->Nickname;
  p->type_ = member->Type == MemberType::Player ? PlayerType::Human : PlayerType::Bot;
  p->level_ = static_cast<int32_t>(member->GetReource("Level", 1));
  if (member->Avatar && member->Avatar->Exist("data")) p->avatar_ = member->Avatar->Item("data")->asString();
  if (member->InputFlexData) {
    if (member->InputFlexData->Exist("carData")) {
      // "carData" holds JSON text. Text that is no JSON object leaves the car as the default {},
      // so car() can be read as an object.
      auto car = engine::ReadJson(member->InputFlexData->Item("carData")->asString());
      if (car.is_object()) p->car_ = std::move(car);
    }
    p->carPower_ = DocInt(member->InputFlexData, "carPower");
  }
  return p;
}

ZandrelPlayer::Ptr ZandrelPlayer::FromJson(const nlohmann::json& obj) {
  using Velmo::Core::Util;
  auto p = std::make_shared<ZandrelPlayer>();
  p->playerId_ = Util::AsIntDef(obj, "playerId", 0);
  p->nickname_ = Util::AsStringDef(obj, "nickname", "");
  p->type_ = static_cast<PlayerType>(Util::AsIntDef(obj, "type", 0));
  p->level_ = Util::AsIntDef(obj, "level", 1);
  p->avatar_ = Util::AsStringDef(obj, "avatar", "");
  // The car may come as an object or as the text of one; anything else leaves the default {}.
  if (const auto car = obj.find("car"); car != obj.end()) {
    if (car->is_object()) {
      p->car_ = *car;
    } else if (car->is_string()) {
      auto parsed = engine::ReadJson(car->get<std::string>());
      if (parsed.is_object()) p->car_ = std::move(parsed);
    }
  }
  p->carPower_ = Util::AsIntDef(obj, "carPower", 0);
  return p;
}

GameSessionBase* GameSession::RaceSession() const {
  // The raw pointer is used only while the reference tests true, so SetRaceSession must set both
  // together. Otherwise the scene's session is taken.
  if (raceSessionRef_) return raceSession_;
  return GameSessionBase::Instance();
}

void GameSession::SetRaceSession(GameSessionBase* session) {
  raceSession_ = session;
  raceSessionRef_ = session;
}

FlexData::Ptr GameSession::ClientFlexData() const {
  const GameSessionBase* s = RaceSession();
  return s != nullptr ? s->ClientFlexData : nullptr;
}

float GameSession::networkTime() const {
  const GameSessionBase* s = RaceSession();
  return s != nullptr ? s->Time() : 0.0f;
}

// True for an empty player list, so check that players are present where that matters.
bool GameSession::isAllFinished() const {
  for (const auto& p : players)
    if (!p->isFinished) return false;
  return true;
}

std::vector<ZandrelPlayer::Ptr> GameSession::otherPlayers() const {
  std::vector<ZandrelPlayer::Ptr> out;
  for (const auto& p : players)
    if (p->playerId() != ownerPlayerId) out.push_back(p);
  return out;
}

ZandrelPlayer::Ptr GameSession::me() {
  // Only a hit is kept: a miss is searched again at the next call, while a later change of
  // ownerPlayerId doesn't replace a player already found.
  if (!me_) me_ = GetPlayerById(ownerPlayerId);
  return me_;
}

ZandrelPlayer::Ptr GameSession::GetPlayerById(int32_t playerId) const {
  for (const auto& p : players)
    if (p->playerId() == playerId) return p;
  return nullptr;
}

void GameSession::Finish(float withTime) {
  const auto self = me();
  if (!self) return;
  engine::Log::Info("Finish:NetFinishedPlayer");
  if (GameSessionBase* s = RaceSession()) s->NetCall("NetFinishedPlayer", {self->playerId(), withTime});
}

// Bots use the same net call as the owner; only the player id tells them apart.
void GameSession::FinishBot(const ZandrelPlayer::Ptr& bot, float withTime) {
  if (!bot) return;
  engine::Log::Info("Finish:NetFinishedbot " + bot->nickname());
  if (GameSessionBase* s = RaceSession()) s->NetCall("NetFinishedPlayer", {bot->playerId(), withTime});
}

void GameSession::Leave() {
  const auto self = me();
  if (!self) return;
  if (GameSessionBase* s = RaceSession()) s->NetCall("NetLeave", {self->playerId(), s->Time()});
}

void GameSession::Close() {
  // Sends the leave call before marking the session closed. The mark is set even when there was no
  // player or race session to send for.
  Leave();
  isClosed_ = true;
}

void GameSession::SendMessage(const std::string& text) {
  const auto self = me();
  if (!self) return;
  if (GameSessionBase* s = RaceSession()) s->NetCall("NetSessionMessage", {self->playerId(), text});
}

int32_t SessionResult::deltaTrophy() const { return session ? DocInt(session->ClientFlexData(), "winTrophy") : 0; }

}  // namespace Zandrel
