#include "legacy/convertor_util.h"

#include <cstdio>

#include "backend/velmo_server.h"
#include "backend/velmo_server_resource.h"
#include "engine/log.h"
#include "engine/time.h"
#include "legacy/legacy_token.h"
#include "network/game_network.h"

using backend::VelmoServer;

namespace Zandrel {
namespace {

void Say(const std::string& text) { engine::Log::Info(text); }

std::string OldLog(const char* operation) { return std::string("Old network : ") + operation; }

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// A wait of at most `seconds` of unscaled time for `done` (an awaitable, not a routine of its
// own, so no callable is handed to a coroutine by value).
engine::WaitUntil WaitFor(std::function<bool()> done, double seconds) {
  const double deadline = engine::Time::unscaledTimeAsDouble() + seconds;
  return engine::WaitUntil(
      [done = std::move(done), deadline] { return done() || engine::Time::unscaledTimeAsDouble() >= deadline; });
}

template <class A, class B>
std::string SyncLine(const char* name, const A& oldValue, const B& newValue, bool same) {
  auto text = [](const auto& v) {
    if constexpr (std::is_convertible_v<decltype(v), std::string>)
      return std::string(v);
    else
      return std::to_string(v);
  };
  return std::string(name) + " old : " + text(oldValue) + "  new : " + text(newValue) +
         "     is sync : " + (same ? "True" : "False");
}

}  // namespace

ConvertorUtil::Options& ConvertorUtil::options() {
  static Options o;
  return o;
}

std::string ConvertorUtil::loginToken() { return legacy::LegacyToken::Read(); }

bool ConvertorUtil::IsConvertedToV3() {
  try {
    const auto doc = VelmoServer::ClientFlexData();
    return doc && (*doc)["ConvertedToV3"]["isDone"].asBoolDef(false);
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return false;
  }
}

void ConvertorUtil::SetConvertedToV3(bool value) {
  if (const auto doc = VelmoServer::ClientFlexData()) (*doc)["ConvertedToV3"]["isDone"].asBool(value);
}

const engine::MethodTable& ConvertorUtil::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("Reconnect", &ConvertorUtil::Reconnect);
  return table;
}

void ConvertorUtil::OnDestroy() {
  if (GameNetworkOld* n = GameNetworkOld::existing(); n && n->eventHandler == this) n->eventHandler = nullptr;
}

void ConvertorUtil::OnStartConvert() {
  Say("Looking for the stored token of the previous version");
  finished = false;
  succeeded = false;
  if (loginToken() != "NONE") {
    GameNetworkOld::SetEventHandler(this);
    GameNetworkOld::Connect();
    return;
  }
  Say("new user");
  Say("OnFinishedSync");
  RaiseFinished(true);
}

void ConvertorUtil::Reconnect() {
  ++disconnects_;  // the disconnect view's wait ends here
  OnStartConvert();
  if (auto* view = disconnectObject.get()) view->SetActive(false);
}

void ConvertorUtil::RaiseFinished(bool ok) {
  finished = true;
  succeeded = ok;
  if (OnFinishedSync.HasSubscribers()) OnFinishedSync.Raise();
}

void ConvertorUtil::Finish() {
  if (finished) return;
  RaiseFinished(true);
  VelmoServer::Disconnect(false);  // the login scene connects again; no disconnect view for this
  legacy::LegacyToken::Delete();
}

void ConvertorUtil::GiveUp(const std::string& why) {
  if (finished) return;
  engine::Log::Warning("The account of the previous version was not copied: " + why +
                       "; it is tried again at the next start");
  converting_ = false;
  if (GameNetworkOld* n = GameNetworkOld::existing()) {
    if (n->eventHandler == this) n->eventHandler = nullptr;
    n->Close();
  }
  VelmoServer::Disconnect(false);
  RaiseFinished(false);
}

engine::Routine ConvertorUtil::WaitReconnect(uint64_t disconnectNumber) {
  co_await engine::WaitRealSeconds(options().reconnectWait);
  if (!finished && disconnects_ == disconnectNumber) GiveUp("the older server could not be reached");
}

// --- the conversion ---------------------------------------------------------------------------

