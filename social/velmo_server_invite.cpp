/*
 * Holds the player's invited members and inviter in one shared state. A login's content replaces
 * both, pushes then add a member or swap the inviter, and the accessors return references into
 * that state. The two requests leave it untouched and turn the reply into a small record for the
 * callback.
 */
#include "social/velmo_server_invite.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "social/detail/json_read.h"

namespace backend {

using nlohmann::json;
using nlohmann::ordered_json;
using social::detail::Find;
using social::detail::Text;
using Invite = VelmoServer::Invite;

namespace {

struct InviteState {
  std::vector<Invite::MemberPtr> invited;
  Invite::MemberPtr inviter;
  StaticEvent<const Invite::MemberPtr&> onNewInvited;
};

InviteState& St() { return engine::State<InviteState>(); }

// The push's "Data" as a member; none (with a warning) when it is no object naming an account.
Invite::MemberPtr PushedMember(const std::string& subType, const json& message) {
  const json* data = Find(message, "Data");
  if (!data || !data->is_object() || Text(*data, "AccountId").empty()) {
    engine::Log::Warning("Invite push \"" + subType + "\" without a member: ignored");
    return nullptr;
  }
  return VelmoServer::MemberInvited::Parse(*data);
}

}  // namespace

std::shared_ptr<VelmoServer::MemberInvited> VelmoServer::MemberInvited::Parse(const json& obj) {
  auto m = std::make_shared<MemberInvited>();
  m->Nickname = Text(obj, "Nickname");
  m->AccountId = Text(obj, "AccountId");
  m->DateTime = social::detail::Date(obj, "DateTime");
  return m;
}

std::vector<Invite::MemberPtr>& Invite::InvitedMembers() { return St().invited; }
Invite::MemberPtr& Invite::MyInviter() { return St().inviter; }
StaticEvent<const Invite::MemberPtr&>& Invite::OnNewInvited() { return St().onNewInvited; }

void Invite::FillFromContent(const json& content) {
  InviteState& s = St();
  s.invited.clear();
  // An entry must be an object, but unlike a pushed member one without an "AccountId" is still
  // kept.
  for (const auto& m : social::detail::Array(content, "InvitedMemebers"))
    if (m.is_object()) s.invited.push_back(MemberInvited::Parse(m));
  const json* inviter = Find(content, "Inviter");
  // An inviter object without an account id counts as none, so after a fill MyInviter is null or
  // names an account.
  s.inviter = inviter && inviter->is_object() && !Text(*inviter, "AccountId").empty() ? MemberInvited::Parse(*inviter)
                                                                                      : nullptr;
}

void Invite::OnRecivedRawPacket(const std::string& subType, const json& message) {
  InviteState& s = St();
  if (subType == "OnInvitedUser") {
    const auto m = PushedMember(subType, message);
    if (!m) return;
    // Added before the event is raised, so a subscriber reading InvitedMembers already finds the
    // member; m keeps its own share of the record should the subscriber clear the list.
    s.invited.push_back(m);
    if (s.onNewInvited.HasSubscribers()) s.onNewInvited.Raise(m);
  } else if (subType == "OnSetInviter") {
    // A damaged push keeps the present inviter, whereas content without one clears it.
    if (const auto m = PushedMember(subType, message)) s.inviter = m;
  } else {
    engine::Log::Warning("Invite push of unknown sub-type \"" + subType + "\": ignored");
  }
}

void Invite::SetMyInviter(const std::string& inviterUniqueId, std::function<void(const SetInviteResult&)> onResult,
                          engine::Object* caller) {
  VelmoServer::ResponseCallback reply;
  // Without onResult the reply stays an empty function. Otherwise the lambda owns the callback, as
  // the reply can arrive after this function has returned.
  if (onResult)
    reply = [onResult = std::move(onResult)](const ResponseClass& r) {
      SetInviteResult result;
      result.Success = social::detail::Bool(r.result, "Success", false);
      result.Message = Text(r.result, "Message");
      onResult(result);
    };
  VelmoServer::Request("SetMyInviter", ordered_json{{"UniqueId", inviterUniqueId}}, std::move(reply), caller);
}

void Invite::GenerateInviteLink(std::function<void(const GenerateInviteResponse&)> onResult) {
  VelmoServer::ResponseCallback reply;
  if (onResult)
    reply = [onResult = std::move(onResult)](const ResponseClass& r) {
      GenerateInviteResponse response;
      // The key is lower-case here, unlike the "Data" of the pushes. A reply without it still
      // reaches the callback, with an empty link.
      if (const json* data = Find(r.result, "data")) response.link = Text(*data, "link");
      onResult(response);
    };
  VelmoServer::Request("Invite.GenerateInviteLink", ordered_json::object(), std::move(reply));
}

}  // namespace backend
