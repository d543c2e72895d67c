// Frames from the older server: what each one changes in the cache and which event it raises.
#include "core/force_fix_util.h"
#include "engine/log.h"
#include "legacy/detail/link_connection.h"
#include "legacy/game_network_old.h"
#include "legacy/legacy_token.h"
#include "engine/json_reader.h"

namespace Zandrel {
namespace {

// The frame carries lists as JSON text inside a value, so they need a second parse. A missing
// value and a non-array both throw, which lets callers loop over the result without checks: "[]"
// gives an empty loop, "{}" throws.
nlohmann::json ParseArrayText(const DataFrame& frame, const char* key) {
  const auto text = frame.GetString(key);
  if (!text) throw std::invalid_argument(std::string("payload has no value '") + key + "'");
  auto j = engine::ReadJson(*text);
  if (!j.is_array()) throw std::invalid_argument(std::string("payload value '") + key + "' is not a JSON array");
  return j;
}

nlohmann::json ParseObjectText(const std::string& text, const char* what) {
  auto j = engine::ReadJson(text);
  if (!j.is_object()) throw std::invalid_argument(std::string(what) + " is not a JSON object");
  return j;
}

// dump() on a string would keep its quotes, so strings are unwrapped first. The number 42 and the
// text "42" both come out as 42.
std::string TextOf(const nlohmann::json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

void Raise(engine::Event<>& e) {
  if (e.HasSubscribers()) e.Raise();
}

}  // namespace

// A repeated login frame refreshes the token and raises OnLoginToServer again, but the connected
// state and OnConnected are tied to the first one through isLogin.
void GameNetworkOld::OnLogedin(const DataFrame& frame) {
  const bool isFirstLogin = frame.GetBoolean("isFirstLogin");
  const std::string token = frame.GetString("loginToken").value_or("");
  if (!isLogin) {
    status = GameNetoworkStatus::Connected;
    shared_->status = static_cast<int>(status);
    shared_->realStatus = static_cast<int>(GameNetoworkStatus::Connected);
    isLogin = true;
    disconnectTimer = 0;
    if (eventHandler) eventHandler->OnConnected();
  }
  // The stored token is replaced at a first login only, while loginToken follows each login frame.
  // Both are set before OnLoginToServer, so the handler finds them current.
  if (isFirstLogin) legacy::LegacyToken::Store(token);
  loginToken = token;
  if (eventHandler) eventHandler->OnLoginToServer(LoginData{token, isFirstLogin});
  engine::Log::Info("OnLogin");
}

// The four handlers are tried in turn, and the first that knows the type ends the search. A type
// that none of them knows is logged and dropped. Exceptions from a malformed payload are not
// caught here and reach the caller.
void GameNetworkOld::OnReceivedFrame(DataFrame& frame) {
  if (!frame.type()) {
    engine::Log::Info("R:");
    return;
  }
  const std::string& type = *frame.type();
  engine::Log::Info("R:" + type);
  if (OnLinkFrame(type, frame)) return;
  if (OnSessionFrame(type, frame)) return;
  if (OnSocialFrame(type, frame)) return;
  OnAccountFrame(type, frame);
}

// Returning true means the type was recognised, not that the frame had an effect. The other
// handlers in the chain follow the same rule.
bool GameNetworkOld::OnLinkFrame(const std::string& type, DataFrame& frame) {
  if (type == "LOGED_IN") {
    OnLogedin(frame);
  } else if (type == "CONTENT") {
    ReadContent(frame);
  } else if (type == "RESUME") {
    OnResume();
  } else if (type == "NOT_RESUME") {
    Disconnect(DisconnectReason::LowConnection);
  } else if (type == "DISCONNECT") {
    // The number from the frame is cast directly, so the order and values of DisconnectReason are
    // part of the protocol and must not be rearranged.
    const auto reason = static_cast<DisconnectReason>(frame.GetInt("reason"));
    // The fallback text is used for the log line only; Disconnect receives the reason alone.
    const std::string data = frame.GetString("data").value_or("NONE");
    engine::Log::Error("DISCONNECT FROM SERVER:" + ToString(reason) + " : " + data);
    Disconnect(reason);
  } else if (type == "REQUEST_RESPONSE") {
    legacy::RequestFrame::OnReceivedResponse(frame);
  } else {
    return false;
  }
  return true;
}

// NOT_FIND_MATCH has an empty branch on purpose of the chain: it counts as recognised and is not
// offered to the social and account handlers.
bool GameNetworkOld::OnSessionFrame(const std::string& type, const DataFrame& frame) {
  auto* session = gameSession.get();
  // Gives null when there is no session or the id is not in it. The frame is then consumed without
  // a change or an event.
  auto participant = [&](const char* key) -> ZandrelPlayer* {
    const int id = frame.GetInt(key);
    return session ? session->GetPlayerById(id) : nullptr;
  };
  if (type == "MATCHING") {
    if (eventHandler) eventHandler->OnMatching();
  } else if (type == "NOT_FIND_MATCH") {
  } else if (type == "MATCHED") {
    OnMatchedFrame(frame);
  } else if (type == "REMATCH_REQUEST") {
    if (auto* p = participant("playerId"); p && eventHandler) eventHandler->OnRematchRequest(*p);
  } else if (type == "ON_PLAYER_FINISHED_GAME") {
    if (auto* p = participant("playerId")) {
      // The result is written to the cached player before the event, so the handler reads final
      // values, and the cache is updated even with no handler set.
      p->finishTime = frame.GetFloat("finishTime");
      p->finishOrder = frame.GetInt("order");
      p->isFinished = true;
      if (eventHandler) eventHandler->OnPlayerFinishedGame(*p);
    }
  } else if (type == "ON_PLAYER_LEFT_GAME") {
    if (auto* p = participant("playerId")) {
      // The player is flagged and stays in the session, so a later result frame can still be
      // matched to the entry by id.
      p->isLeft = true;
      if (eventHandler) eventHandler->OnLeftPlayer(*p);
    }
  } else if (type == "SESSION_MESSAGE") {
    if (auto* p = participant("userId"))
      if (eventHandler) eventHandler->OnSessionMessage(*p, frame.GetString("message").value_or(""));
  } else if (type == "FINISHED_GAME_RESULT") {
    OnFinishedGameResultFrame(frame);
  } else {
    return false;
  }
  return true;
}

// The session is built aside and installed only once the whole player list has been parsed. If a
// value is missing or malformed, the exception leaves the previous session and its network times
// as they were.
void GameNetworkOld::OnMatchedFrame(const DataFrame& frame) {
  auto s = std::make_unique<GameSession>();
  s->type = static_cast<MatchType>(frame.GetInt("matchType"));
  s->ownerPlayerId = frame.GetInt("ownerId");
  s->id2 = frame.GetInt("sessionId2");
  s->id = frame.GetString("sessionId").value_or("");
  s->seed = frame.GetInt("sessionSeed");
  s->sceneName = frame.GetString("sceneName").value_or("");
  for (const auto& p : ParseArrayText(frame, "players")) s->players.push_back(legacy::ZandrelPlayer::Parse(p));
  // These times belong to one session, so they restart from zero before the new one is announced.
  maxSessionNetworkTime = sessionNetworkTimeFix = 0;
  gameSession = std::move(s);
  // s is empty after the move, so the flag and the event have to go through gameSession.
  gameSession->isInSession = true;
  if (eventHandler) eventHandler->OnMatched(*gameSession);
}

// The event is raised even without a session, in which case result.session is null and the handler
// must check it. newTrophy travels in the result only; the cached trophy is not changed here.
void GameNetworkOld::OnFinishedGameResultFrame(const DataFrame& frame) {
  auto* session = gameSession.get();
  legacy::SessionResultOld result;
  result.session = session;
  result.deltaTrophy = frame.GetInt("deltaTrophy");
  result.newTrophy = frame.GetInt("newTrophy");
  for (const auto& s : ParseArrayText(frame, "playersState")) {
    const int id = legacy::ReadInt(s, "playerId");
    // Ids that are not in the session are skipped, so one unknown player does not hold back the
    // results of the rest.
    if (auto* p = session ? session->GetPlayerById(id) : nullptr) {
      p->finishTime = legacy::ReadFloat(s, "finishTime");
      p->finishOrder = legacy::ReadInt(s, "order");
    }
  }
  if (eventHandler) eventHandler->OnFinishedGameResult(result);
}

bool GameNetworkOld::OnSocialFrame(const std::string& type, const DataFrame& frame) {
  if (type == "GLOBAL_MESSAGE") {
    // Global chat is handed on and not cached, so without a handler the payload is not even read.
    // The same holds for the list below.
    if (eventHandler) {
      ChatMessage m;
      m.accountId = std::to_string(frame.GetLong("accountId"));
      m.nickName = frame.GetString("nickname").value_or("");
      m.data = frame.GetString("data").value_or("");
      eventHandler->OnRecievedGlobalMessage(m);
    }
  } else if (type == "ON_OPEN_GLOBALCHAT") {
    if (eventHandler) {
      std::vector<ChatMessage> list;
      for (const auto& e : ParseArrayText(frame, "list")) {
        ChatMessage m;
        // The id may arrive as a number or as text, and TextOf accepts both. The contains test is
        // required because operator[] on a const JSON object must not be used with an absent key.
        m.accountId = e.contains("accountId") ? TextOf(e["accountId"]) : "";
        m.nickName = legacy::ReadText(e, "nickname");
        m.data = legacy::ReadText(e, "data");
        list.push_back(std::move(m));
      }
      eventHandler->OnOpenGlobalChat(list);
    }
  } else if (type == "INBOX_ADD_PUBLIC" || type == "INBOX_ADD_PRIVATE") {
    const auto kind = type == "INBOX_ADD_PUBLIC" ? InboxMessage::Type::Public : InboxMessage::Type::Private;
    // Parsing comes before the lock, so a malformed message throws with the inbox untouched.
    InboxMessage m = InboxMessage::Parse(ParseObjectText(frame.GetString("msg").value_or(""), "msg"), kind);
    {
      std::lock_guard lock(inboxLock);
      // A new message goes to the front, whereas ReadInbox appends its entries in the order
      // received.
      inbox.insert(inbox.begin(), m);
    }
    // Raised after the block has released inboxLock, so the handler can take that lock itself.
    if (eventHandler) eventHandler->OnRecievedInboxMessage(m);
  } else if (type == "CLUB") {
    // The club returns true only when the member removed by the frame is the player's own account.
    // It is reset here, after the call has returned, because the club could not destroy itself
    // while its method runs. A frame for another club id is consumed without effect.
    if (hasClub && club && frame.GetLong("clubId") == club->id && club->OnReceivedFrame(frame, club_eventHandler)) {
      club.reset();
      hasClub = false;
    }
  } else {
    return false;
  }
  return true;
}

// Last in the chain, so false here means that no handler knows the type. Where a change event
// exists, the field is assigned first and subscribers read the new value.
bool GameNetworkOld::OnAccountFrame(const std::string& type, const DataFrame& frame) {
  if (type == "UPDATE_COINS") {
    coins = frame.GetInt("newCoins");
    Raise(onChangeCoins);
  } else if (type == "UPDATE_TROPHY") {
    trophy = frame.GetInt("newTrophy");
    Raise(onChangeTrophy);
  } else if (type == "EDITOR_SET_NICKNAME") {
    nickname = frame.GetString("value").value_or("");
    Raise(onChangeNickname);
  } else if (type == "EDITOR_SET_EMAIL") {
    email = frame.GetString("value").value_or("");
    Raise(onChangeEmail);
  } else if (type == "EDITOR_SET_COINS") {
    coins = frame.GetLong("value");
    Raise(onChangeCoins);
  } else if (type == "EDITOR_SET_GEMS") {
    gems = frame.GetLong("value");
    Raise(onChangeGems);
  } else if (type == "EDITOR_SET_LEVEL") {
    level = frame.GetInt("value");
    Raise(onChangeLevel);
  } else if (type == "EDITOR_SET_EXPERIENCE") {
    experience = frame.GetInt("value");
    Raise(onChangeExperience);
  } else if (type == "EDITOR_SET_TROPHY") {
    trophy = frame.GetInt("value");
    Raise(onChangeTrophy);
  } else if (type == "EDITOR_SET_LEAGUE_TROPHY") {
    // The league trophy and league flag have no change event here; readers notice the new value
    // the next time they look.
    league_trophy = frame.GetInt("value");
  } else if (type == "EDITOR_SET_LEAGUE_FLAG") {
    league_flag = frame.GetInt("value");
  } else if (type == "SYNC_SHOP") {
    // The new list is built aside, so an entry that fails to parse throws before storeItems is
    // replaced.
    std::vector<legacy::StoreItem> items;
    for (const auto& e : ParseArrayText(frame, "data")) items.push_back(legacy::StoreItem::Pars(e));
    storeItems = std::move(items);
  } else if (type == "EDITOR_SET_PREFS") {
    // The key must be joined just as ReadPrefsAndTimers does it: type "int" and key "volume" give
    // "int,volume". Only preferences already in the list are updated; an unknown key is ignored.
    const std::string key = frame.GetString("type").value_or("") + "," + frame.GetString("key").value_or("");
    const std::string value = frame.GetString("value").value_or("");
    std::lock_guard lock(prefesLock);
    if (auto* pref = prefesList.Find(key)) pref->Update(value, false);
  } else if (type == "EDITOR_SET_TOKEN") {
    loginToken = frame.GetString("value").value_or("NONE");
    // The new token is stored before the link is dropped, so it is already in place when
    // Disconnect runs.
    legacy::LegacyToken::Store(loginToken);
    Disconnect(DisconnectReason::None);
  } else {
    return false;
  }
  return true;
}

// Each reader writes its part of the cache directly. If one throws, the parts before it hold the
// new content, those after it keep the old, and OnGetContent is not raised.
void GameNetworkOld::ReadContent(const DataFrame& frame) {
  ReadProfile(frame);
  ReadPrefsAndTimers(frame);
  ReadPublicObjects(frame);
  ReadShop(frame);
  ReadInbox(frame);
  ReadRemoteParams(frame);
  max2XPerDay = frame.GetInt("max2XPerDay");
  maxUpgradeVideoPerDay = frame.GetInt("maxUpgradeVideoPerDay");
  prizeVideoInterval_min = frame.GetInt("prizeVideoInterval_min");
  maxFuelVideoPerDay = frame.GetInt("maxFuelVideoPerDay");
  ReadClubAndAccount(frame);
  // The other settings are expected in each content frame, but this one is optional: without the
  // key the former value stays.
  if (frame.HasKey("remote_param1_to_100")) remoteParam_0_To_100 = frame.GetInt("remote_param1_to_100");
  {
    std::lock_guard lock(purchasesLock);
    purchases.clear();
    for (const auto& e : ParseArrayText(frame, "purchases")) purchases.push_back(legacy::Purchase::Parse(e));
  }
  // Raised last and outside the purchases lock, so the handler sees the complete content and may
  // take that lock.
  if (eventHandler) eventHandler->OnGetContent();
}

void GameNetworkOld::ReadProfile(const DataFrame& frame) {
  using Velmo::Core::ForceFixUtil;
  // Reset along with each content frame, which also brings a fresh timer list in
  // ReadPrefsAndTimers.
  timerRuntime = 0;
  networkFramerate = frame.GetInt("networkFrameRate");
  lastUpdateVersion = frame.GetString("lastUpdateVersion").value_or("");
  nickname = frame.GetString("nickname").value_or("");
  avatar = frame.GetString("avatar").value_or("");
  level = frame.GetInt("level");
  experience = frame.GetInt("experience");
  accountId = frame.GetLong("accountId");
  coins = frame.GetLong("coins");
  gems = frame.GetLong("gems");
  trophy = frame.GetInt("trophy");
  league_trophy = frame.GetInt("league_trophy");
  league_flag = frame.GetInt("league_flag");
  firebaseToken = frame.GetString("fireBaseToken").value_or("");
  udpHeaderId = frame.GetInt("udpHeaderId");
  connectionToken = frame.GetString("connectionToken").value_or("NONE");
  serverDateTime = ForceFixUtil::DateTimeParse(frame.GetString("dateTime").value_or(""));
  registerDateTime = ForceFixUtil::DateTimeParse(frame.GetString("registerDateTime").value_or(""));
  engine::Log::Info(std::to_string(serverDateTime.Month()) + "/" + std::to_string(serverDateTime.Day()) + "/" +
                    std::to_string(serverDateTime.Year()));
  fuelCount = frame.GetInt("fuelCount");
}

// Entries are identified by their list key, and a repeated key is treated as a broken frame: it
// throws and ends the whole content load.
void GameNetworkOld::ReadPrefsAndTimers(const DataFrame& frame) {
  {
    // Parsed before locking and clearing, so a missing list leaves the old preferences in place.
    const auto list = ParseArrayText(frame, "prefrences");
    std::lock_guard lock(prefesLock);
    prefesList.Clear();
    for (const auto& e : list) {
      NetworkPrefsClass pref{legacy::ReadText(e, "type"), legacy::ReadText(e, "key"), legacy::ReadText(e, "value")};
      // The type is part of the key, so "int,a" and "bool,a" can stand side by side while two
      // entries for "int,a" throw.
      if (!prefesList.Add(pref.type + "," + pref.key, pref))
        throw std::invalid_argument("two preferences under one key");
    }
  }
  // The block above has already released prefesLock, so this method does not hold both locks at
  // once and sets no locking order.
  const auto list = ParseArrayText(frame, "timers");
  std::lock_guard lock(timersLock);
  timersList.Clear();
  for (const auto& e : list) {
    // Both times arrive as text, and std::stoll throws if one does not begin with a number or is
    // out of range. Elapsed time is read as whole units and only then widened to double.
    auto timer = std::make_shared<OnlineTimer>(legacy::ReadText(e, "key"), std::stoll(legacy::ReadText(e, "time")),
                                               static_cast<double>(std::stoll(legacy::ReadText(e, "elapsedTime"))));
    // A timer with less than a second left is finished before it enters the list: 0.4 seconds
    // remaining finishes it, exactly 1.0 leaves it running.
    if (timer->RemainSeconds() < 1.0) timer->Finish();
    if (!timersList.Add(timer->key, timer)) throw std::invalid_argument("two timers under one key");
  }
}

// Unlike preferences and timers, a bad entry here costs only itself. The try block sits inside the
// loop, so the remaining objects still load.
void GameNetworkOld::ReadPublicObjects(const DataFrame& frame) {
  const auto list = ParseArrayText(frame, "publicObjects");
  std::lock_guard lock(publicObjectsLock);
  publicObjects.Clear();
  for (const auto& e : list) {
    try {
      const std::string tag = legacy::ReadText(e, "tag"), name = legacy::ReadText(e, "name");
      // "data" is JSON text within the entry and needs its own parse; anything but an object is
      // skipped.
      auto data = engine::ReadJson(legacy::ReadText(e, "data"));
      if (!data.is_object()) continue;
      // Tag "shop" and name "banner" are filed under "shop.banner". The result of Add is not
      // checked, so a repeated key does not stop the load.
      publicObjects.Add(tag + "." + name, PublicObject(tag, name, std::move(data)));
    } catch (const std::exception&) {
    }
  }
}

// The two lists are replaced separately, each under its own lock. Bad promotion data therefore
// throws after the store items have already changed.
void GameNetworkOld::ReadShop(const DataFrame& frame) {
  {
    const auto list = ParseArrayText(frame, "storeData");
    std::lock_guard lock(storeLock);
    storeItems.clear();
    for (const auto& e : list) storeItems.push_back(legacy::StoreItem::Pars(e));
  }
  {
    const auto list = ParseArrayText(frame, "promotionData");
    std::lock_guard lock(promotionLock);
    promotionItems.clear();
    for (const auto& e : list) promotionItems.push_back(legacy::PromotionItem::Pars(e));
  }
}

void GameNetworkOld::ReadInbox(const DataFrame& frame) {
  {
    std::lock_guard lock(inboxLock);
    inbox.clear();
    // Public messages come first, then private ones, each group in the order received. The list is
    // not sorted by date.
    for (const auto& e : ParseArrayText(frame, "publicInboxMessages"))
      inbox.push_back(InboxMessage::Parse(e, InboxMessage::Type::Public));
    for (const auto& e : ParseArrayText(frame, "privateInboxMessages"))
      inbox.push_back(InboxMessage::Parse(e, InboxMessage::Type::Private));
  }
  std::lock_guard lock(gamblesLock);
  gambles.clear();
  // The values are matched to the fields by position, so this order must follow the declaration of
  // the gamble record.
  for (const auto& e : ParseArrayText(frame, "gambles"))
    gambles.push_back({legacy::ReadInt(e, "id"), legacy::ReadInt(e, "coins"), legacy::ReadInt(e, "level")});
}

void GameNetworkOld::ReadRemoteParams(const DataFrame& frame) {
  std::lock_guard lock(remoteKeyValueLock);
  // Parsed before either map is cleared, so text that is not an object throws and leaves the
  // former parameters. An object without one of the arrays leaves that map empty.
  const auto params = ParseObjectText(frame.GetString("RemoteParams").value_or(""), "RemoteParams");
  remoteLineValues.clear();
  if (auto it = params.find("remoteLineValues"); it != params.end() && it->is_array())
    for (const auto& e : *it) {
      LineValue curve;
      if (auto keys = e.find("keys"); keys != e.end() && keys->is_array())
        for (const auto& k : *keys) curve.AddValue(legacy::ReadFloat(k, "time"), legacy::ReadFloat(k, "value"));
      // The curve is stored after its keys are added, since the map holds its own copy. An entry
      // without keys still gets an empty curve, and a repeated name replaces the earlier one.
      remoteLineValues[legacy::ReadText(e, "name")] = curve;
    }
  remoteKeyValue.clear();
  if (auto it = params.find("keyValueParams"); it != params.end() && it->is_array())
    for (const auto& e : *it) remoteKeyValue[legacy::ReadText(e, "key")] = legacy::ReadText(e, "value");
}

void GameNetworkOld::ReadClubAndAccount(const DataFrame& frame) {
  // There are three cases: no "hasClub" key keeps the cached club, false drops it, and true
  // replaces it.
  if (frame.HasKey("hasClub")) {
    if (frame.GetBoolean("hasClub")) {
      // Malformed club data throws before the assignment, so the old club and its flag stay
      // together. hasClub is set only once a club is in place.
      club = legacy::Club::JObjectToClub(ParseObjectText(frame.GetString("clubData").value_or(""), "clubData"));
      hasClub = true;
    } else {
      club.reset();
      hasClub = false;
    }
  }
  // Cleared first, so a frame without the key also removes account data from an earlier one.
  googleAccount = {};
  if (!frame.HasKey("googleAccount")) return;
  // An unreadable account is logged and not passed on, because the purchases and OnGetContent
  // still have to follow in ReadContent.
  try {
    const auto g = ParseObjectText(frame.GetString("googleAccount").value_or(""), "googleAccount");
    googleAccount.connected = g.contains("isConnected") && legacy::ReadBool(g, "isConnected");
    googleAccount.gmail = legacy::ReadText(g, "gmail");
    googleAccount.googleId = legacy::ReadText(g, "googleId");
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    // A later read may fail after connected was already set, so the half-filled account is cleared
    // again.
    googleAccount = {};
  }
}

}  // namespace Zandrel
