/*
 * Runs the online race on top of the session base: it offers the race's remote calls, turns player
 * ids into players of the current relay session and passes events on to the relay. Stream samples,
 * leaves and messages are forwarded as they come. A finish does more: it assigns places, and on
 * the finishing player's own client it also reports the result and updates that player's account,
 * before the race is closed once two places are given.
 */
#include "network/online_game_session_handler.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/runtime.h"
#include "network/game_session.h"
#include "network/game_session_relay.h"

using Zandrel::ZandrelPlayer;

namespace {

// The run's handler: the last one made.
struct HandlerState {
  engine::Ref<OnlineGameSessionHandler> handler;
};

int32_t DocInt(const Velmo::Data::FlexData::Ptr& doc, const char* key) {
  // A missing document or key counts as 0, so an absent trophy stake or win count needs no special
  // case.
  return doc && doc->Exist(key) ? doc->Item(key)->asInt() : 0;
}
}  // namespace

OnlineGameSessionHandler::OnlineGameSessionHandler() : relay_(&Zandrel::GameSessionRelay::Current()) {}

OnlineGameSessionHandler* OnlineGameSessionHandler::P() { return engine::State<HandlerState>().handler.get(); }

void OnlineGameSessionHandler::Awake() {
  // Set before the base wakes, so code that runs during the base's Awake already gets this handler
  // from P().
  engine::State<HandlerState>().handler = this;
  GameSessionBase::Awake();
  SetResponseLatency(kResponseLatency);
}

void OnlineGameSessionHandler::Start() {
  // The relay session learns of this race before the base starts it.
  if (const auto& session = relay_->GetSession()) session->SetRaceSession(this);
  GameSessionBase::Start();
}

const SessionMethods& OnlineGameSessionHandler::sessionMethods() const {
  // Built once and chained to the base table. Callers must use these exact names and pass
  // arguments in the order and types of each method, since a mismatch throws when the call is run.
  static const SessionMethods table = [] {
    SessionMethods t(&NetworkGameSessionObject::Methods());
    t.Add("NetGetCarStreamData", &OnlineGameSessionHandler::NetGetCarStreamData);
    t.Add("NetFinishedPlayer", &OnlineGameSessionHandler::NetFinishedPlayer);
    t.Add("NetFinishedBot", &OnlineGameSessionHandler::NetFinishedBot);
    t.Add("NetLeave", &OnlineGameSessionHandler::NetLeave);
    t.Add("NetSessionMessage", &OnlineGameSessionHandler::NetSessionMessage);
    return t;
  }();
  return table;
}

ZandrelPlayer::Ptr OnlineGameSessionHandler::PlayerById(int32_t playerId) const {
  const auto& session = relay_->GetSession();
  return session ? session->GetPlayerById(playerId) : nullptr;
}

void OnlineGameSessionHandler::OnExitMember(const SessionMember::Ptr& member) {
  GameSessionBase::OnExitMember(member);
  // The relay hears of the exit after the base has handled it; an id without a player in the relay
  // session is passed over.
  if (const auto player = PlayerById(member->PlayerId)) relay_->internal_inGame_OnLeftPlayer(player);
}

// The trailing values are all floats, and their order differs from the fields of
// NetworkPlayerStreamData, so a swapped pair would compile and go unnoticed.
void OnlineGameSessionHandler::NetGetCarStreamData(int32_t playerId, float time, bool isReady, engine::Vector3 pos,
                                                   float forwardVelocity, float rot, float brake, float nitro,
                                                   float steer, float move, float drift) {
  if (const auto player = PlayerById(playerId))
    relay_->internal_inGame_CarStream(player, time, isReady, pos, forwardVelocity, rot, brake, nitro, steer, move,
                                      drift);
}

