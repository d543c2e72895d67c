/*
 * Turns the server's JSON about accounts into AccountInfo and AccountProfile records, and sends
 * the requests that fetch or report a profile. Both parsers return a record for whatever JSON they
 * get and fill it only from an object, so callers need no null check. A reply to Get passes
 * through Pars before the caller sees it, and Report later sends the UniqueId stored there. The
 * resource getters of both records share one lookup over the JSON kept at parsing.
 */
#include "backend/velmo_server_account.h"

#include "core/util.h"

namespace backend {

using nlohmann::json;
using Velmo::Core::Util;
using Velmo::Data::FlexData;

namespace {

float ResourceValue(const json& resource, const std::string& name, float alter) {
  if (!resource.is_object()) return alter;
  const auto it = resource.find(name);
  if (it == resource.end()) return alter;
  if (it->is_number()) return it->get<float>();
  if (it->is_string()) {
    // A number sent as text counts too: "2.5" gives 2.5 and "12abc" gives 12, since stof stops at
    // the first unusable character. Text such as "abc" or "1e99" makes it throw, and the caller
    // then gets alter.
    try {
      return std::stof(it->get<std::string>());
    } catch (const std::exception&) {
    }
  }
  return alter;
}

}  // namespace

float VelmoServer::AccountInfo::GetResource(const std::string& name, float alter) const {
  return ResourceValue(Resource, name, alter);
}

std::shared_ptr<VelmoServer::AccountInfo> VelmoServer::AccountInfo::Parse(const json& obj) {
  auto info = std::make_shared<AccountInfo>();
  if (!obj.is_object()) return info;
  info->AccountId = Util::AsStringDef(obj, "AccountId", "");
  if (obj.contains("UniqueId")) info->UniqueId = Util::AsStringDef(obj, "UniqueId", "");
  info->IsOnline = Util::AsBoolDef(obj, "IsOnline", false);
  info->Nickname = Util::AsStringDef(obj, "Nickname", "");
  // The avatar arrives as text and is parsed into a tree here, whereas AccountProfile keeps that
  // text as it came.
  info->Avatar = FlexData::Parse(Util::AsStringDef(obj, "Avatar", ""));
  if (const auto it = obj.find("Resources"); it != obj.end() && it->is_object()) info->Resource = *it;
  return info;
}

float VelmoServer::AccountProfile::GetReource(const std::string& name, float alter) const {
  return ResourceValue(Resource, name, alter);
}

std::shared_ptr<VelmoServer::AccountProfile> VelmoServer::AccountProfile::Pars(const json& obj) {
  auto p = std::make_shared<AccountProfile>();
  if (!obj.is_object()) return p;
  p->Nickname = Util::AsStringDef(obj, "Nickname", "");
  p->Avatar = Util::AsStringDef(obj, "Avatar", "");
  p->UniqueId = Util::AsStringDef(obj, "UniqueId", "");
  p->IsOnline = Util::AsBoolDef(obj, "IsOnline", false);
  p->InGame = Util::AsBoolDef(obj, "InGame", false);
  if (obj.contains("FriendState"))
    p->FriendState = static_cast<VelmoServer::FriendState>(Util::AsIntDef(obj, "FriendState", 0));
  // The document may come as a JSON object or as text holding one; a value of another type leaves
  // the field untouched.
  if (const auto it = obj.find("FlexData"); it != obj.end()) {
    if (it->is_object())
      p->FlexData = FlexData::Parse(*it);
    else if (it->is_string())
      p->FlexData = FlexData::Parse(it->get<std::string>());
  }
  if (const auto it = obj.find("Resource"); it != obj.end() && it->is_object()) p->Resource = *it;
  if (const auto it = obj.find("ClanInfo"); it != obj.end()) p->ClanInfo = *it;
  return p;
}

void VelmoServer::AccountProfile::Get(const std::string& AccountId,
                                      std::function<void(const std::shared_ptr<AccountProfile>&)> OnResult,
                                      std::function<void()>, engine::Object* Target) {
  VelmoServer::Request(
      "Profile.Get", json{{"AccountId", AccountId}},
      [OnResult](const ResponseClass& response) {
        if (!OnResult) return;
        const json empty = json::object();
        const auto data = response.result.is_object() ? response.result.find("ProfileData") : response.result.end();
        // A failed request has no "ProfileData", so OnResult still runs, with an unfilled profile
        // and Owner false.
        auto profile = Pars(data != response.result.end() ? *data : empty);
        profile->Owner = Util::AsBoolDef(response.result, "Owner", false);
        // For the player's own profile the live synced document, if there is one, replaces the
        // copy parsed from the reply.
        if (profile->Owner)
          if (auto live = VelmoServer::ProfileFlexData()) profile->FlexData = live;
        OnResult(profile);
      },
      Target);
}

void VelmoServer::AccountProfile::Report(const std::string& Reason, std::function<void()> OnSubmit,
                                         engine::Object* Caller) const {
  VelmoServer::Request(
      "Report.Account", json{{"UniqueId", UniqueId}, {"Reason", Reason}},
      [OnSubmit](const ResponseClass&) {
        // This also runs when the session ended before a reply, so it signals completion, not
        // acceptance.
        if (OnSubmit) OnSubmit();
      },
      Caller);
}

}  // namespace backend
