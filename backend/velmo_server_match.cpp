#include "backend/velmo_server_match.h"

#include <stdexcept>

#include "backend/detail/date_text.h"
#include "core/util.h"

namespace backend {

using nlohmann::json;
using Velmo::Core::Util;
using Velmo::Data::FlexData;

std::shared_ptr<VelmoServer::MatchConfig> VelmoServer::MatchConfig::Parse(const json& obj) {
  auto c = std::make_shared<MatchConfig>();
  if (!obj.is_object()) return c;
  c->Name = Util::AsStringDef(obj, "Name", "");
  c->Teams = Util::AsIntDef(obj, "Teams", 0);
  c->TeamMembers = Util::AsIntDef(obj, "TeamMembers", 0);
  c->NetworkMode = static_cast<backend::NetworkMode>(Util::AsIntDef(obj, "NetworkMode", 0));
  return c;
}

nlohmann::ordered_json VelmoServer::MatchConfig::ToJObject() const {
  nlohmann::ordered_json j;
  j["Name"] = Name;
  j["Teams"] = Teams;
  j["TeamMembers"] = TeamMembers;
  j["NetworkMode"] = static_cast<int>(NetworkMode);
  return j;
}

VelmoServer::MatchResult VelmoServer::MatchResult::Parse(const json& result) {
  MatchResult r;
  r.Status =
      Util::AsStringDef(result, "Status", "") == "Success" ? VelmoServer::Status::Success : VelmoServer::Status::Faild;
  if (r.Status == VelmoServer::Status::Faild) {
    r.Error = Util::AsStringDef(result, "error", "");
    return r;
  }
  const auto session = result.find("GameSession");
  if (session == result.end() || !session->is_object()) throw std::invalid_argument("match reply without GameSession");
  r.Id = Util::AsStringDef(*session, "Id", "");
  const auto config = session->find("Config");
  r.Config = VelmoServer::MatchConfig::Parse(config != session->end() ? *config : json::object());
  if (const auto members = session->find("Members"); members != session->end() && members->is_array())
    for (const auto& m : *members) r.Members.push_back(m);
  VelmoServer* client = VelmoServer::Instance();
  client->CurrentSession->Id = r.Id;
  client->CurrentSession->IdHash = Util::CalculateHash(r.Id);
  client->CurrentSession->Config = r.Config;
  VelmoServer::HasGameSession() = true;
  return r;
}

VelmoServer::CancelledMatchResult VelmoServer::CancelledMatchResult::Parse(const json& data) {
  CancelledMatchResult r;
  r.Success = Util::AsBoolDef(data, "Success", false);
  r.Error = Util::AsStringDef(data, "Error", "");
  return r;
}

VelmoServer::Match::GameHistoryResult VelmoServer::Match::GameHistoryResult::Parse(const json& data) {
  GameHistoryResult r;
  r.Success = Util::AsBoolDef(data, "Success", false);
  r.Total = Util::AsIntDef(data, "Total", 0);
  const auto items = data.find("Items");
  if (!data.is_object() || items == data.end() || !items->is_array()) return r;
  auto tree = [](const json& obj, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end()) return FlexData::New();
    return it->is_string() ? FlexData::Parse(it->get<std::string>()) : FlexData::Parse(*it);
  };
  for (const auto& element : *items) {
    if (!element.is_object()) continue;
    MatchItem item;
    item.Id = Util::AsStringDef(element, "Id", "");
    item.MatchName = Util::AsStringDef(element, "MatchName", "");
    item.ClientFlexData = tree(element, "ClientFlexData");
    item.Live = Util::AsBoolDef(element, "Live", false);
    if (const auto at = Velmo::detail::ReadJsonDate(element, "DateTime")) item.DateTime = *at;
    if (const auto members = element.find("Members"); members != element.end() && members->is_array()) {
      for (const auto& m : *members) {
        if (!m.is_object()) continue;
        MatchItem::Member member;
        const auto info = m.find("Info");
        member.Info = AccountInfo::Parse(info != m.end() ? *info : json::object());
        member.InputFlexData = tree(m, "InputFlexData");
        member.ClientFlexData = tree(m, "ClientFlexData");
        member.Type = static_cast<MemberType>(Util::AsIntDef(m, "Type", 0));
        item.Members.push_back(std::move(member));
      }
    }
    r.Items.push_back(std::move(item));
  }
  return r;
}

void VelmoServer::Match::Make(const std::string& MatchName, FlexData::Ptr InputFlexData,
                              std::function<void(const MatchResult&)> onResult,
                              std::function<void(const std::shared_ptr<Lobby>&)> OnActiveLobby) {
  VelmoServer* client = Instance();
  client->CurrentSession = std::make_shared<Match>(0);
  client->CurrentLobby.reset();
  client->OnActiveLobbyAction = std::move(OnActiveLobby);
  json input = {{"MatchName", MatchName}};
  if (InputFlexData) input["flexData"] = InputFlexData->ToJObject();
  Request("Match.Make", input, [onResult](const ResponseClass& response) {
    if (!onResult) return;
    onResult(MatchResult::Parse(response.result));
  });
}

void VelmoServer::Match::Cancel(std::function<void(const CancelledMatchResult&)> onResult) {
  Request("Match.Cancel", json::object(), [onResult](const ResponseClass& response) {
    if (!onResult) return;
    const auto data = response.result.is_object() ? response.result.find("Data") : response.result.end();
    onResult(CancelledMatchResult::Parse(data != response.result.end() ? *data : json::object()));
  });
}

void VelmoServer::Match::History(const std::string& MatchName, std::function<void(const GameHistoryResult&)> onResult,
                                 int page, int perPage) {
  Request("Match.History", json{{"MatchName", MatchName}, {"Page", page}, {"PerPage", perPage}},
          [onResult](const ResponseClass& response) {
            if (!onResult) return;
            const auto data = response.result.is_object() ? response.result.find("Data") : response.result.end();
            onResult(GameHistoryResult::Parse(data != response.result.end() ? *data : json::object()));
          });
}

}  // namespace backend
