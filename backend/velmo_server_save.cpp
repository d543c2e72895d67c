// The local save data ("_____vsd______") and the cached init data ("_____vid______"), both UTF-8
// JSON in VelmoPrefs byte entries.
#include <stdexcept>

#include "backend/detail/date_text.h"
#include "backend/detail/safe_what.h"
#include "backend/detail/velmo_server_state.h"
#include "backend/entity.h"
#include "backend/velmo_prefs.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_domain.h"
#include "backend/velmo_server_resource.h"
#include "core/force_fix_util.h"
#include "core/guid.h"
#include "core/util.h"
#include "core/worker_thread.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/json_reader.h"

namespace backend {

using nlohmann::json;
using nlohmann::ordered_json;
using Velmo::Core::Util;
using Velmo::Data::FlexData;
using Velmo::detail::SafeWhat;

namespace {

std::span<const uint8_t> Utf8(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

json DomainTree(const std::shared_ptr<VelmoServer::DomainFlexData>& d) {
  return d && d->FlexData ? d->FlexData->ToJObject() : json::object();
}

json DomainChanges(const std::shared_ptr<VelmoServer::DomainFlexData>& d) {
  return d ? d->LocalSyncDiffData : json::object();
}

json ObjectOrEmpty(const json& obj, const char* key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_object() ? *it : json::object();
}

}  // namespace

void VelmoServer::StartWriter(std::function<void()> work) {
  std::erase_if(writers_, [](Writer& w) {
    if (!w.done->load()) return false;
    w.thread->Join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto thread = Util::Run_newThread([work = std::move(work), done] {
    try {
      work();
    } catch (const std::exception& e) {
      Util::LogError("Writing local data failed: " + SafeWhat(e));
    }
    done->store(true);
  });
  writers_.push_back(Writer{std::move(thread), std::move(done)});
}

void VelmoServer::WaitForWriters() {
  for (auto& w : writers_) w.thread->Join();
  writers_.clear();
}

// --- save data ---------------------------------------------------------------------------------

ordered_json VelmoServer::BuildSaveData() {
  (*FDVelmoIdsVersions)[Util::CalculateMD5Hash("VELMO" + Util::GetVelmoId())]["Version"].asFloat(
      static_cast<float>(Version()));
  const auto profile = Domain("Profile"), client = Domain("Client");
  ordered_json save;
  save["SaveId"] = Velmo::Core::Guid::NewGuid().ToString();
  save["DateTime"] = Velmo::Core::ForceFixUtil::DateTimeToString(Velmo::Core::DateTime::UtcNow());
  save["SaveNumberId"] = SaveNumberId;
  // Texts not known yet are written as null.
  auto text = [](const std::string& t) { return t.empty() ? json(nullptr) : json(t); };
  save["AccountId"] = text(AccountId());
  save["UniqueId"] = text(UniqueId());
  save["Nickname"] = text(Statics().nickname);
  save["Avatar"] = Avatar() ? json(Avatar()->ToJObject().dump()) : json(nullptr);
  save["Versions"] = FDVelmoIdsVersions->ToJObject();
  save["FlexData.Profile"] = DomainTree(profile);
  save["FlexData.Client"] = DomainTree(client);
  save["LocalChangesFlexData.Profile"] = DomainChanges(profile);
  save["LocalChangesFlexData.Client"] = DomainChanges(client);
  save["LastVersionAvailable"] = LastVersionAvailable();
  ordered_json list = ordered_json::array();
  for (const auto& r : resources) list.push_back(r->ToJObject());
  save["Resources"] = std::move(list);
  return save;
}

void VelmoServer::SaveVSaveData(bool onThread) {
  ordered_json save = BuildSaveData();
  const uint64_t number = ++Statics().savesBuilt;
  auto write = [save = std::move(save), number, ledger = Statics().saves] {
    const std::string text = save.dump();
    std::lock_guard lock(ledger->lock);
    if (number < ledger->lastWritten) return;
    VelmoPrefs::SetBytes(kSaveDataKey, Utf8(text));
    ledger->lastWritten = number;
  };
  if (onThread)
    StartWriter(std::move(write));
  else
    write();
}

void VelmoServer::LoadVSaveData() {
  if (!VelmoPrefs::HasKey(kSaveDataKey)) {
    lastLoadedSaveData_ = json::object();
    RebuildDomains(json::object(), json::object(), json::object(), json::object());
    return;
  }
  const auto bytes = VelmoPrefs::GetBytes(kSaveDataKey);
  json save = json::object();
  const char* damage = nullptr;
  if (bytes) {
    save = engine::ReadJson(std::span<const uint8_t>(*bytes));
    if (!save.is_object()) damage = "the local save data is damaged";
  }
  const auto number = damage ? save.end() : save.find("SaveNumberId");
  if (!damage && save.size() > 0 && (number == save.end() || !number->is_number_integer()))
    damage = "the local save data has no SaveNumberId";
  if (damage) {
    // Keep the unreadable save aside rather than let the next save overwrite it.
    VelmoPrefs::SetBytes(std::string(kSaveDataKey) + ".damaged", *bytes);
    if (Statics().domains.empty()) RebuildDomains(json::object(), json::object(), json::object(), json::object());
    throw std::invalid_argument(std::string(damage) + "; it was kept aside");
  }
  // Read everything before changing anything.
  const int32_t saveNumber = number != save.end() ? number->get<int32_t>() : 0;
  const json profileChanges = ObjectOrEmpty(save, "LocalChangesFlexData.Profile");
  const json clientChanges = ObjectOrEmpty(save, "LocalChangesFlexData.Client");
  json profile = ObjectOrEmpty(save, "FlexData.Profile");
  json client = ObjectOrEmpty(save, "FlexData.Client");
  // The change sets may hold removals (null) still to be told to the server.
  Util::MergeDiff(profile, profileChanges, false);
  Util::MergeDiff(client, clientChanges, false);
  const auto versions = save.find("Versions");

  AccountId() = Util::AsStringDef(save, "AccountId", "");
  UniqueId() = Util::AsStringDef(save, "UniqueId", "");
  Statics().nickname = Util::AsStringDef(save, "Nickname", "");
  Avatar() = FlexData::Parse(Util::AsStringDef(save, "Avatar", ""));
  SaveNumberId = saveNumber;
  FDVelmoIdsVersions = versions != save.end() && versions->is_object() ? FlexData::Parse(*versions) : FlexData::New();
  const auto savedResources = save.find("Resources");
  Resource::RebuildFromSave(savedResources != save.end() ? *savedResources : json::array());
  RebuildDomains(client, profile, clientChanges, profileChanges);
  lastLoadedSaveData_ = std::move(save);
}

// --- init data ---------------------------------------------------------------------------------

void VelmoServer::SaveVInitDate() {
  ordered_json init;
  init["AccountId"] = AccountId();
  init["ServerTime"] = Velmo::detail::IsoDate(ServerTime_utc());
  init["SDKVersion"] = SdkVersion;
  init["SDKNumber"] = SdkNumber;
  ordered_json list = ordered_json::array();
  for (const auto& e : entities) list.push_back(e->ToJObject());
  init["Entities"] = std::move(list);
  StartWriter([init = std::move(init)] {
    const std::string text = init.dump();
    VelmoPrefs::SetBytes(kInitDataKey, Utf8(text));
  });
}

void VelmoServer::LoadVInitData() {
  std::optional<std::vector<uint8_t>> bytes;
  if (VelmoPrefs::HasKey(kInitDataKey)) {
    bytes = VelmoPrefs::GetBytes(kInitDataKey);
  } else if (const auto asset = engine::Resources::LoadBytes(kOfflineDataResource)) {
    bytes = VelmoPrefs::Decode(*asset);
  }
  if (!bytes) return;
  const json init = engine::ReadJson(std::span<const uint8_t>(*bytes));
  if (!init.is_object()) throw std::invalid_argument("the init data is damaged");
  std::vector<std::shared_ptr<Velmo::Entity>> list;
  if (const auto it = init.find("Entities"); it != init.end() && it->is_array())
    for (const auto& e : *it) list.push_back(Velmo::Entity::Parse(e));
  RebuildDomains(json::object(), json::object(), json::object(), json::object());
  entities = std::move(list);
}

}  // namespace backend