engine::Routine ConvertorUtil::IEConvert() {
  converting_ = true;
  GameNetwork::Connect();
  co_await WaitFor([] { return GameNetwork::GetStatus() == GameNetoworkStatus::Connected; }, options().connectWait);
  if (finished) co_return;
  if (GameNetwork::GetStatus() != GameNetoworkStatus::Connected) {
    GiveUp("the backend did not connect");
    co_return;
  }
  if (IsConvertedToV3()) {
    Say("old user converted");
  } else {
    Say("old user");
    bool ok = false;
    co_await ConvertResource(ok);
    if (finished) co_return;
    if (!ok) {
      GiveUp("the profile of the previous version did not arrive");
      co_return;
    }
    ConvertPrefs();
    ConvertPublicObject();
    co_await engine::WaitSeconds(1.0);
    // A copy that does not match is not marked done: the next start copies again (values are
    // set, not added, so nothing is doubled).
    if (!CheckSync()) {
      GiveUp("the copy does not match the account of the previous version");
      co_return;
    }
    SetConvertedToV3(true);
    co_await engine::WaitSeconds(1.0);
    // The token goes only once the backend has confirmed both documents (and, before them on
    // the same ordered stream, the resources).
    auto confirmed = std::make_shared<int>(0);
    VelmoServer::CheckSyncProfileFlexData([confirmed] { ++*confirmed; }, &gameObject());
    VelmoServer::CheckSyncClientFlexData([confirmed] { ++*confirmed; }, &gameObject());
    const auto bothConfirmed = [confirmed] { return *confirmed == 2; };  // named: see engine/routine.h
    co_await WaitFor(bothConfirmed, options().confirmWait);
    if (finished) co_return;
    if (*confirmed != 2) {
      GiveUp("the backend did not confirm the copy");
      co_return;
    }
  }
  converting_ = false;
  Finish();
}

engine::Routine ConvertorUtil::ConvertResource(bool& ok) {
  GameNetworkOld* old = GameNetworkOld::instance();
  nickname = old->GetNickname();
  avatar = old->GetAvatar();
  coins = old->GetCoins();
  gems = old->GetGems();
  level = old->GetLevel();
  xp = old->GetExperience();
  trophy = old->GetTrophy();
  flag = old->GetLeagueFlag();
  Say("nickname : " + nickname);
  Say("avatar : " + avatar);
  Say("coins : " + std::to_string(coins));
  Say("gems : " + std::to_string(gems));
  Say("level : " + std::to_string(level));
  Say("xp : " + std::to_string(xp));
  Say("trophy : " + std::to_string(trophy));
  Say("flag : " + std::to_string(flag));
  GameNetwork::SetNickname(nickname);
  GameNetwork::SetAvatar(avatar);
  GameNetwork::SetExperience(xp);
  // Resources are 32-bit floats: large integers come out rounded to the nearest float.
  VelmoServer::Resource::Set("Level", static_cast<float>(level), "");
  VelmoServer::Resource::Set("Trophy", static_cast<float>(trophy), "");
  VelmoServer::Resource::Set("Coin", static_cast<float>(coins), "");
  VelmoServer::Resource::Set("Gem", static_cast<float>(gems), "");
  VelmoServer::Resource::Set("Flag", static_cast<float>(flag), "");
  Say("ProfileRequest.Make");
  recievedProfile = false;
  engine::Ref<ConvertorUtil> self(this);
  legacy::ProfileRequest::Make(old->GetAccountId(), [self](const legacy::ProfileData& profile) {
    if (ConvertorUtil* c = self.get()) c->ResponseOldProfile(profile);
  });
  co_await WaitFor([this] { return recievedProfile; }, options().profileWait);
  if (!recievedProfile) {
    ok = false;
    co_return;
  }
  Say("end ProfileRequest.Make");
  co_await engine::EndOfFrame();
  ok = true;
}

void ConvertorUtil::ResponseOldProfile(const legacy::ProfileData& profile) {
  Say("wins : " + std::to_string(profile.wons));
  Say("lose : " + std::to_string(profile.lose));
  if (const auto doc = VelmoServer::ProfileFlexData()) {
    (*doc)["win"].asInt(profile.wons);
    (*doc)["lose"].asInt(profile.lose);
  }
  recievedProfile = true;
}

void ConvertorUtil::ConvertPrefs() {
  prefs.Clear();
  GameNetworkOld* old = GameNetworkOld::instance();
  std::string lines;
  size_t count = 0;
  {
    std::lock_guard lock(old->prefesLock);
    count = old->prefesList.size();
    for (const auto& [fullKey, pref] : old->prefesList) {
      const auto fields = Split(fullKey, ',');
      const std::string newKey = fields.size() > 1 ? fields[1] : fields[0];
      prefs.Set(newKey, pref.value);
      GameNetwork::SetString(newKey, pref.value);
      lines += "key " + fullKey + "\n";  // values stay out of the log
    }
  }
  Say("prefs : count " + std::to_string(count) + " \n " + lines);
}

void ConvertorUtil::ConvertPublicObject() {
  publicObjects.Clear();
  GameNetworkOld* old = GameNetworkOld::instance();
  std::string lines;
  size_t count = 0;
  {
    std::lock_guard lock(old->publicObjectsLock);
    count = old->publicObjects.size();
    for (const auto& [fullKey, object] : old->publicObjects) {
      const auto fields = Split(fullKey, '.');
      const std::string& tag = fields[0];
      const std::string name = fields.size() > 1 ? fields[1] : "";
      publicObjects.Set(fullKey, object.data);
      GameNetwork::SetPublicObject(tag, name, object.data);
      lines += "key " + fullKey + "   value " + object.data.dump() + "\n";
    }
  }
  Say("publicObj : count " + std::to_string(count) + " \n " + lines);
}

