#pragma once
// The profile screen's requests: another player's (or the player's own) profile through
// "Profile.Get", flattened into ProfileData, and the published statistics object
// "allProfileAnalysis" (today only the highest trophy count).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/velmo_server.h"
#include "network/data_frame.h"
#include "network/zandrel_types.h"

namespace Zandrel::classes {

class ProfileData {
 public:
  bool exist = false;
  std::string userId;  // the account asked for
  std::string uniqueId;
  std::string nikename;
  std::string avatar;
  int64_t rank = 0;
  int32_t level = 1;
  int32_t experience = 0;
  int32_t trophy = 1;
  int32_t wons = 0;
  int32_t lose = 0;
  std::vector<PublicObject> publicObjects;

  ProfileData() = default;
  // From the backend's profile (none: nothing filled). Throws std::invalid_argument when a
  // published object is not JSON.
  explicit ProfileData(const std::shared_ptr<backend::VelmoServer::AccountProfile>& profile);
  // From the older link's data: fills nothing.
  explicit ProfileData(const nlohmann::json&) {}

  std::vector<nlohmann::json> GetObjectsByTag(const std::string& tag) const;
  // The first object of that name under any tag; none when there is none.
  std::optional<nlohmann::json> GetObjectByName(const std::string& name) const;
};

class ProfileRequest {
 public:
  using Response = std::function<void(const ProfileData&)>;
  // Sends "Profile.Get" for the account at once.
  static std::shared_ptr<ProfileRequest> Make(const std::string& accountId, Response responseAction);
  ProfileRequest(std::string accountId, Response responseAction);
  // An older-link reply: an unfilled profile for the callback.
  void onReceived(classes::DataFrame& frame);

 private:
  std::string accountId_;
  Response responseAction_;
};

class ProfileDataObject {
 public:
  std::optional<nlohmann::json> allProfileAnalysis;
  int32_t maxTrophy = 0;

  explicit ProfileDataObject(std::optional<nlohmann::json> object);
  int32_t GetInteger(const std::string& key, int32_t alter) const;
  float GetFloat(const std::string& key, float alter) const;
  // Without an object these make one.
  void SetInteger(const std::string& key, int32_t value);
  void SetFloat(const std::string& key, float value);
  // {"maxTrophy"} only.
  nlohmann::json GetJson() const;
  void SetMaxTrophy(int32_t t);
  // The stored maximum, raised to the logged-in player's own trophies when those are higher.
  int32_t GetMaxTrophy();
};

}  // namespace Zandrel::classes
