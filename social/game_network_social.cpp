/*
 * Carries three separate flows between the facade and the modules below it: friendly races, the
 * global chat and inbox gifts. A race request packs its input with MatchInput, and its reply goes
 * through OnFriendlyReply, which builds a session and hands it to GameSessionRelay. The chat keeps
 * its room in engine state, where the send and close calls find it, and turns room messages into
 * facade records for the event handler. A gift passes the device's own checks first, then waits
 * for the server's answer before any balance call.
 */
#include "social/game_network_social.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "backend/velmo_server_inbox.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "network/game_session.h"
#include "network/game_session_relay.h"
#include "network/session_member.h"
#include "social/game_network_club.h"
#include "social/velmo_server_clan.h"

namespace Zandrel {

using backend::VelmoServer;
using nlohmann::json;
using Velmo::Data::FlexData;
using ChatRoom = VelmoServer::ChatRoom;

namespace {

struct GlobalChatState {
  ChatRoom::Ptr room;
};

GlobalChatState& Chat() { return engine::State<GlobalChatState>(); }

// These names are sent as text and read back by MatchTypeNamed, so both functions must keep the
// same spelling. A value outside the three cases is sent as "Leauge".
const char* MatchTypeName(MatchType t) {
  switch (t) {
    case MatchType::Leauge: return "Leauge";
    case MatchType::Duel: return "Duel";
    case MatchType::MatchRequest: return "MatchRequest";
  }
  return "Leauge";
}

// The comparison is exact: "Duel" gives a kind, while "duel" or "" gives none, which makes
// OnFriendlyReply drop the reply.
std::optional<MatchType> MatchTypeNamed(const std::string& name) {
  if (name == "Leauge") return MatchType::Leauge;
  if (name == "Duel") return MatchType::Duel;
  if (name == "MatchRequest") return MatchType::MatchRequest;
  return std::nullopt;
}

// `key` has to be the one the caller later gives to OnFriendlyReply, since the reply's kind is
// looked up under it. The car travels as one string of JSON text, not as a subtree.
FlexData::Ptr MatchInput(int32_t coins, int32_t carScore, const std::string& carText, const char* key,
                         const std::string& typeName) {
  auto doc = FlexData::New();
  (*doc)["Coins"].asInt(coins);
  (*doc)["carScore"].asInt(carScore);
  (*doc)["carData"].asString(carText);
  (*doc)[key].asString(typeName);
  return doc;
}

ChatMessage ToChatMessage(const ChatRoom::MessagePtr& m) {
  ChatMessage out;
  out.accountId = m->User.AccountId;
  out.nickName = m->User.Nickname;
  out.data = m->Body;
  return out;
}

// A missing gift or key counts as 0, and a negative number is raised to 0: {"coin": -5} yields 0,
// so a gift cannot lower a balance.
int32_t GiftNumber(const FlexData::Ptr& gift, const char* key) {
  if (!gift || !gift->Exist(key)) return 0;
  return std::max(0, gift->Item(key)->asInt());
}

}  // namespace

// --- friendly races ----------------------------------------------------------------------------

std::shared_ptr<GameNetwork::GameSession> SocialNetwork::OnFriendlyReply(const VelmoServer::MatchResult& result,
                                                                         const char* key,
                                                                         const std::string& logSuffix) {
  // The relay is not touched until every check below has passed, so a failed or unreadable reply
  // leaves the current session as it was.
  const bool success = result.Status == VelmoServer::Status::Success;
  engine::Log::Info(std::string("Match.Make Status : ") + (success ? "Success" : "Faild") + logSuffix);
  if (!success) return nullptr;
  std::vector<SessionMember::Ptr> members;
  try {
    // One member that fails to parse discards the whole reply, so no session is made with a player
    // missing.
    for (const auto& m : result.Members) members.push_back(SessionMember::Parse(m, VelmoServer::AccountId()));
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Unreadable friendly race members: ") + e.what());
    return nullptr;
  }
  if (members.empty()) {
    engine::Log::Error("A friendly race without members: no session");
    return nullptr;
  }
  // The first member's input decides kind, seed and scene for the whole race. An empty tree
  // replaces a missing input, so the lookups below find no key instead of meeting a null pointer.
  const FlexData::Ptr input = members.front()->InputFlexData ? members.front()->InputFlexData : FlexData::New();
  const auto type = MatchTypeNamed(input->Exist(key) ? input->Item(key)->asString() : "");
  if (!type) {
    engine::Log::Error(std::string("A friendly race whose first member names no match kind under \"") + key +
                       "\": no session");
    return nullptr;
  }
  auto session = std::make_shared<GameNetwork::GameSession>();
  session->type = *type;
  // The first member flagged as owner wins. With none flagged, ownerPlayerId keeps its initial
  // value.
  for (const auto& m : members)
    if (m->Owner) {
      session->ownerPlayerId = m->PlayerId;
      break;
    }
  session->id2 = Velmo::Core::Util::CalculateHash(result.Id);
  session->id = result.Id;
  session->seed = input->Exist("seed") ? input->Item("seed")->asInt() : 0;
  session->isInSession = true;
  if (input->Exist("scene")) {
    const auto scene = input->Item("scene");
    if (scene->Exist("name")) session->sceneName = scene->Item("name")->asString();
  }
  for (const auto& m : members) session->players.push_back(ZandrelPlayer::FromMember(m));
  session->isInSession = true;
  GameSessionRelay& relay = GameSessionRelay::Current();
  // The session is made current before OnMatched runs, so a handler that asks the relay for the
  // session gets this one.
  relay.gameSession = session;
  if (relay.handler.OnMatched) relay.handler.OnMatched(session);
  return session;
}

void SocialNetwork::MatchClan(int32_t coins, int32_t carScore, const json& car, MatchCallback /*onResult*/,
                              MatchType type) {
  VelmoServer::Clan::MatchMakeRequest(kClanMatch, MatchInput(coins, carScore, car.dump(), "Type", MatchTypeName(type)),
                                      [](const VelmoServer::MatchResult& r) { OnFriendlyReply(r, "Type"); });
}

void SocialNetwork::AcceptClanMatch(const std::string& messageId, int32_t coins, int32_t carScore, const json& car,
                                    MatchCallback /*onResult*/, MatchType type) {
  VelmoServer::Clan::AcceptRequestMatch(messageId,
                                        MatchInput(coins, carScore, car.dump(), "matchType", MatchTypeName(type)),
                                        [](const VelmoServer::MatchResult& r) { OnFriendlyReply(r, "matchType"); });
}

void Club::ChatMessage::AcceptMatchRequest(const std::string& messageId, const json& carData,
                                           std::function<void()> /*success*/,
                                           std::function<void(ClubErrors)> /*error*/) const {
  // Coins and car score are sent as 0 here, and the kind goes under "Type", where AcceptClanMatch
  // uses "matchType"; the reply is read under the same key. The error suffix is appended to the
  // status line whatever the status is.
  VelmoServer::Clan::AcceptRequestMatch(
      messageId, MatchInput(0, 0, carData.dump(), "Type", "MatchRequest"),
      [](const VelmoServer::MatchResult& r) { SocialNetwork::OnFriendlyReply(r, "Type", "      err : " + r.Error); });
}

// --- the global chat ---------------------------------------------------------------------------

void SocialNetwork::OpenGlobalChat() {
  ChatRoom::Join(kGlobalRoom, [](const ChatRoom::Result<ChatRoom::Ptr>& joined) {
    // A failed join returns before the stored room is replaced, so sending and closing still
    // address the room joined earlier.
    if (!joined.Success || !joined.Item) return;
    const ChatRoom::Ptr room = joined.Item;
    // Stored before the handler is told, so a handler that calls SendGlobalMessage from
    // OnOpenGlobalChat already reaches this room.
    Chat().room = room;
    // This join's list: its history, then every later line of this room object.
    auto list = std::make_shared<std::vector<ChatMessage>>();
    for (const auto& m : room->messages) list->push_back(ToChatMessage(m));
    // The subscriber shares ownership of the list, which keeps it alive after this callback ends.
    // It does not capture the room, as a room holding itself through its own event would never be
    // freed. Opening the chat again yields a new room object with its own list and subscriber.
    room->OnNewMessage.Subscribe([list](const ChatRoom::Ptr&, const ChatRoom::MessagePtr& m) {
      list->push_back(ToChatMessage(m));
      if (auto* h = GameNetwork::GetEventHandler()) h->OnRecievedGlobalMessage(list->back());
    });
    if (auto* h = GameNetwork::GetEventHandler()) h->OnOpenGlobalChat(*list);
  });
}

void SocialNetwork::SendGlobalMessage(const std::string& text) {
  // The empty first argument is the line's type, which selects the overload taking type and body.
  // With no callback given, a refusal by the server is not reported here.
  if (const auto room = Chat().room) room->SendMessage("", text, {});
}

void SocialNetwork::CloseGlobalChat() {
  if (const auto room = Chat().room) room->Leave();
}

ChatRoom::Ptr SocialNetwork::globalChatRoom() { return Chat().room; }

// --- inbox gifts -------------------------------------------------------------------------------

void SocialNetwork::CollectGift(const std::shared_ptr<GameNetwork::InboxMessage>& message,
                                std::function<void(const GiftOutcome&)> done) {
  // Holds `done` by reference, so it may be used only before `done` is moved into the request
  // below.
  auto refuse = [&done](const std::string& error) {
    if (!done) return;
    GiftOutcome outcome;
    outcome.error = error;
    done(outcome);
  };
  const auto stored = message ? message->inboxMessage() : nullptr;
  if (!stored) return refuse("NoMessage");
  if (!stored->IsFromServer()) {
    engine::Log::Warning("A gift in a message not sent by the server is not granted");
    return refuse("NotFromServer");
  }
  // This flag is only the device's own knowledge and saves a request; the server's reply decides
  // whether the gift is granted.
  if (message->isDone) return refuse("AlreadyCollected");
  // The pending request does not keep the message alive. If it is gone when the reply comes, only
  // the Done() call is skipped; the amounts are still added.
  std::weak_ptr<GameNetwork::InboxMessage> weak = message;
  stored->Action("Collect", nullptr, [weak, done = std::move(done)](FlexData::Ptr output) {
    GiftOutcome outcome;
    // A null reply, or one without "granted", counts as a refusal, with "Refused" as the error
    // when the server gives none.
    outcome.granted = output && output->Exist("granted") && output->Item("granted")->asBool();
    if (!outcome.granted) {
      outcome.error = output && output->Exist("error") ? output->Item("error")->asString() : "Refused";
      if (done) done(outcome);
      return;
    }
    // The amounts the server confirmed, not the device's copy of the message.
    const FlexData::Ptr gift = output->Exist("gift") ? output->Item("gift") : FlexData::New();
    // For a confirmed gift of {"coin": 100}, coins becomes 100, gems 0 and car "", so
    // EarnCoins(100) runs and EarnGems is not called. A confirmed reply without "gift" is still
    // granted, with nothing in it.
    outcome.coins = GiftNumber(gift, "coin");
    outcome.gems = GiftNumber(gift, "gem");
    outcome.car = gift->Exist("car") ? gift->Item("car")->asString() : "";
    if (auto m = weak.lock()) m->Done();
    if (outcome.coins > 0) GameNetwork::EarnCoins(outcome.coins);
    if (outcome.gems > 0) GameNetwork::EarnGems(outcome.gems);
    if (done) done(outcome);
  });
}

}  // namespace Zandrel
