/*
 * Connects the backend client's hook table to the social modules. The hooks capture nothing and
 * forward to static functions, so they work on whatever state the modules hold when a push or
 * login content arrives. Assigning a hook replaces the former one, whereas the closing Install
 * call adds event subscriptions.
 */
#include "social/social_services.h"

#include "backend/velmo_server.h"
#include "social/game_network_club.h"
#include "social/velmo_server_chat_room.h"
#include "social/velmo_server_clan.h"
#include "social/velmo_server_friends.h"
#include "social/velmo_server_invite.h"

namespace social {

using backend::VelmoServer;
using nlohmann::json;

void InstallSocialServices() {
  using Clan = VelmoServer::Clan;
  auto& hooks = VelmoServer::Social();
  hooks.clanExist = [] { return Clan::Exist(); };
  hooks.clanInitData = [](bool exist, const json* data) { Clan::InitData(exist, data); };
  hooks.clanRawPacket = [](const std::string& type, const json& data) { Clan::OnRecivedRawPacket(type, data); };
  hooks.chatRoomPacket = [](const std::string& roomId, const std::string& dataType, const json& data) {
    return backend::VelmoServerHelper::RoutePacket(roomId, dataType, data);
  };
  hooks.clearChatRooms = [] { backend::VelmoServerHelper::chatRooms().clear(); };
  hooks.friendsRawPacket = [](const std::string& type, const json& data) {
    VelmoServer::Friends::OnRecivedRawPacket(type, data);
  };
  hooks.inviteRawPacket = [](const std::string& subType, const json& message) {
    VelmoServer::Invite::OnRecivedRawPacket(subType, message);
  };
  hooks.applyContent = [](const json& content) {
    VelmoServer::Invite::FillFromContent(content);
    VelmoServer::Friends::FillFromContent(content);
  };
  hooks.applyClanContent = [](const json& content) {
    // Cleared before looking for "Clan", so members and messages of an earlier login do not
    // survive content that lacks it.
    Clan::Members().clear();
    Clan::Messages().clear();
    const auto clan = content.find("Clan");
    if (clan == content.end() || !clan->is_object()) return;
    const bool exist = clan->value("Exist", false);
    const auto data = clan->find("Data");
    // Data is passed on only for an existing clan: {"Exist": false, "Data": {}} gives false and a
    // null pointer.
    Clan::InitData(exist, exist && data != clan->end() ? &*data : nullptr);
  };
  Zandrel::ClubNetwork::Install();
}

}  // namespace social
