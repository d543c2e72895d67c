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

// A view into the string, not a copy: the text has to outlive the write, which is why the callers
// hold it in a local.
std::span<const uint8_t> Utf8(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

json DomainTree(const std::shared_ptr<VelmoServer::DomainFlexData>& d) {
  return d && d->FlexData ? d->FlexData->ToJObject() : json::object();
}

// A missing member, or one of another type, gives an empty object, so callers can merge and pass
// on the result unchecked.
json ObjectOrEmpty(const json& obj, const char* key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_object() ? *it : json::object();
}

// A write that did not reach the disk: counted, logged, and raised as OnSaveFailed on the main
// thread (the writers run on their own threads).
void ReportWriteFailure(const std::shared_ptr<detail::SaveLedger>& ledger, const std::string& what) {
  ++ledger->failures;
  const std::string text = what + " could not be written; the previous file stays as it was";
  Util::LogError(text);
  Util::Run_mainThread([text] {
    // The instance may be gone by the time this runs on the main thread, so it is checked here and
    // not on the writer.
    if (VelmoServer::HasInstance()) VelmoServer::OnSaveFailed().Raise(text);
  });
}

}  // namespace

int VelmoServer::SaveFailures() { return Statics().saves->failures.load(); }

// The returned function shares ownership of the ledger, so it can still be called, and still
// counts late failures, after the server's state is gone.
std::function<int()> VelmoServer::SaveFailureCounter() {
  return [ledger = Statics().saves] { return ledger->failures.load(); };
}

// Joins the writers that have finished before starting another, so they do not pile up over many
// saves. The done flag is set as the thread's last step, after the catch as well, so a writer
// whose work threw a std::exception is also collected.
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

// Joins finished and running writers alike; once it returns, the writes handed to StartWriter have
// ended, whether they succeeded or failed.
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
  // Stored as JSON text inside a string, not as a nested object; LoadVSaveData parses it back from
  // that string.
  save["Avatar"] = Avatar() ? json(Avatar()->ToJObject().dump()) : json(nullptr);
  save["Versions"] = FDVelmoIdsVersions->ToJObject();
  save["FlexData.Profile"] = DomainTree(profile);
  save["FlexData.Client"] = DomainTree(client);
  // The unsent changes are saved beside the full trees, so that after a restart the client still
  // knows what it has to tell the server.
  save["LocalChangesFlexData.Profile"] = UnsentChanges("Profile", true);
  save["LocalChangesFlexData.Client"] = UnsentChanges("Client", true);
  save["LastVersionAvailable"] = LastVersionAvailable();
  ordered_json list = ordered_json::array();
  for (const auto& r : resources) list.push_back(r->ToJObject());
  save["Resources"] = std::move(list);
  // Written only when there are any, so a save without them reads as before.
  if (!pendingChanges_.empty()) {
    ordered_json pending = ordered_json::array();
    for (const auto& c : pendingChanges_) pending.push_back(c);
    save["PendingResourceChanges"] = std::move(pending);
  }
  return save;
}

// The data is gathered on the calling thread, so a writer works on its own snapshot. The number
// settles the order between threads: if saves 7 and 8 run side by side and 8 gets the lock first,
// 7 then finds lastWritten at 8 and returns instead of putting older data over newer.
void VelmoServer::SaveVSaveData(bool onThread) {
  ordered_json save = BuildSaveData();
  const uint64_t number = ++Statics().savesBuilt;
  auto write = [save = std::move(save), number, ledger = Statics().saves] {
    const std::string text = save.dump();
    std::lock_guard lock(ledger->lock);
    if (number < ledger->lastWritten) return;
    // LoadVSaveData sets blocked when a damaged save could not be moved aside; from then on a save
    // is reported as failed here instead of overwriting that file.
    if (ledger->blocked || !VelmoPrefs::SetBytes(kSaveDataKey, Utf8(text))) {
      ReportWriteFailure(ledger, "The local save data");
      return;
    }
    // Moves on after a successful write, not before: if save 8 failed, a waiting 7 may still be
    // written.
    ledger->lastWritten = number;
  };
  if (onThread)
    StartWriter(std::move(write));
  else
    write();
}

