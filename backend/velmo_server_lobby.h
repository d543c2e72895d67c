#pragma once
// VelmoServer::Lobby: the client's copy of the waiting room the server may put the player in
// while it gathers a match. The server sets, switches, updates and removes it by pushes; the
// client only sends chat messages into it. The backend client holds at most one
// (CurrentLobby). Main thread only; a subscriber's exception is not caught here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "backend/velmo_server.h"
#include "backend/velmo_server_account.h"
#include "engine/event.h"

namespace backend {

class VelmoServer::Lobby {
 public:
  struct Member {
    std::shared_ptr<VelmoServer::AccountInfo> AccountInfo;  // from the member object itself
    Velmo::Data::FlexData::Ptr InputFlexData;               // from its "FlexData"
    static std::shared_ptr<Member> Parse(const nlohmann::json& obj);
  };
  using ON_RECEIVED_MESSAGE = engine::Event<const std::shared_ptr<Member>&, const std::string&>;
  using ON_MEMBER = engine::Event<const std::shared_ptr<Member>&>;
  using ON_SWITCH = engine::Event<>;

  std::string Id;
  std::string UniqueId;
  std::string MatchName;
  std::vector<std::shared_ptr<Member>> Members;  // server order, then order of entry
  ON_RECEIVED_MESSAGE OnReceivedMessage;
  ON_MEMBER OnEnterMember;
  ON_MEMBER OnExitMember;
  ON_SWITCH OnSwitch;

  static std::shared_ptr<Lobby> Parse(const nlohmann::json& obj);
  static void SetLobbyData(Lobby& lobby, const nlohmann::json& obj);
  // One lobby event: "Message", "OnEnterMember", "OnExitMember"; others are ignored.
  void OnRecievedData(const nlohmann::json& obj);
  void _OnSwitch(const nlohmann::json& obj);
  // {"type": "Lobby", "Data": {"Type": "Message", "Message"}}, compressed, sent at once.
  static void SendMessage(const std::string& message);

  // The pushes "Lobby.Set", "Lobby.UnSet" and "Lobby" (the dispatcher hands them here).
  static void ApplyPush(const std::string& type, const nlohmann::json& message);

 private:
  std::shared_ptr<Member> FindMember(const std::string& accountId) const;
};

}  // namespace backend
