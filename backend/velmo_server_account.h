#pragma once
// Other accounts: VelmoServer::AccountInfo, the short summary that leaderboard rows, lobby and
// match members, friends, club members and inbox senders share, and VelmoServer::AccountProfile,
// the fuller profile fetched with "Profile.Get". Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/velmo_server.h"

namespace backend {

class VelmoServer::AccountInfo {
 public:
  AccountInfo() = default;
  explicit AccountInfo(nlohmann::json resource) : Resource(std::move(resource)) {}

  std::string AccountId;
  std::string UniqueId;
  bool IsOnline = false;
  std::string Nickname;
  Velmo::Data::FlexData::Ptr Avatar = Velmo::Data::FlexData::New();
  // The account's club summary; filled by the social services, not by Parse.
  std::shared_ptr<ClanInfo> Clan;
  nlohmann::json Resource;  // public resource values by name (null when none)

  // The account is the logged-in player's.
  bool IsOwner() const { return AccountId == VelmoServer::AccountId(); }
  float GetResource(const std::string& name, float alter = 0.0f) const;

  static std::shared_ptr<AccountInfo> Parse(const nlohmann::json& obj);
};

class VelmoServer::AccountProfile {
 public:
  bool Owner = false;
  std::string Nickname;
  std::string Avatar;  // the avatar tree's JSON text
  std::string UniqueId;
  bool IsOnline = false;
  bool InGame = false;
  VelmoServer::FriendState FriendState = VelmoServer::FriendState::Requested;
  Velmo::Data::FlexData::Ptr FlexData = Velmo::Data::FlexData::New();
  nlohmann::json Resource;
  nlohmann::json ClanInfo;  // the club summary as sent (parsed by the social services)

  float GetReource(const std::string& name, float alter = 0.0f) const;

  static std::shared_ptr<AccountProfile> Pars(const nlohmann::json& obj);
  // "Profile.Get" {"AccountId"}; OnResult gets the parsed profile (the owner's own shows the
  // client's live "Profile" tree). OnError is accepted and never called.
  static void Get(const std::string& AccountId, std::function<void(const std::shared_ptr<AccountProfile>&)> OnResult,
                  std::function<void()> OnError = {}, engine::Object* Target = nullptr);
  // "Report.Account" {"UniqueId", "Reason"}; OnSubmit runs on any reply.
  void Report(const std::string& Reason, std::function<void()> OnSubmit = {}, engine::Object* Caller = nullptr) const;
};

}  // namespace backend