bool ConvertorUtil::CheckSync() {
  if (GameNetworkOld::GetStatus() != GameNetoworkStatus::Connected ||
      GameNetwork::GetStatus() != GameNetoworkStatus::Connected)
    return false;
  Say("Check sync");
  auto check = [](const char* name, const auto& oldValue, const auto& newValue) {
    const bool same = oldValue == newValue;
    Say(SyncLine(name, oldValue, newValue, same));
    return same;
  };
  if (!check("nickname", nickname, GameNetwork::GetNickname())) return false;
  if (!check("avatar", avatar, GameNetwork::GetAvatar())) return false;
  // Resources hold 32-bit floats: a count is compared as the copy could store it.
  const auto stored = [](int64_t v) { return static_cast<int64_t>(static_cast<float>(v)); };
  if (!check("coins", stored(coins), GameNetwork::GetCoins())) return false;
  if (!check("gems", stored(gems), GameNetwork::GetGems())) return false;
  if (!check("level", stored(level), static_cast<int64_t>(GameNetwork::GetLevel()))) return false;
  if (!check("xp", stored(xp), static_cast<int64_t>(GameNetwork::GetExperience()))) return false;
  if (!check("trophy", stored(trophy), static_cast<int64_t>(GameNetwork::GetTrophy()))) return false;
  if (!check("flag", stored(flag), GameNetwork::GetLeagueFlag())) return false;
  Say("resources is synced");
  Say("check prefs sync");
  for (const auto& [key, value] : prefs) {
    const bool same = GameNetwork::GetString(key, "") == value;
    Say(key + " is sync : " + (same ? "True" : "False"));  // values stay out of the log
    if (!same) return false;
  }
  Say("prefs is synced");
  Say("check publicObjects sync");
  for (const auto& [key, data] : publicObjects) {
    const auto fields = Split(key, '.');
    const auto current = GameNetwork::GetPublicObject(fields[0], fields.size() > 1 ? fields[1] : "");
    const bool same = current.dump() == data.dump();
    Say(SyncLine(key.c_str(), data.dump(), current.dump(), same));
    if (!same) return false;
  }
  Say("publicObjects is synced");
  return true;
}

// --- the legacy link's events -------------------------------------------------------------------

void ConvertorUtil::OnLoginToServer(const LoginData&) { Say(OldLog("OnLoginToServer")); }

void ConvertorUtil::OnDisconnect(DisconnectReason) {
  Say(OldLog("OnDisconnect"));
  if (auto* view = disconnectObject.get()) view->SetActive(true);
  if (!finished) StartRoutine(WaitReconnect(++disconnects_));
}

void ConvertorUtil::OnMatched(legacy::GameSession&) { Say(OldLog("OnMatched")); }
void ConvertorUtil::OnRematchRequest(legacy::ZandrelPlayer&) { Say(OldLog("OnRematchRequest")); }
void ConvertorUtil::OnMatching() { Say(OldLog("OnMatching")); }
void ConvertorUtil::OnPlayerFinishedGame(legacy::ZandrelPlayer&) { Say(OldLog("OnPlayerFinishedGame")); }
void ConvertorUtil::OnLeftPlayer(legacy::ZandrelPlayer&) { Say(OldLog("OnLeftPlayer")); }
void ConvertorUtil::OnFinishedGameResult(const legacy::SessionResultOld&) { Say(OldLog("OnFinishedGameResult")); }
void ConvertorUtil::OnSessionMessage(legacy::ZandrelPlayer&, const std::string&) { Say(OldLog("OnSessionMessage")); }
void ConvertorUtil::OnConnected() { Say(OldLog("OnConnected")); }

void ConvertorUtil::OnGetContent() {
  Say(OldLog("OnGetContent"));
  if (!converting_ && !finished) StartRoutine(IEConvert());
}

void ConvertorUtil::OnLowConnection() { Say(OldLog("OnLowConnection")); }
void ConvertorUtil::OnOpenGlobalChat(const std::vector<ChatMessage>&) { Say(OldLog("OnOpenGlobalChat")); }
void ConvertorUtil::OnRecievedGlobalMessage(const ChatMessage&) { Say(OldLog("OnRecievedGlobalMessage")); }
void ConvertorUtil::OnRecievedInboxMessage(const legacy::InboxMessage&) { Say(OldLog("OnRecievedInboxMessage")); }

}  // namespace Zandrel
