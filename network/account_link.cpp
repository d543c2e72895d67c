#include "network/account_link.h"

#include "backend/velmo_server.h"
#include "backend/velmo_server_account_link.h"
#include "core/util.h"
#include "network/request_records.h"
#include "platform/device_info.h"
#include "engine/json_reader.h"

using backend::VelmoServer;

namespace Zandrel {

bool GameNetwork::GoogleAccount::connected() const { return VelmoServer::GooglePlay::IsConnect(); }

void GameNetwork::GoogleAccount::Login(const std::string& gmailText, const std::string& id, Result result) {
  VelmoServer::GooglePlay::SignIn(gmailText, id,
                                  [result = std::move(result)](const VelmoServer::GooglePlay::Result& r) {
                                    if (result) result(r.Success ? Status::Success : Status::Faild);
                                  });
}

void GameNetwork::GoogleAccount::Logout(Result result) {
  VelmoServer::GooglePlay::SignOut([result = std::move(result)](const VelmoServer::GooglePlay::Result& r) {
    if (result) result(r.Success ? Status::Success : Status::Faild);
  });
}

int32_t GameNetwork::Invite::inviteCount() const { return GetInteger("inviteFriendCount", 0); }

void GameNetwork::Invite::SetCode(const std::string& code, std::function<void(Status)> result) {
  const nlohmann::ordered_json data = {{"code", code}, {"deviceId", platform::DeviceInfo::deviceUniqueIdentifier()}};
  InviteRequest request("setInviteLink", data.dump(), [result = std::move(result)](const std::string& reply) {
    const int status = Velmo::Core::Util::AsIntDef(engine::ReadJson(reply), "status", 0);
    if (result) result(status == 1 ? Status::Ok : Status::Faild);
  });
}

void GameNetwork::Invite::GetCode(std::function<void(const std::string&)> result) {
  InviteRequest request("getInviteLink", nlohmann::json::object().dump(), std::move(result));
}

}  // namespace Zandrel
