#pragma once
// VelmoServer::Invite: the players who joined through the player's invitation and the player's
// own inviter, filled by each login's content ("InvitedMemebers", "Inviter") and kept current
// by the "Invite" pushes; setting the inviter and making an invitation link are requests.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/static_event.h"
#include "backend/velmo_server.h"
#include "core/date_time.h"

namespace backend {

class VelmoServer::MemberInvited {
 public:
  std::string Nickname;
  std::string AccountId;
  Velmo::Core::DateTime DateTime;
  // {"Nickname", "AccountId", "DateTime"}
  static std::shared_ptr<MemberInvited> Parse(const nlohmann::json& obj);
};

struct VelmoServer::Invite {
  using MemberPtr = std::shared_ptr<MemberInvited>;
  struct SetInviteResult {
    bool Success = false;
    std::string Message;
  };
  struct GenerateInviteResponse {
    std::string link;
  };

  static std::vector<MemberPtr>& InvitedMembers();
  static MemberPtr& MyInviter();
  static StaticEvent<const MemberPtr&>& OnNewInvited();

  // Empties the invited list, then fills it from "InvitedMemebers"; "Inviter" (an object) sets
  // the inviter, anything else clears it.
  static void FillFromContent(const nlohmann::json& content);
  // An "Invite" push (its "subType", the whole message): "OnInvitedUser" adds one invited
  // member and raises OnNewInvited; "OnSetInviter" replaces the inviter.
  static void OnRecivedRawPacket(const std::string& subType, const nlohmann::json& message);

  // "SetMyInviter" {"UniqueId"}: the callback gets {"Success", "Message"}.
  static void SetMyInviter(const std::string& inviterUniqueId,
                           std::function<void(const SetInviteResult&)> onResult = {}, engine::Object* caller = nullptr);
  // "Invite.GenerateInviteLink" {}: the callback gets "data"."link".
  static void GenerateInviteLink(std::function<void(const GenerateInviteResponse&)> onResult = {});
};

}  // namespace backend
