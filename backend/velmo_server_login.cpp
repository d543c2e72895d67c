// Register, login and the player's content.
#include <stdexcept>
#include <utility>

#include "backend/detail/date_text.h"
#include "backend/detail/safe_what.h"
#include "backend/detail/velmo_server_state.h"
#include "backend/entity.h"
#include "backend/velmo_config.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_inbox.h"
#include "backend/velmo_server_content.h"
#include "backend/velmo_server_domain.h"
#include "backend/velmo_server_match.h"
#include "backend/velmo_server_resource.h"
#include "backend/velmo_server_services.h"
#include "core/util.h"
#include "engine/log.h"
#include "platform/device_info.h"
#include "platform/protected_store.h"
#include "engine/json_reader.h"

namespace backend {

using nlohmann::json;
using nlohmann::ordered_json;
using Velmo::Core::DisconnectReason;
using Velmo::Core::Util;
using Velmo::Data::FlexData;
using Velmo::detail::SafeWhat;

// --- the login token ---------------------------------------------------------------------------

std::string VelmoServer::LoginToken() {
  // An absent token reads as empty text, which HasLoginToken takes as no login.
  return platform::ProtectedStore::GetString(kLoginTokenKey, "The saved login").value_or("");
}

void VelmoServer::SetLoginToken(const std::string& token) {
  platform::ProtectedStore::SetString(kLoginTokenKey, token);
}

bool VelmoServer::HasLoginToken() { return !LoginToken().empty(); }

ordered_json VelmoServer::GetDeviveJsonObject() {
  ordered_json d;
  d["DeviceId"] = platform::DeviceInfo::deviceUniqueIdentifier();
  d["Name"] = platform::DeviceInfo::deviceName();
  d["Model"] = platform::DeviceInfo::deviceModel();
  d["Platform"] = platform::DeviceInfo::platformName();
  d["MemSize"] = platform::DeviceInfo::systemMemorySize();
  d["BatteryLevel"] = platform::DeviceInfo::batteryLevel();
  d["BatteryStatus"] = platform::DeviceInfo::batteryStatus();
  d["SystemLanguage"] = platform::DeviceInfo::systemLanguage();
  return d;
}

namespace {

const char* StoreName(VelmoServer::StoreType store) {
  switch (store) {
    case VelmoServer::StoreType::AppStore: return "AppStore";
    case VelmoServer::StoreType::GooglePlay: return "GooglePlay";
    case VelmoServer::StoreType::Cafebazaar: return "Cafebazaar";
    case VelmoServer::StoreType::Myket: return "Myket";
  }
  return "Cafebazaar";
}

// The save's value as it stands, or null.
json SavedOrNull(const json& save, const char* key) {
  if (!save.is_object()) return nullptr;
  const auto it = save.find(key);
  return it == save.end() ? json(nullptr) : *it;
}

// Null and text stay as they are, anything else becomes its JSON text: a saved number 42 is sent
// as "42".
json SavedText(const json& save, const char* key) {
  const json v = SavedOrNull(save, key);
  if (v.is_null() || v.is_string()) return v;
  return v.dump();
}

}  // namespace

// --- register and login ------------------------------------------------------------------------

void VelmoServer::GameConnection_onConnectedToServer() {
  Maintenance::IsMaster() = true;
  OnConnectToServer().Raise();
  // A saved token goes straight to login; without one the client registers first, and the register
  // reply continues with the login.
  if (HasLoginToken())
    Process_Login();
  else
    Process_Register();
}

void VelmoServer::Process_Register() {
  const auto config = VelmoConfig::Load();
  ordered_json input;
  if (config) {
    input["BuildName"] = config->BuildName();
    input["ApiKey"] = config->ApiKey();
  }
  input["Device"] = GetDeviveJsonObject();
  input["Language"] = LanguageName(language());
  input["Version"] = GetVersion();
  input["Store"] = StoreName(Store());
  input["VelmoId"] = Util::GetVelmoId();
  input["PackageName"] = PackageName();
  input["SdkVersion"] = SdkVersion;
  engine::Ref<VelmoServer> self(this);
  Request("Register", std::move(input), [self](const ResponseClass& response) {
    if (response.failure) return;  // the session ended; the next connect starts over
    // The token must be stored before Process_Login runs, because that reads it back through
    // LoginToken() for its own request.
    SetLoginToken(Util::AsStringDef(response.result, "LoginToken", ""));
    if (self) self->Process_Login();
  });
}

// Brings the local save up to date, sends it as OfflineData and sets the sent change sets apart.
// The reply goes to OnLoginReply, which asks for the content after a success; the player is online
// only once ApplyContent has run.
void VelmoServer::Process_Login() {
  const auto config = VelmoConfig::Load();
  ordered_json input;
  if (config) {
    input["BuildName"] = config->BuildName();
    input["ApiKey"] = config->ApiKey();
  }
  input["LoginToken"] = LoginToken();
  input["Language"] = LanguageName(language());
  input["Device"] = GetDeviveJsonObject();
  input["Version"] = GetVersion();
  input["Store"] = StoreName(Store());
  input["VelmoId"] = Util::GetVelmoId();
  input["PackageName"] = PackageName();
  input["SdkVersion"] = SdkVersion;
  // Stays false when a step below throws. The login then still goes out with whatever save was
  // loaded last, but the change sets stay in the documents, as they may not be in what is sent.
  bool reloaded = false;
  try {
    // Changes still waiting in the documents' diff trees go into the local change set first, so
    // the save (and the offline data it carries) holds them and the reload keeps them.
    TakeSentChangesBack();
    if (!IsOnline()) SyncDomains();
    SaveVSaveData(false);
    LoadVSaveData();
    reloaded = true;
  } catch (const std::exception& e) {
    engine::Log::Error("Refreshing the local save before login failed: " + SafeWhat(e));
  }
  const json& save = lastLoadedSaveData_;
  ordered_json offline;
  const json saveId = SavedOrNull(save, "SaveId");
  // The id goes out as null or as text; a saved number is turned into its digits.
  offline["SaveId"] = saveId.is_null() || saveId.is_string() ? saveId : json(saveId.dump());
  const json number = SavedOrNull(save, "SaveNumberId");
  offline["SaveNumberId"] =
      number.is_null() ? json(nullptr) : json(number.is_string() ? number.get<std::string>() : number.dump());
  offline["DateTime"] = SavedText(save, "DateTime");
  offline["AccountId"] = SavedOrNull(save, "AccountId");
  offline["Avatar"] = SavedOrNull(save, "Avatar");
  offline["Nickname"] = SavedOrNull(save, "Nickname");
  // The save and the request name the change sets differently: LocalChangesFlexData in the save is
  // DiffFlexData in OfflineData.
  offline["DiffFlexData.Profile"] = SavedOrNull(save, "LocalChangesFlexData.Profile");
  offline["DiffFlexData.Client"] = SavedOrNull(save, "LocalChangesFlexData.Client");
  offline["Resources"] = SavedOrNull(save, "Resources");
  offline["Versions"] = SavedOrNull(save, "Versions");
  // Resource changes sent online that the server never confirmed; only when there are any.
  changesSentWithLogin_.clear();
  if (const json pending = SavedOrNull(save, "PendingResourceChanges"); pending.is_array() && !pending.empty()) {
    offline["PendingChanges"] = pending;
    // Changes without a text id are sent too but not remembered, because ApplyContent matches by
    // id.
    for (const auto& c : pending)
      if (c.is_object() && c.contains("Id") && c["Id"].is_string()) changesSentWithLogin_.push_back(c["Id"]);
  }
  input["OfflineData"] = std::move(offline);
  // The change sets now travel; what changes from here on is kept apart (sentChanges_).
  if (reloaded) {
    for (const char* name : {"Client", "Profile"}) {
      const auto domain = Domain(name);
      if (!domain) continue;
      // The exchange leaves the document with an empty change set, so a change made while the
      // login is under way is held apart from those already sent.
      sentChanges_[name] = std::exchange(domain->LocalSyncDiffData, json::object());
    }
  }
  engine::Ref<VelmoServer> self(this);
  // OnLoginReply compares the version with the settings read for this login, so they are captured
  // by value.
  Request("Login", std::move(input), [self, config](const ResponseClass& response) {
    if (response.failure) return;
    if (self) self->OnLoginReply(response.result, config);
  });
}

// The version and the counter are taken before the status is looked at, so a ForceUpdate reply
// updates them too; only Success moves on to the content.
void VelmoServer::OnLoginReply(const json& result, const std::optional<VelmoConfig>& config) {
  LoginTimer() = 0.0f;
  ServerTimer() = 0.0f;
  // A reply that is no object gives end() and so throws at the next test. Past that point result
  // is known to be an object, and the lookups below need no further check.
  const auto highest = result.is_object() ? result.find("HighestAvailableVersion") : result.end();
  if (highest == result.end() || !highest->is_number())
    throw std::invalid_argument("the login reply has no HighestAvailableVersion");
  LastVersionAvailable() = highest->get<double>();
  // The new counter counts only once the content has rebuilt the resources with zero deltas: a
  // save made in between still carries the deltas this login sent, so it keeps the old counter
  // and the server will not take those deltas twice.
  if (const auto n = result.find("SaveNumberId"); n != result.end() && n->is_number_integer())
    loginSaveNumberId_ = n->get<int32_t>();
  // True only for a strictly older build: 1.2 against 1.3 gives true, 1.3 against 1.3 false.
  // Without a configuration it is false.
  IsUpdateAvailable() = config && config->Version() < LastVersionAvailable();
  const auto statusMember = result.find("Status");
  if (statusMember == result.end() || !statusMember->is_string()) return;
  const std::string& status = statusMember->get_ref<const std::string&>();
  if (status == "Success") {
    // A success ends a maintenance period that an earlier reply began; the flag is cleared before
    // StopMaintenance runs.
    if (Maintenance::InMaintenance()) {
      Maintenance::InMaintenance() = false;
      Maintenance::StopMaintenance();
    }
    Process_GetContent();
  } else if (status == "ForceUpdate") {
    if (OnForceUpdate().HasSubscribers())
      OnForceUpdate().Raise();
    else
      engine::Log::Warning("ForceUpdate");
  } else if (status == "Maintenance") {
    const auto m = result.find("Maintenance");
    const json maintenance = m != result.end() && m->is_object() ? *m : json::object();
    // The flag comes from the nested object, not from the status, so Begin runs only when that
    // object says maintenance is on. OnMaintenance is raised either way.
    Maintenance::InMaintenance() = Util::AsBoolDef(maintenance, "InMaintenance", false);
    if (Maintenance::InMaintenance()) Maintenance::Begin(maintenance);
    OnMaintenance().Raise();
  } else if (status == "ServerError") {
    ServerErrorDisconnect();
  } else if (status == "NotFoundAccount") {
    if (OnNotFoundAccount().HasSubscribers())
      OnNotFoundAccount().Raise();
    else
      engine::Log::Warning("NotFoundAccount");
  } else if (status == "LimitedAccount") {
    if (OnLimitedAccount().HasSubscribers())
      OnLimitedAccount().Raise();
    else
      engine::Log::Warning("LimitedAccount");
  }
}

void VelmoServer::ServerErrorDisconnect() {
  // Handlers run before the connection closes, and a std::exception from one is only logged, so it
  // can't keep the connection open.
  try {
    OnDisconnect().Raise(DisconnectReason::ServerError);
  } catch (const std::exception& e) {
    engine::Log::Error("A disconnect handler failed: " + SafeWhat(e));
  }
  if (gameConnection_) gameConnection_->Disconnect(false);
}

// --- content -----------------------------------------------------------------------------------

void VelmoServer::Process_GetContent() {
  engine::Ref<VelmoServer> self(this);
  Request("Content", json::object(), [self](const ResponseClass& response) {
    // The reply may arrive after this object is gone or the session has ended; in both cases there
    // is nothing to apply.
    if (!self || response.failure) return;
    try {
      self->ApplyContent(response.result);
    } catch (const std::exception& e) {
      // Nothing of the reply was applied. The login cannot finish: say so, and close, so the game
      // shows the failure instead of waiting for a login that never comes.
      engine::Log::Error("The content reply cannot be used: " + SafeWhat(e));
      try {
        OnDisconnect().Raise(DisconnectReason::Error);
      } catch (const std::exception& handlerError) {
        engine::Log::Error("A disconnect handler failed: " + SafeWhat(handlerError));
      }
      if (self->gameConnection_) self->gameConnection_->Disconnect(false);
    }
  });
}

namespace {

// Presence is all this checks: a null member passes, and the caller tests the type. The reference
// points into content and is valid only as long as that is.
const json& Required(const json& content, const char* key) {
  const auto it = content.find(key);
  if (it == content.end()) throw std::invalid_argument(std::string("the content lacks ") + key);
  return *it;
}

// A member holding a JSON value as text (or, leniently, the value itself).
json EmbeddedJson(const json& member, const char* key) {
  // Text "[1,2]" and the array [1,2] give the same value. The result is a copy, unlike that of
  // Required.
  if (member.is_string()) return engine::ParseJsonOrThrow(member.get<std::string>());
  if (member.is_array() || member.is_object()) return member;
  throw std::invalid_argument(std::string("content member ") + key + " has the wrong type");
}

// Missing and null both mean no value; another type is an error, so a malformed reply is refused
// and not read as an absent name.
std::optional<std::string> OptionalText(const json& content, const char* key) {
  const auto it = content.find(key);
  if (it == content.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::invalid_argument(std::string("content member ") + key + " is no text");
  return it->get<std::string>();
}

json TreeMember(const json& content, const char* key) {
  const auto it = content.find(key);
  if (it == content.end() || it->is_null()) return json::object();
  if (it->is_object()) return *it;
  if (it->is_string()) {
    json parsed = engine::ReadJson(it->get<std::string>());
    if (parsed.is_object()) return parsed;
  }
  throw std::invalid_argument(std::string("content member ") + key + " is no object");
}

float ReadServerVersion(const json& member) {
  if (member.is_number()) return member.get<float>();
  if (!member.is_string()) throw std::invalid_argument("ServerVersion is not a number");
  const std::string& text = member.get_ref<const std::string&>();
  size_t used = 0;
  const float version = std::stof(text, &used);
  // std::stof stops at the first character it can't use. For "1.5b" it reads 3 of 4 characters, so
  // used differs from the size and the text is refused.
  if (used != text.size()) throw std::invalid_argument("ServerVersion is not a number");
  return version;
}

// The content's parts, all read and checked before any is applied.
struct CheckedContent {
  std::vector<std::shared_ptr<Velmo::Entity>> entities;
  std::optional<std::string> nickname;
  FlexData::Ptr avatar;
  std::optional<std::string> accountId;
  std::optional<std::string> uniqueId;
  // -1 stands for no rating: it stays when RateStars is missing or no integer.
  int32_t rateScore = -1;
  float serverVersion = 0.0f;
  std::string storeText;
  // The raw pointers in this struct point into the content passed to CheckContent, so the struct
  // must not outlive that object.
  const json* gameSession = nullptr;
  json clientTree;
  json profileTree;
  Velmo::Core::DateTime serverTime;
  const json* resourceDetails = nullptr;
  const json* abTests = nullptr;
  const json* googlePlay = nullptr;
};

// Collects the parts into its result and throws at the first one that can't be used, so
// ApplyContent can call it before it changes anything.
CheckedContent CheckContent(const json& content) {
  if (!content.is_object()) throw std::invalid_argument("the content is not an object");
  CheckedContent c;
  const json entitiesArray = EmbeddedJson(Required(content, "Entities"), "Entities");
  if (!entitiesArray.is_array()) throw std::invalid_argument("Entities is not an array");
  for (const auto& e : entitiesArray) c.entities.push_back(Velmo::Entity::Parse(e));

  c.nickname = OptionalText(content, "Nickname");
  c.avatar = FlexData::Parse(OptionalText(content, "Avatar").value_or(""));
  c.accountId = OptionalText(content, "AccountId");
  c.uniqueId = OptionalText(content, "UniqueId");
  const auto rate = content.find("RateStars");
  c.rateScore = rate != content.end() && rate->is_number_integer() ? rate->get<int32_t>() : -1;
  c.serverVersion = ReadServerVersion(Required(content, "ServerVersion"));

  const json& storeProducts = Required(content, "StoreProducts");
  if (!storeProducts.is_string() && !storeProducts.is_array())
    throw std::invalid_argument("StoreProducts has the wrong type");
  // Kept as text because Market::FillFromContent is given text; an array is dumped back into it.
  c.storeText = storeProducts.is_string() ? storeProducts.get<std::string>() : storeProducts.dump();
  const json storeCheck = engine::ParseJsonOrThrow(c.storeText);
  if (!storeCheck.is_array()) throw std::invalid_argument("StoreProducts is not an array");
  // The parsed products are dropped. The call is made for its exception, so a bad product is found
  // before anything is applied.
  for (const auto& product : storeCheck) VelmoServer::Market::Product::Parse(product);

  c.gameSession = &Required(content, "GameSession");
  if (!c.gameSession->is_object()) throw std::invalid_argument("GameSession is not an object");
  c.clientTree = TreeMember(content, "FlexData.Client");
  c.profileTree = TreeMember(content, "FlexData.Profile");
  const auto serverTime = Velmo::detail::ReadJsonDate(content, "ServerTime_utc");
  if (!serverTime) throw std::invalid_argument("the content lacks a readable ServerTime_utc");
  c.serverTime = *serverTime;
  c.resourceDetails = &Required(content, "Resources.Detail");
  if (!c.resourceDetails->is_array()) throw std::invalid_argument("Resources.Detail is not an array");
  c.abTests = &Required(content, "ABTestings");
  if (!c.abTests->is_array()) throw std::invalid_argument("ABTestings is not an array");
  for (const auto& test : *c.abTests)
    if (!test.is_object()) throw std::invalid_argument("an A/B test is not an object");
  c.googlePlay = &Required(content, "GooglePlay");
  if (!c.googlePlay->is_object()) throw std::invalid_argument("GooglePlay is not an object");
  // Resource::RebuildFromContent gets this array late, after much else has been applied, so each
  // element must prove here to be an object with a numeric Value.
  for (const auto& r : *c.resourceDetails)
    if (!r.is_object() || !r.contains("Value") || !r["Value"].is_number())
      throw std::invalid_argument("a resource of Resources.Detail is unreadable");
  return c;
}

}  // namespace

// Turns a checked content reply into client state and ends the login. The later steps depend on
// their order: documents, resources, the save counter, the online flag, then the diffs and the
// login event. c points into content, which must stay unchanged meanwhile.
void VelmoServer::ApplyContent(const json& content) {
  // Read and check everything first, so a reply that fails half-way changes nothing.
  CheckedContent c = CheckContent(content);
  const json& gameSession = *c.gameSession;

  // Apply, in order.
  Statics().nickname = c.nickname.value_or("");
  Avatar() = c.avatar;
  AccountId() = c.accountId.value_or("");
  UniqueId() = c.uniqueId.value_or("");
  RateScore() = c.rateScore;
  // Guards the optional Social hooks: one that throws a std::exception is logged, and the rest of
  // the content is still applied.
  auto runHook = [](const char* what, const std::function<void()>& hook) {
    try {
      hook();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Applying the content's ") + what + " failed: " + SafeWhat(e));
    }
  };
  if (Social().clearChatRooms) runHook("chat rooms", Social().clearChatRooms);
  ServerVersion() = c.serverVersion;
  entities = std::move(c.entities);
  Market::FillFromContent(c.storeText);
  const auto purchases = content.find("Purchases");
  Market::FillPurchasesFromContent(purchases != content.end() ? *purchases : json());
  if (Social().applyContent) runHook("social data", [&] { Social().applyContent(content); });
  if (const auto inbox = content.find("Inbox"); inbox != content.end()) Inbox::FillFromContent(*inbox);
  PhoneNumber::FillFromContent(content);
  // An empty object means no running session. CurrentSession is then left as it was, so
  // HasGameSession must be tested before it is read.
  if (!gameSession.empty()) {
    HasGameSession() = true;
    CurrentSession->Id = Util::AsStringDef(gameSession, "Id", "");
    const auto config = gameSession.find("Config");
    CurrentSession->Config = MatchConfig::Parse(config != gameSession.end() ? *config : json::object());
  } else {
    HasGameSession() = false;
  }
  // Document changes made while this login was under way are not in its content: they go on top
  // of the server's trees and are sent once online.
  const json laterClient = UnsentChanges("Client", false), laterProfile = UnsentChanges("Profile", false);
  // These changes travelled with the login and are part of this content. Later ones were read into
  // the two variables above, before RebuildDomains replaces the documents.
  sentChanges_.clear();
  json clientTree = c.clientTree, profileTree = c.profileTree;
  Util::MergeDiff(clientTree, laterClient, false);
  Util::MergeDiff(profileTree, laterProfile, false);
  RebuildDomains(clientTree, profileTree, json::object(), json::object());
  SetServerTime(c.serverTime);
  Resource::RebuildFromContent(*c.resourceDetails);
  // The login that brought this content carried these changes and the server has stored them.
  for (const auto& id : std::exchange(changesSentWithLogin_, {})) {
    // pendingChanges_ and pendingChangeOrigins_ pair up by index, so both lose the same position.
    // With changes A, B, C and id B, i is 1, and A and C remain with their own origins. The loop
    // stops at the first match, as the erase moves later entries down.
    for (size_t i = 0; i < pendingChanges_.size(); ++i) {
      if (pendingChanges_[i].value("Id", "") != id) continue;
      pendingChanges_.erase(pendingChanges_.begin() + static_cast<std::ptrdiff_t>(i));
      pendingChangeOrigins_.erase(pendingChangeOrigins_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  // Comes after the resources were rebuilt, as OnLoginReply requires of the new counter. The
  // exchange empties the optional, so a number is taken over once; without one SaveNumberId stays.
  if (loginSaveNumberId_) SaveNumberId = *std::exchange(loginSaveNumberId_, std::nullopt);
  ABTesting::FillFromContent(*c.abTests);
  GooglePlay::FillFromContent(*c.googlePlay);
  if (Social().applyClanContent) runHook("clan", [&] { Social().applyClanContent(content); });

  // Set only after the documents, resources and counter come from this content. The diffs below go
  // out after it, and only when there is something in them.
  IsOnline() = true;
  if (!laterClient.empty()) SendDiff("Client", laterClient, nullptr, nullptr);
  if (!laterProfile.empty()) SendDiff("Profile", laterProfile, nullptr, nullptr);
  Advertisement::SendAdvertisingId();
  SaveVInitDate();
  // Raised last, so subscribers find the content applied and IsOnline() true.
  OnLoginToServer().Raise();
}

}  // namespace backend
