#pragma once
// VelmoServer::DomainFlexData: one synced document ("Client" or "Profile"). Every local write
// reaches its diff tree and marks the domain; after the next frame the client sends the diff as
// one "FlexData.Update" request, or, offline, folds it into the local change set that the save
// data keeps and the next login sends. Server pushes are merged without being sent back.
// Main thread only.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/velmo_server.h"

namespace backend {

class VelmoServer::DomainFlexData {
 public:
  explicit DomainFlexData(std::string domainName) : DomainName(std::move(domainName)) {}
  ~DomainFlexData();
  DomainFlexData(const DomainFlexData&) = delete;
  DomainFlexData& operator=(const DomainFlexData&) = delete;

  std::string DomainName;
  Velmo::Data::FlexData::Ptr FlexData;
  Velmo::Data::FlexData::Ptr ServerSyncDiffData;
  nlohmann::json LocalSyncDiffData = nlohmann::json::object();

  // Builds the tree from the data with a fresh, empty diff tree, and listens to that diff tree.
  void Init(const nlohmann::json& data);
  // Syncs now: online one "FlexData.Update" request (the action runs on its reply), offline the
  // diff is merged into the local change set; then the diff is cleared. With an action, the
  // domain also leaves the domains-to-sync map.
  void Update(std::function<void()> action = {}, engine::Object* target = nullptr);
  // Merges a server push into the tree: listeners hear it, the diff tree does not.
  void ApplyServerDiff(const nlohmann::json& diff);

 private:
  uint64_t diffSubscription_ = 0;
};

}  // namespace backend
