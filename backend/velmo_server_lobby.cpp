/*
 * Applies the server's lobby pushes to the client's CurrentLobby and tells subscribers about them.
 * ApplyPush creates, refreshes or drops that lobby; events inside it go on to OnRecievedData,
 * which updates the member list before raising an enter or exit event. Parse and SetLobbyData
 * share one path, so a new lobby and a switched one are filled alike.
 */
#include "backend/velmo_server_lobby.h"

#include <algorithm>

#include "core/util.h"
#include "engine/log.h"

namespace backend {

using nlohmann::json;
using Velmo::Core::Util;
using Velmo::Data::FlexData;

namespace {

const json* ObjectMember(const json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  const auto it = obj.find(key);
  return it != obj.end() && it->is_object() ? &*it : nullptr;
}

FlexData::Ptr TreeOf(const json& value) {
  if (value.is_object()) return FlexData::Parse(value);
  if (value.is_string()) return FlexData::Parse(value.get<std::string>());
  return FlexData::New();
}

}  // namespace

std::shared_ptr<VelmoServer::Lobby::Member> VelmoServer::Lobby::Member::Parse(const json& obj) {
  auto m = std::make_shared<Member>();
  m->AccountInfo = VelmoServer::AccountInfo::Parse(obj);
  m->InputFlexData = obj.is_object() && obj.contains("FlexData") ? TreeOf(obj["FlexData"]) : FlexData::New();
  return m;
}

std::shared_ptr<VelmoServer::Lobby> VelmoServer::Lobby::Parse(const json& obj) {
  auto lobby = std::make_shared<Lobby>();
  SetLobbyData(*lobby, obj);
  return lobby;
}

void VelmoServer::Lobby::SetLobbyData(Lobby& lobby, const json& obj) {
  lobby.Id = Util::AsStringDef(obj, "Id", "");
  lobby.UniqueId = Util::AsStringDef(obj, "UniqueId", "");
  lobby.MatchName = Util::AsStringDef(obj, "MatchName", "");
  // Filled apart and moved in at the end, so the list is replaced as a whole; without a Members
  // array it becomes empty.
  std::vector<std::shared_ptr<Member>> members;
  if (obj.is_object())
    if (const auto it = obj.find("Members"); it != obj.end() && it->is_array())
      for (const auto& m : *it) members.push_back(Member::Parse(m));
  lobby.Members = std::move(members);
}

std::shared_ptr<VelmoServer::Lobby::Member> VelmoServer::Lobby::FindMember(const std::string& accountId) const {
  for (const auto& m : Members)
    if (m->AccountInfo && m->AccountInfo->AccountId == accountId) return m;
  return nullptr;
}

void VelmoServer::Lobby::OnRecievedData(const json& obj) {
  if (!obj.is_object() || !obj.contains("Type")) return;
  const std::string type = Util::AsStringDef(obj, "Type", "");
  if (type == "Message") {
    // A message from an account not in the list is dropped, since the event hands over its Member.
    const auto member = FindMember(Util::AsStringDef(obj, "AccountId", ""));
    if (member && OnReceivedMessage.HasSubscribers())
      OnReceivedMessage.Raise(member, Util::AsStringDef(obj, "Message", ""));
  } else if (type == "OnEnterMember") {
    auto member = Member::Parse(obj.value("Member", json::object()));
    Members.push_back(member);
    OnEnterMember.Raise(member);
  } else if (type == "OnExitMember") {
    const std::string id = Util::AsStringDef(obj, "AccountId", "");
    const auto it = std::find_if(Members.begin(), Members.end(),
                                 [&](const auto& m) { return m->AccountInfo && m->AccountInfo->AccountId == id; });
    if (it == Members.end()) return;
    // The copy keeps the member alive after erase has removed its list entry. Erasing first means
    // handlers of OnExitMember already see the list without it.
    const auto member = *it;
    Members.erase(it);
    OnExitMember.Raise(member);
  }
}

void VelmoServer::Lobby::_OnSwitch(const json& obj) {
  SetLobbyData(*this, obj);
  OnSwitch.Raise();
}

void VelmoServer::Lobby::SendMessage(const std::string& message) {
  const json packet = {{"type", "Lobby"}, {"Data", {{"Type", "Message"}, {"Message", message}}}};
  VelmoServer::Send(packet.dump(), true, false);
}

void VelmoServer::Lobby::ApplyPush(const std::string& type, const json& message) {
  if (!HasInstance()) return;
  VelmoServer& client = *Instance();
  if (type == "Lobby.Set") {
    const json* data = ObjectMember(message, "Data");
    if (!data) return;
    // An existing lobby is refilled in place, so its event subscribers and the holders of its
    // pointer carry over. The waiting action runs only when a lobby is created.
    if (client.CurrentLobby) {
      client.CurrentLobby->_OnSwitch(*data);
      return;
    }
    client.CurrentLobby = Parse(*data);
    // The action is taken out and the slot cleared before the call, so it runs once and may store
    // a new action itself. A moved-from std::function is in an unspecified state, hence the
    // explicit nullptr. A failing action is logged and leaves the lobby in place.
    if (auto action = std::move(client.OnActiveLobbyAction)) {
      client.OnActiveLobbyAction = nullptr;
      try {
        action(client.CurrentLobby);
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("Lobby action failed: ") + e.what());
      } catch (...) {
        engine::Log::Error("Lobby action failed");
      }
    }
  } else if (type == "Lobby.UnSet") {
    client.CurrentLobby.reset();
  } else if (type == "Lobby") {
    const json* data = ObjectMember(message, "Data");
    if (data && client.CurrentLobby) client.CurrentLobby->OnRecievedData(*data);
  }
}

}  // namespace backend
