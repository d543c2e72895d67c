#include "backend/velmo_server_domain.h"

#include "backend/detail/safe_what.h"
#include "core/util.h"
#include "engine/log.h"

using nlohmann::json;
using Velmo::Data::FlexData;

VelmoServer::DomainFlexData::~DomainFlexData() {
  if (ServerSyncDiffData && diffSubscription_) ServerSyncDiffData->OnChange.Unsubscribe(diffSubscription_);
}

void VelmoServer::DomainFlexData::Init(const json& data) {
  if (ServerSyncDiffData && diffSubscription_) ServerSyncDiffData->OnChange.Unsubscribe(diffSubscription_);
  ServerSyncDiffData = FlexData::New();
  FlexData = FlexData::Pars(data.is_object() ? data : json::object(), ServerSyncDiffData);
  const std::string name = DomainName;
  diffSubscription_ = ServerSyncDiffData->OnChange.Subscribe(
      [name](const std::string&, const std::optional<std::string>&, Velmo::Data::FlexData&) {
        auto& toSync = VelmoServer::domainsToSync_;
        if (toSync.count(name)) return;
        const auto it = VelmoServer::domains_.find(name);
        if (it != VelmoServer::domains_.end()) toSync[name] = it->second;
      });
}

void VelmoServer::DomainFlexData::Update(std::function<void()> action, engine::Object* target) {
  json diff = ServerSyncDiffData ? ServerSyncDiffData->ToJObject() : json::object();
  if (VelmoServer::IsOnline) {
    json input = {{"DomainName", DomainName}, {"Diff", std::move(diff)}};
    VelmoServer::Request(
        "FlexData.Update", std::move(input),
        [action](const ResponseClass&) {
          if (action) action();
        },
        target);
  } else {
    Velmo::Core::Util::CombineJson(LocalSyncDiffData, diff);
  }
  if (ServerSyncDiffData) ServerSyncDiffData->Clear();
  if (action) VelmoServer::domainsToSync_.erase(DomainName);
}

void VelmoServer::DomainFlexData::ApplyServerDiff(const json& diff) {
  if (!FlexData) return;
  const auto result = FlexData->Combine(diff, false, true);
  if (!result) engine::Log::Error("A pushed change of " + DomainName + " was not merged: " + result.ErrorMessage);
}

// --- the domains of the backend client ---------------------------------------------------------

Velmo::Data::FlexData::Ptr VelmoServer::ClientFlexData() {
  Instance();
  const auto it = domains_.find("Client");
  return it == domains_.end() ? nullptr : it->second->FlexData;
}

Velmo::Data::FlexData::Ptr VelmoServer::ProfileFlexData() {
  Instance();
  const auto it = domains_.find("Profile");
  return it == domains_.end() ? nullptr : it->second->FlexData;
}

std::shared_ptr<VelmoServer::DomainFlexData> VelmoServer::Domain(const std::string& name) {
  const auto it = domains_.find(name);
  return it == domains_.end() ? nullptr : it->second;
}

void VelmoServer::CheckSyncClientFlexData(std::function<void()> action, engine::Object* target) {
  if (const auto d = Domain("Client")) d->Update(std::move(action), target);
}

void VelmoServer::CheckSyncProfileFlexData(std::function<void()> action, engine::Object* target) {
  if (const auto d = Domain("Profile")) d->Update(std::move(action), target);
}

void VelmoServer::RebuildDomains(const json& client, const json& profile, const json& clientChanges,
                                 const json& profileChanges) {
  domains_.clear();
  domainsToSync_.clear();
  auto make = [](const std::string& name, const json& tree, const json& changes) {
    auto domain = std::make_shared<DomainFlexData>(name);
    domains_[name] = domain;
    domain->Init(tree);
    domain->LocalSyncDiffData = changes.is_object() ? changes : json::object();
  };
  make("Client", client, clientChanges);
  make("Profile", profile, profileChanges);
}

void VelmoServer::KeepPendingChangesLocally() {
  for (const auto& [name, domain] : domainsToSync_) {
    if (!domain->ServerSyncDiffData) continue;
    Velmo::Core::Util::CombineJson(domain->LocalSyncDiffData, domain->ServerSyncDiffData->ToJObject());
    domain->ServerSyncDiffData->Clear();
  }
  domainsToSync_.clear();
}

void VelmoServer::SyncDomains() {
  const auto listed = domainsToSync_;
  for (const auto& [name, domain] : listed) {
    try {
      domain->Update();
    } catch (const std::exception& e) {
      engine::Log::Error("Syncing " + name + " failed: " + Velmo::detail::SafeWhat(e));
    }
  }
  domainsToSync_.clear();
}
