/*
 * Holds the smaller services around the server connection: maintenance state, push token,
 * analytics, advertising id, account settings and entity lookup. Maintenance data and the push
 * token live in engine::State rather than in the instance, and the maintenance accessors hand out
 * references, so an assignment through them changes the shared state directly. Account settings
 * are stored locally and reported through Request with an empty reply handler, so the local value
 * does not wait for the server. Entity lookups by name or group scan the instance's list and
 * ignore case.
 */
#include "backend/velmo_server_services.h"

#include <algorithm>
#include <cctype>

#include "backend/detail/date_text.h"
#include "backend/detail/velmo_server_state.h"
#include "backend/entity.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "platform/advertising_identifier.h"

namespace backend {

using nlohmann::json;
using Velmo::Core::Util;

namespace {

struct MaintenanceState {
  bool inMaintenance = false;
  Velmo::Core::DateTime endDateTime;
  std::string desc;
  Velmo::Data::LString lDesc;
  bool isMaster = true;
  VelmoServer::EVENT onStart, onStop;
  VelmoServer::EVENTSTR onChangeMasterServer;
};

struct FirebaseState {
  std::optional<std::string> token;
};

MaintenanceState& Maintained() { return engine::State<MaintenanceState>(); }

}  // namespace

// --- maintenance -------------------------------------------------------------------------------

bool& VelmoServer::Maintenance::InMaintenance() { return Maintained().inMaintenance; }
Velmo::Core::DateTime& VelmoServer::Maintenance::EndDateTime() { return Maintained().endDateTime; }
std::string& VelmoServer::Maintenance::Desc() { return Maintained().desc; }
Velmo::Data::LString& VelmoServer::Maintenance::LDesc() { return Maintained().lDesc; }
bool& VelmoServer::Maintenance::IsMaster() { return Maintained().isMaster; }
VelmoServer::EVENT& VelmoServer::Maintenance::OnStart() { return Maintained().onStart; }
VelmoServer::EVENT& VelmoServer::Maintenance::OnStop() { return Maintained().onStop; }
VelmoServer::EVENTSTR& VelmoServer::Maintenance::OnChangeMasterServer() { return Maintained().onChangeMasterServer; }

void VelmoServer::Maintenance::ChangeMasterServer(const std::string& instanceId) {
  // Cleared before the event, so handlers that ask IsMaster() already get false.
  IsMaster() = false;
  OnChangeMasterServer().Raise(instanceId);
}

void VelmoServer::Maintenance::Begin(const json& data) {
  Desc() = Util::AsStringDef(data, "Desc", "");
  // Desc may be plain text that does not parse as an LString; the failure is swallowed so that
  // maintenance begins all the same.
  try {
    LDesc() = Velmo::Data::LString::Parse(Desc());
  } catch (const std::exception&) {
  }
  if (const auto end = Velmo::detail::ReadJsonDate(data, "EndDateTime")) EndDateTime() = *end;
  InMaintenance() = true;
  StartMaintenance();
}

// --- push token, analytics, advertising id -----------------------------------------------------

const std::optional<std::string>& VelmoServer::Firebase::Token() { return engine::State<FirebaseState>().token; }

void VelmoServer::Firebase::SetToken(const std::string& token) {
  // Without a connection the token is not remembered either, so a later call with the same one
  // still sends it. Once connected, calls with A, A, B send A and B.
  if (!VelmoServer::IsConnected()) return;
  auto& last = engine::State<FirebaseState>().token;
  if (!last || *last != token)
    VelmoServer::Send(json{{"type", "Firebase.SetToken"}, {"Data", {{"Token", token}}}}.dump(), true, true);
  last = token;
}

void VelmoServer::Analytics::AddEvent(const std::string& eventName, float value) {
  // The double braces after Data matter: a list of key and value pairs becomes an object, while
  // one bare pair would become a two-element array.
  VelmoServer::Send(json{{"type", "Analytics.AddEvent"}, {"Data", {{"EventName", eventName}, {"Value", value}}}}.dump(),
                    false, true);
}

// The id goes into the message when tracking is enabled; otherwise AdId is the text OFF. The
// members sit at the top level, not under Data as in the token and analytics messages.
std::string VelmoServer::Advertisement::Message(const std::string& advertisingId, bool trackingEnabled) {
  return json{{"type", "Advertisement.SetId"},
              {"EnableTracking", trackingEnabled},
              {"AdId", trackingEnabled ? advertisingId : std::string("OFF")}}
      .dump();
}

void VelmoServer::Advertisement::SendAdvertisingId() {
  platform::AdvertisingIdentifier::Request([](const std::string& id, bool tracking, const std::string&) {
    VelmoServer::Send(Message(id, tracking), true, true);
  });
}

// --- account settings --------------------------------------------------------------------------

void VelmoServer::SetNickname(std::string nickname) {
  VelmoServer* self = Instance();
  Statics().nickname = std::move(nickname);
  self->SaveData_needForSave = true;
  if (IsOnline())
    Request("Profile.ChangeNickname", json{{"NewNickname", Statics().nickname}}, [](const ResponseClass&) {});
}

void VelmoServer::SetAvatar(Velmo::Data::FlexData::Ptr avatar) {
  VelmoServer* self = Instance();
  // A null avatar becomes a new FlexData, so the ToJObject call below has an object to work on.
  Avatar() = avatar ? std::move(avatar) : Velmo::Data::FlexData::New();
  if (!IsOnline()) self->SaveData_needForSave = true;
  Request("Profile.ChangeAvatar", json{{"NewAvatar", Avatar()->ToJObject().dump()}}, [](const ResponseClass&) {});
}

void VelmoServer::SetRateScore(int32_t stars) {
  Request("SetRateScore", json{{"stars", stars}}, [](const ResponseClass&) {});
  RateScore() = stars;
}

void VelmoServer::ChangeLanguage(Language lan) {
  VelmoServer* self = Instance();
  language() = lan;
  // Stored on the device before the request, so the choice does not depend on the answer. The
  // event comes last, when language() already gives the new value.
  engine::PlayerPrefs::SetString(kLanguagePref, LanguageName(lan));
  engine::PlayerPrefs::Save();
  Request(
      "Profile.SetLanguage", json{{"Language", LanguageName(lan)}}, [](const ResponseClass&) {}, &self->gameObject());
  OnChangeLanguage().Raise();
}

void VelmoServer::SyncServerTime(std::function<void()> onSynced, engine::Object* target) {
  Request(
      "ServerTime",
      [onSynced](const ResponseClass& response) {
        // A reply without a readable time leaves the clock as it was, yet onSynced still runs.
        if (const auto time = Velmo::detail::ReadJsonDate(response.result, "ServerTime_utc")) SetServerTime(*time);
        if (onSynced) onSynced();
      },
      target);
}

void VelmoServer::DevTools(const std::string& toolsName, const std::string& value) {
  Request("DevTools", json{{"ToolName", toolsName}, {"Value", value}}, [](const ResponseClass&) {});
}

// --- entities ----------------------------------------------------------------------------------

namespace {

// The sizes are compared first because std::equal with three iterators would read past a shorter
// b. The unsigned char parameters matter too, as std::tolower is undefined for negative values
// other than EOF.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

// Shop>Sword looks for the name Sword in the group Shop. The split is at the first separator, so
// in A>B>C the name is B>C; an address without one gives null.
std::shared_ptr<Velmo::Entity> VelmoServer::EntityManager::GetEntity(std::string_view address) {
  const size_t split = address.find('>');
  if (split == std::string_view::npos) return nullptr;
  return GetEntity(address.substr(split + 1), address.substr(0, split));
}

std::shared_ptr<Velmo::Entity> VelmoServer::EntityManager::GetEntity(std::string_view name, std::string_view group) {
  for (const auto& e : Instance()->entities)
    if (SameIgnoringCase(e->name, name) && SameIgnoringCase(e->group, group)) return e;
  return nullptr;
}

std::vector<std::shared_ptr<Velmo::Entity>> VelmoServer::EntityManager::GetEntities(std::string_view group) {
  std::vector<std::shared_ptr<Velmo::Entity>> out;
  for (const auto& e : Instance()->entities)
    if (SameIgnoringCase(e->group, group)) out.push_back(e);
  return out;
}

// Returns a copy of the list, so callers may reorder or trim it, but the entities in it are
// shared.
std::vector<std::shared_ptr<Velmo::Entity>> VelmoServer::EntityManager::GetEntities() { return Instance()->entities; }

}  // namespace backend
