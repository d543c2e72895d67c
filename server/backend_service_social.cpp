// The local backend's social services: clubs with their chat and shared data, chat rooms.
#include "core/util.h"
#include "server/backend_service.h"
#include "server/server.h"

namespace korvask::server {

using nlohmann::json;

json BackendService::ChatUser(const Account& account) const {
  json resources = json::object();
  if (account.contains("Resources") && account["Resources"].is_object())
    for (const auto& [name, r] : account["Resources"].items()) resources[name] = r.value("Value", 0.0);
  return {{"id", account.value("AccountId", "")},
          {"nickname", account.value("Nickname", "")},
          {"avatar", account.value("Avatar", "{}")},
          {"resources", resources}};
}

void BackendService::InstallSocialHandlers() {
  Clubs::Context context;
  context.findAccount = [this](const std::string& id) { return accounts_->FindById(id); };
  context.push = [this](const std::string& accountId, const json& message) {
    const auto it = online_.find(accountId);
    if (it == online_.end()) return;
    for (const auto& s : it->second) JsonRouter::Push(s, message);
  };
  context.isOnline = [this](const std::string& id) { return online_.count(id) != 0; };
  context.inGame = [this](const std::string& id) { return matches_.ActiveSessionOf(id).has_value(); };
  context.accountChanged = [this] { ScheduleCommit(); };
  context.now = [this] { return Now(); };
  clubs_ = std::make_unique<Clubs>(options_.clubs, std::move(context));
  chatRooms_ = std::make_unique<ChatRooms>(
      options_.chatRooms,
      [this](const std::string& accountId, const std::string& roomId) {
        return roomId == "global" || clubs_->ClubOf(accountId) == roomId;
      },
      [](const Session& s, const json& message) { JsonRouter::Push(s, message); });
  clubs_->onMemberGone = [this](const std::string& accountId, const std::string& clanId) {
    chatRooms_->Expel(accountId, clanId);
  };

  // Requests answered from the club store alone.
  using ClubCall = json (Clubs::*)(Account&, const json&);
  const std::pair<const char*, ClubCall> calls[] = {
      {"Clan.CreateClan", &Clubs::Create},
      {"Clan.Join", &Clubs::Join},
      {"Clan.RemoveMember", &Clubs::RemoveMember},
      {"Clan.ChangeSetting", &Clubs::ChangeSetting},
      {"Clan.ChangeMemberAccess", &Clubs::ChangeMemberAccess},
      {"Clan.RemoveMessage", &Clubs::RemoveMessage},
  };
  for (const auto& [name, call] : calls)
    OnLoggedIn(name, [this, call](const Session&, Account& account, const json& input, Reply reply) {
      reply(((*clubs_).*call)(account, input));
    });
  OnLoggedIn("Clan.Leave",
             [this](const Session&, Account& account, const json&, Reply reply) { reply(clubs_->Leave(account)); });
  OnLoggedIn("Clan.Search",
             [this](const Session&, Account&, const json& input, Reply reply) { reply(clubs_->Search(input)); });
  OnLoggedIn("Clan.ClanDetails",
             [this](const Session&, Account&, const json& input, Reply reply) { reply(clubs_->Details(input)); });
  OnLoggedIn("Clan.GetMessage", [this](const Session&, Account& account, const json& input, Reply reply) {
    reply(clubs_->GetMessage(account, input));
  });
  router_.OnMessage("Clan", [this](const Session& s, const json& message) {
    ++messageCounts_["Clan"];
    Account* account = LoggedIn(s);
    const auto data = message.find("Data");
    if (!account || data == message.end() || !data->is_object()) return;
    clubs_->OnPacket(*account, *data);
  });

  OnLoggedIn("ChatRoom.Join", [this](const Session& s, Account& account, const json& input, Reply reply) {
    reply(chatRooms_->Join(s, account.value("AccountId", ""), input));
  });
  OnLoggedIn("ChatRoom.Leave", [this](const Session& s, Account&, const json& input, Reply reply) {
    reply(chatRooms_->Leave(s, input));
  });
  OnLoggedIn("ChatRoom.SendMessage", [this](const Session& s, Account& account, const json& input, Reply reply) {
    reply(chatRooms_->Send(s, account.value("AccountId", ""), ChatUser(account), input));
  });
  OnLoggedIn("ChatRoom.SendIsTyping", [this](const Session& s, Account& account, const json& input, Reply reply) {
    reply(chatRooms_->Typing(s, ChatUser(account), input));
  });
}

}  // namespace korvask::server
