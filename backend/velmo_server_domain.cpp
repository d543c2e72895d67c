/*
 * Tracks local changes to the synced documents and carries them to the server or into the local
 * change set. A write reaches a domain's diff tree, whose listener puts the domain into
 * domainsToSync; SyncDomains then calls Update on the listed ones. Online, Update passes the diff
 * to SendDiff, which lists it in inFlightDiffs_ until the reply; offline, it merges it into
 * LocalSyncDiffData. Changes can thus sit in four places: sentChanges_, inFlightDiffs_,
 * LocalSyncDiffData and the diff tree. Methods that combine them merge the older ones first.
 */
#include "backend/velmo_server_domain.h"

#include <algorithm>

#include "backend/detail/safe_what.h"
#include "backend/detail/velmo_server_state.h"
#include "core/util.h"
#include "engine/log.h"

namespace backend {

using nlohmann::json;
using Velmo::Data::FlexData;

// The diff tree is shared and may outlive the domain, so the listener is removed explicitly. A
// subscription id of 0 stands for none.
VelmoServer::DomainFlexData::~DomainFlexData() {
  if (ServerSyncDiffData && diffSubscription_) ServerSyncDiffData->OnChange.Unsubscribe(diffSubscription_);
}

void VelmoServer::DomainFlexData::Init(const json& data) {
  // A repeated Init must release the listener on the old diff tree before that tree is replaced.
  if (ServerSyncDiffData && diffSubscription_) ServerSyncDiffData->OnChange.Unsubscribe(diffSubscription_);
  ServerSyncDiffData = FlexData::New();
  FlexData = FlexData::Pars(data.is_object() ? data : json::object(), ServerSyncDiffData);
  // The listener captures the name, not the domain: a shared pointer held by the domain's own diff
  // tree would form a cycle and keep both alive. The lookup at call time also finds whichever
  // domain currently bears the name.
  const std::string name = DomainName;
  diffSubscription_ = ServerSyncDiffData->OnChange.Subscribe(
      [name](const std::string&, const std::optional<std::string>&, Velmo::Data::FlexData&) {
        auto& toSync = VelmoServer::Statics().domainsToSync;
        if (toSync.count(name)) return;
        const auto it = VelmoServer::Statics().domains.find(name);
        if (it != VelmoServer::Statics().domains.end()) toSync[name] = it->second;
      });
}

namespace {

// A change the server never confirmed goes back into the local change set, so the save keeps it
// and the next login carries it.
void KeepUnconfirmed(const std::string& name, const json& diff) {
  // The domain is looked up again because RebuildDomains may have replaced it since the diff was
  // sent. With no such domain the diff is not kept.
  if (const auto domain = VelmoServer::Domain(name)) {
    Velmo::Core::Util::MergeDiff(domain->LocalSyncDiffData, diff, true);
    VelmoServer::Instance()->SaveData_needForSave = true;
  }
}

}  // namespace

// Sends one diff of a domain; until its reply comes the diff stays listed, so a quit meanwhile
// keeps it (KeepPendingChangesLocally). A lost session or a reply the server could not store
// puts it back into the local change set.
void VelmoServer::SendDiff(const std::string& domain, const json& diff, std::function<void()> action,
                           engine::Object* target) {
  VelmoServer* self = Instance();
  // The handler needs the request id, but Request returns it only after the handler has been
  // built. The shared string is filled afterwards and read when the reply comes.
  auto id = std::make_shared<std::string>();
  *id = Request(
      "FlexData.Update", json{{"DomainName", domain}, {"Diff", diff}},
      [id, action = std::move(action), domain, diff](const ResponseClass& response) {
        if (HasInstance()) Instance()->inFlightDiffs_.erase(*id);
        // The object check guards value(), which throws on other types. Comparing as json lets an
        // "Error" that is not a string compare unequal instead of throwing.
        const bool notStored =
            response.result.is_object() && response.result.value("Error", json()) == json("NotStored");
        if (response.failure || notStored) KeepUnconfirmed(domain, diff);
        // Runs after a failure too, once the diff has been put back.
        if (action) action();
      },
      target);
  // The increasing number records the send order, which KeepPendingChangesLocally needs to merge
  // several unanswered diffs correctly.
  self->inFlightDiffs_[*id] = InFlightDiff{domain, diff, ++self->sendOrder_};
}

void VelmoServer::DomainFlexData::Update(std::function<void()> action, engine::Object* target) {
  // A node cleared and filled again in one sync leaves as two updates: its removal, then the rest.
  json removals = ServerSyncDiffData ? ServerSyncDiffData->DiffRemovals() : json::object();
  json diff = ServerSyncDiffData ? ServerSyncDiffData->DiffToJObject() : json::object();
  if (VelmoServer::IsOnline()) {
    // The removals go first without the action, so the action runs once, on the reply to the
    // second request. That second request is sent even when its diff is empty.
    if (!removals.empty()) VelmoServer::SendDiff(DomainName, removals, nullptr, nullptr);
    VelmoServer::SendDiff(DomainName, diff, action, target);
  } else {
    Velmo::Core::Util::MergeDiff(LocalSyncDiffData, removals, true);
    Velmo::Core::Util::MergeDiff(LocalSyncDiffData, diff, true);
  }
  // Must follow the sending or merging above, both of which work from copies taken out of the diff
  // tree.
  if (ServerSyncDiffData) ServerSyncDiffData->Clear();
  // Without an action the domain stays listed; SyncDomains calls it that way and empties the map
  // itself.
  if (action) VelmoServer::Statics().domainsToSync.erase(DomainName);
}

void VelmoServer::DomainFlexData::ApplyServerDiff(const json& diff) {
  // Before Init there is no tree, and the push is ignored.
  if (!FlexData) return;
  const auto result = FlexData->Combine(diff, false, true);
  if (!result) engine::Log::Error("A pushed change of " + DomainName + " was not merged: " + result.ErrorMessage);
}

// --- the domains of the backend client ---------------------------------------------------------

Velmo::Data::FlexData::Ptr VelmoServer::ClientFlexData() {
  // Unlike Domain, this calls Instance() before the lookup. The result is null when the domain is
  // not listed.
  Instance();
  const auto it = Statics().domains.find("Client");
  return it == Statics().domains.end() ? nullptr : it->second->FlexData;
}

Velmo::Data::FlexData::Ptr VelmoServer::ProfileFlexData() {
  Instance();
  const auto it = Statics().domains.find("Profile");
  return it == Statics().domains.end() ? nullptr : it->second->FlexData;
}

std::shared_ptr<VelmoServer::DomainFlexData> VelmoServer::Domain(const std::string& name) {
  const auto it = Statics().domains.find(name);
  return it == Statics().domains.end() ? nullptr : it->second;
}

// Without the domain nothing is sent and the action does not run.
void VelmoServer::CheckSyncClientFlexData(std::function<void()> action, engine::Object* target) {
  if (const auto d = Domain("Client")) d->Update(std::move(action), target);
}

void VelmoServer::CheckSyncProfileFlexData(std::function<void()> action, engine::Object* target) {
  if (const auto d = Domain("Profile")) d->Update(std::move(action), target);
}

void VelmoServer::RebuildDomains(const json& client, const json& profile, const json& clientChanges,
                                 const json& profileChanges) {
  Statics().domains.clear();
  // This map holds shared pointers as well; entries left in it would keep replaced domains alive
  // and have them synced.
  Statics().domainsToSync.clear();
  auto make = [](const std::string& name, const json& tree, const json& changes) {
    auto domain = std::make_shared<DomainFlexData>(name);
    Statics().domains[name] = domain;
    domain->Init(tree);
    // Earlier unsent changes are only stored here as the change set; this step does not merge them
    // into the tree.
    domain->LocalSyncDiffData = changes.is_object() ? changes : json::object();
  };
  make("Client", client, clientChanges);
  make("Profile", profile, profileChanges);
}

void VelmoServer::TakeSentChangesBack() {
  for (auto& [name, sent] : sentChanges_) {
    const auto domain = Domain(name);
    if (!domain) continue;
    json changes = std::move(sent);
    // The sent changes are the older ones, so they form the base and the local set is merged over
    // them. Swapping the two would let an old value replace a newer one.
    Velmo::Core::Util::MergeDiff(changes, domain->LocalSyncDiffData, true);
    domain->LocalSyncDiffData = std::move(changes);
  }
  sentChanges_.clear();
}

// Collects a copy and clears nothing. With withSent it joins the sent changes and the local set
// but leaves out the diff tree; without it, it joins the local set and the diff tree. An unknown
// domain gives just the sent part, or an empty object.
json VelmoServer::UnsentChanges(const std::string& name, bool withSent) const {
  json changes = json::object();
  if (withSent)
    if (const auto it = sentChanges_.find(name); it != sentChanges_.end()) changes = it->second;
  const auto domain = Domain(name);
  if (!domain) return changes;
  Velmo::Core::Util::MergeDiff(changes, domain->LocalSyncDiffData, true);
  if (!withSent && domain->ServerSyncDiffData) {
    Velmo::Core::Util::MergeDiff(changes, domain->ServerSyncDiffData->DiffRemovals(), true);
    Velmo::Core::Util::MergeDiff(changes, domain->ServerSyncDiffData->DiffToJObject(), true);
  }
  return changes;
}

void VelmoServer::KeepPendingChangesLocally() {
  TakeSentChangesBack();
  // Diffs sent and not answered first (in the order sent), then the writes not yet sent.
  std::vector<const InFlightDiff*> sent;
  // Pointers into the map stay valid because it is not modified until the clear below. Sorting is
  // needed since the map is keyed by request id: diffs numbered 7 and 3 are merged as 3, then 7.
  for (const auto& [id, d] : inFlightDiffs_) sent.push_back(&d);
  std::sort(sent.begin(), sent.end(), [](const InFlightDiff* a, const InFlightDiff* b) { return a->order < b->order; });
  for (const InFlightDiff* d : sent)
    if (const auto domain = Domain(d->domain)) Velmo::Core::Util::MergeDiff(domain->LocalSyncDiffData, d->diff, true);
  inFlightDiffs_.clear();
  for (const auto& [name, domain] : Statics().domainsToSync) {
    if (!domain->ServerSyncDiffData) continue;
    Velmo::Core::Util::MergeDiff(domain->LocalSyncDiffData, domain->ServerSyncDiffData->DiffRemovals(), true);
    Velmo::Core::Util::MergeDiff(domain->LocalSyncDiffData, domain->ServerSyncDiffData->DiffToJObject(), true);
    // The domain is still listed at this point, so if clearing triggers the listener, it returns
    // early and does not alter the map being iterated.
    domain->ServerSyncDiffData->Clear();
  }
  Statics().domainsToSync.clear();
}

void VelmoServer::SyncDomains() {
  // Iterates over a copy, so changes to the map during Update cannot disturb the loop, and the
  // copy's shared pointers keep the domains alive.
  const auto listed = Statics().domainsToSync;
  for (const auto& [name, domain] : listed) {
    try {
      domain->Update();
    } catch (const std::exception& e) {
      // Caught per domain, so a failure in one does not keep the others from syncing.
      engine::Log::Error("Syncing " + name + " failed: " + Velmo::detail::SafeWhat(e));
    }
  }
  Statics().domainsToSync.clear();
}

}  // namespace backend