// A missing save, or a damaged one that was moved aside, leads to empty domains and a normal
// return; a damaged one that cannot be moved throws. Account data, resources and pending changes
// are replaced when the save is readable.
void VelmoServer::LoadVSaveData() {
  if (!VelmoPrefs::HasKey(kSaveDataKey)) {
    lastLoadedSaveData_ = json::object();
    RebuildDomains(json::object(), json::object(), json::object(), json::object());
    return;
  }
  const auto bytes = VelmoPrefs::GetBytes(kSaveDataKey);
  json save = json::object();
  const char* damage = nullptr;
  if (!bytes) {
    damage = "it cannot be read";
  } else {
    save = engine::ReadJson(std::span<const uint8_t>(*bytes));
    if (!save.is_object()) damage = "it is damaged";
  }
  const auto number = damage ? save.end() : save.find("SaveNumberId");
  // An empty object passes as a save with number 0, while an object that has members but no
  // integer SaveNumberId counts as damaged.
  if (!damage && save.size() > 0 && (number == save.end() || !number->is_number_integer()))
    damage = "it has no SaveNumberId";
  if (damage) {
    // The unreadable save goes aside, where no later save can overwrite it, and the game goes
    // on as on a first start.
    const std::string path = VelmoPrefs::BytePath(kSaveDataKey);
    std::string error;
    const auto kept = VelmoPrefs::KeepBytesAside(kSaveDataKey, &error);
    if (!kept) {
      Statics().saves->blocked = true;
      // Domains already in place are left alone; if there are none, empty ones are built so the
      // game has some after the throw.
      if (Statics().domains.empty()) RebuildDomains(json::object(), json::object(), json::object(), json::object());
      throw std::runtime_error("the local save data " + path + " cannot be read (" + damage +
                               ") and stays in place, unsaved over: " + error);
    }
    engine::Log::Warning("The local save data could not be read (" + std::string(damage) + "); it was kept as " +
                         *kept + ". To bring it back, quit the game and move " + *kept + " back to " + path + ".");
    lastLoadedSaveData_ = json::object();
    RebuildDomains(json::object(), json::object(), json::object(), json::object());
    return;
  }
  // Read everything before changing anything.
  const int32_t saveNumber = number != save.end() ? number->get<int32_t>() : 0;
  // Used twice: merged into the tree, so the loaded values include the latest local changes, and
  // passed to RebuildDomains as changes still unsent.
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
  const auto pending = save.find("PendingResourceChanges");
  RestorePendingChanges(pending != save.end() ? *pending : json::array());
  // Client comes before Profile in both pairs, first the trees and then their change sets. A swap
  // would still compile, as all four are json.
  RebuildDomains(client, profile, clientChanges, profileChanges);
  // Moved last, because versions, savedResources and pending are iterators into save.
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
  // The tree was built above on the calling thread, so the writer does not read entities while the
  // game may be changing them.
  StartWriter([init = std::move(init), ledger = Statics().saves] {
    const std::string text = init.dump();
    if (!VelmoPrefs::SetBytes(kInitDataKey, Utf8(text))) ReportWriteFailure(ledger, "The cached init data");
  });
}

// Prefers the cached data and falls back on the shipped data. An unreadable cache is moved aside
// first; if that fails, this throws and the shipped data is not tried. With neither cache nor
// asset it returns and leaves domains and entities alone.
void VelmoServer::LoadVInitData() {
  json init;
  bool cached = false;
  if (VelmoPrefs::HasKey(kInitDataKey)) {
    if (const auto bytes = VelmoPrefs::GetBytes(kInitDataKey))
      init = engine::ReadJson(std::span<const uint8_t>(*bytes));
    // An entry that exists but yields no bytes leaves init null, so it takes the same path as
    // damaged JSON.
    cached = init.is_object();
    if (!cached) {
      // The cache goes aside (the next login writes a fresh one) and the shipped data stands in.
      const std::string path = VelmoPrefs::BytePath(kInitDataKey);
      std::string error;
      const auto kept = VelmoPrefs::KeepBytesAside(kInitDataKey, &error);
      if (!kept) throw std::runtime_error("the cached init data " + path + " cannot be read: " + error);
      engine::Log::Warning("The cached init data could not be read; it was kept as " + *kept +
                           ". To bring it back, quit the game and move " + *kept + " back to " + path + ".");
    }
  }
  if (!cached) {
    const auto asset = engine::Resources::LoadBytes(kOfflineDataResource);
    if (!asset) return;
    const auto bytes = VelmoPrefs::Decode(*asset);
    init = engine::ReadJson(std::span<const uint8_t>(bytes));
  }
  if (!init.is_object()) throw std::invalid_argument("the init data is damaged");
  // Parsed into a separate list first, so an entity that throws while parsing leaves domains and
  // entities as they were.
  std::vector<std::shared_ptr<Velmo::Entity>> list;
  if (const auto it = init.find("Entities"); it != init.end() && it->is_array())
    for (const auto& e : *it) list.push_back(Velmo::Entity::Parse(e));
  RebuildDomains(json::object(), json::object(), json::object(), json::object());
  entities = std::move(list);
}

}  // namespace backend