void OnlineGameSessionHandler::NetFinishedPlayer(int32_t playerId, float finishedTime) {
  const auto& session = relay_->GetSession();
  const auto player = PlayerById(playerId);
  if (!player) {
    engine::Log::Warning("NetFinishedPlayer for a player not in the session: " + std::to_string(playerId));
    return;
  }
  // A finish that runs again for a player who already has a place would count the win or loss
  // and the trophies twice: it is ignored.
  if (player->finishOrder != -1) {
    engine::Log::Warning("NetFinishedPlayer repeated for " + player->nickname() + "; ignored");
    return;
  }
  // Both stakes come from the session's client document, so they are the same for whichever place
  // the player gets.
  const int32_t winTrophy = DocInt(ClientFlexData, "winTrophy");
  const int32_t loseTrophy = DocInt(ClientFlexData, "loseTrophy");
  engine::Log::Info("NetFinishedPlayer player = " + player->nickname());
  player->finishTime = finishedTime;
  // Time and flag must be set before the search below, which is how this player gets a place.
  player->isFinished = true;

  // Places go to finished players without one, fastest first, and equal times keep the order of
  // the player list. With orderGen at 1 and times of 62.0 and 60.5 waiting, 60.5 gets place 1,
  // 62.0 gets place 2 and orderGen ends at 3.
  std::vector<ZandrelPlayer::Ptr> unplaced;
  for (const auto& p : session->players)
    if (p->isFinished && p->finishOrder == -1) unplaced.push_back(p);
  std::stable_sort(unplaced.begin(), unplaced.end(),
                   [](const auto& a, const auto& b) { return a->finishTime < b->finishTime; });
  for (const auto& p : unplaced) p->finishOrder = orderGen++;

  const auto me = session->me();
  // The call runs on every client, so this check lets each one book only its own player's result
  // and trophies.
  if (me && me->playerId() == player->playerId()) {
    nlohmann::ordered_json states = nlohmann::ordered_json::array();
    for (const auto& p : session->players) {
      nlohmann::ordered_json s;
      s["playerId"] = p->playerId();
      s["finishTime"] = FinishInfo::JsonNumber(p->finishTime);
      // A player who has no place yet is listed with -1.
      s["order"] = p->finishOrder;
      states.push_back(std::move(s));
      engine::Log::Info(p->nickname() + " " + std::to_string(p->finishOrder) + " " + std::to_string(p->finishTime));
      if (p->sessionMember) info.SetTeamScore(p->sessionMember->TeamId, p->finishTime);
    }
    nlohmann::ordered_json result;
    result["playerStates"] = std::move(states);
    relay_->internal_inGame_OnFinishedGame(result.dump());

    auto& account = relay_->account;
    const auto profile = account.ProfileFlexData ? account.ProfileFlexData() : nullptr;
    if (player->finishOrder == 1) {
      // A profile without the key starts from 0, so the first win stores 1.
      if (profile) (*profile)["win"].asInt(DocInt(profile, "win") + 1);
      if (account.EarnResource) account.EarnResource("Trophy", winTrophy);
      engine::Log::Info("win");
    } else if (player->finishOrder == 2) {
      engine::Log::Info("lose");
      if (profile) (*profile)["lose"].asInt(DocInt(profile, "lose") + 1);
      if (account.GetResource && account.SetResource) {
        // Fractions are cut before the loss is taken off, and the total stops at zero: 12.7
        // trophies with a loss of 20 give 12 - 20 = -8, stored as 0.
        const double trophy = std::trunc(account.GetResource("Trophy", 0.0)) - loseTrophy;
        account.SetResource("Trophy", std::max(0.0, trophy));
      }
    }
  }
  relay_->internal_inGame_OnFinishedPlayer(player);
  // orderGen is the next free place, so a value above 2 means places 1 and 2 are taken. This
  // stands outside the own-player block, so the other clients end the race too.
  if (orderGen > 2) FinishGame(&info);
}

void OnlineGameSessionHandler::NetFinishedBot(int32_t playerId, float /*finishedTime*/) {
  const auto player = PlayerById(playerId);
  // A bot's finish is only logged, with an empty name for an unknown id; it takes no place and
  // does not move orderGen.
  engine::Log::Info("NetFinishedPlayer bot = " + (player ? player->nickname() : std::string()));
}

void OnlineGameSessionHandler::NetLeave(int32_t playerId, float /*time*/) {
  // Makes the same relay call as OnExitMember, here for a leave announced by remote call.
  if (const auto player = PlayerById(playerId)) relay_->internal_inGame_OnLeftPlayer(player);
}

void OnlineGameSessionHandler::NetSessionMessage(int32_t playerId, std::string message) {
  if (const auto player = PlayerById(playerId)) relay_->internal_inGame_OnInternalMessage(player, message);
}
