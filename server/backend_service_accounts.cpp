// The local backend's leaderboards, server timers, Google Play link, phone numbers and gift
// codes: their requests and their part of the login content.
#include <algorithm>

#include "core/date_time.h"
#include "core/force_fix_util.h"
#include "server/backend_service.h"
#include "server/server.h"

namespace korvask::server {

using nlohmann::json;
using Velmo::Core::DateTime;

void BackendService::InstallAccountServices() {
  using Session = std::shared_ptr<ClientSession>;
  using Reply = JsonRouter::Reply;
  leaderboards_ = std::make_unique<Leaderboards>(catalog_->Leaderboards(), options_.dataFolder / "leaderboards.json");
  serverTimers_ = std::make_unique<ServerTimers>(server_.io(), [this](const std::string& accountId, const json& message) {
    const auto it = online_.find(accountId);
    if (it == online_.end()) return;
    for (const auto& s : it->second) JsonRouter::Push(s, message);
  });
  giftCodes_ = std::make_unique<GiftCodes>(catalog_->RedeemCodes());
  lobbies_ = std::make_unique<LobbyRooms>([this](const std::string& accountId, const json& message) {
    const auto it = online_.find(accountId);
    if (it == online_.end()) return;
    for (const auto& s : it->second) JsonRouter::Push(s, message);
  });
  // A member's chat line into its lobby.
  router_.OnMessage("Lobby", [this](const Session& s, const json& message) {
    ++messageCounts_["Lobby"];
    Account* account = LoggedIn(s);
    const auto data = message.find("Data");
    if (!account || data == message.end() || !data->is_object() || data->value("Type", "") != "Message") return;
    const auto text = data->find("Message");
    if (text == data->end() || !text->is_string()) return;
    lobbies_->Message((*account)["AccountId"], text->get<std::string>());
  });

  // Recorded like every request; answered only for a logged-in session.
  auto logged = [this](const std::string& name, std::function<void(const Session&, Account&, const json&, Reply)> handler) {
    router_.On(name, [this, name, handler](const Session& s, const json& input, Reply reply) {
      requestLog_.push_back(name);
      requestInputs_.emplace_back(name, input);
      Account* account = LoggedIn(s);
      if (!account) {
        reply({{"Success", false}, {"Error", "NotLoggedIn"}});
        return;
      }
      handler(s, *account, input, std::move(reply));
    });
  };
  auto changed = [this](Reply& reply, json result) {
    MarkDirty();
    reply(std::move(result));
  };

  logged("Leaderboard.Get", [this](const Session&, Account& account, const json& input, Reply reply) {
    const std::string name = input.is_object() && input.value("LeaderboardName", json()).is_string()
                                 ? input["LeaderboardName"].get<std::string>()
                                 : "";
    Leaderboards::Sources sources;
    sources.accounts = &accounts_->All();
    sources.isOnline = [this](const std::string& id) { return online_.count(id) != 0; };
    sources.findEntity = [this](const std::string& g, const std::string& n) { return catalog_->Find(g, n); };
    reply({{"Data", leaderboards_->Get(name, account["AccountId"], sources, Now())}});
  });

  logged("Timer.Set", [this](const Session&, Account& account, const json& input, Reply reply) {
    reply(serverTimers_->Set(account["AccountId"], input));
  });

  logged("GooglePlay.SignIn", [this, changed](const Session&, Account& account, const json& input, Reply reply) {
    changed(reply, GooglePlayLinks::SignIn(accounts_->All(), account, input));
  });
  logged("GooglePlay.SignOut", [changed](const Session&, Account& account, const json&, Reply reply) {
    changed(reply, GooglePlayLinks::SignOut(account));
  });
  logged("GooglePlay.FindAccount", [this, changed](const Session&, Account& account, const json& input, Reply reply) {
    const auto issue = [this](const std::string& id) { return accounts_->IssueToken(id); };
    const auto profile = [this](const json& a, bool owner) { return ProfileOf(a, owner); };
    changed(reply, GooglePlayLinks::FindAccount(accounts_->All(), account, input, issue, profile));
  });

  logged("PhoneNumber.SetPhoneNumber", [this, changed](const Session&, Account& account, const json& input, Reply reply) {
    changed(reply, phones_.SetPhoneNumber(account, input));
  });
  logged("PhoneNumber.VerifyRequestCode", [this](const Session&, Account& account, const json&, Reply reply) {
    reply(phones_.RequestVerifyCode(account, Now()));
  });
  logged("PhoneNumber.SetVerifyCode", [this, changed](const Session&, Account& account, const json& input, Reply reply) {
    changed(reply, phones_.SetVerifyCode(account, input, Now()));
  });
  logged("PhoneNumber.RemovePhoneNumber", [changed](const Session&, Account& account, const json&, Reply reply) {
    changed(reply, PhoneNumbers::RemovePhoneNumber(account));
  });

  logged("Inbox.GetList", [](const Session&, Account& account, const json& input, Reply reply) {
    reply(InboxMessages::GetList(account, input));
  });
  logged("Inbox.ReadMessage", [changed](const Session&, Account& account, const json& input, Reply reply) {
    changed(reply, InboxMessages::ReadMessage(account, input));
  });
  logged("Report.AccountReport", [this](const Session&, Account& account, const json& input, Reply reply) {
    const auto text = [&](const char* key) {
      return input.is_object() && input.contains(key) && input[key].is_string() ? input[key].get<std::string>() : "";
    };
    reports_.push_back({{"From", account["AccountId"]}, {"AccountId", text("AccountId")}, {"Reason", text("Reason")}});
    reply({{"Success", true}});
  });

  logged("Redeem.Use", [this, changed](const Session&, Account& account, const json& input, Reply reply) {
    changed(reply, giftCodes_->Use(accounts_->All(), account, input, Now()));
  });
}

DateTime BackendService::Now() const {
  return DateTime::UtcNow().AddSeconds(static_cast<double>(options_.clockOffset.count()));
}

void BackendService::AddAccountContent(const Account& account, json& content) const {
  content["GooglePlay"] = GooglePlayLinks::Content(account);
  content["Inbox"] = InboxMessages::Content(account);
  PhoneNumbers::AddToContent(account, content);
  // "Global>System" carries the account's own register date.
  const auto registered = account.find("RegisterDateTime");
  if (registered == account.end() || !registered->is_string()) return;
  auto entities = json::parse(content["Entities"].get<std::string>(), nullptr, false);
  if (!entities.is_array()) return;
  for (auto& e : entities) {
    if (e.value("group", "") != "Global" || e.value("name", "") != "System") continue;
    if (!e["properties"].is_array()) e["properties"] = json::array();
    auto& props = e["properties"];
    props.erase(std::remove_if(props.begin(), props.end(),
                               [](const json& p) { return p.is_object() && p.value("name", "") == "RegisterDateTime"; }),
                props.end());
    props.push_back({{"name", "RegisterDateTime"}, {"type", "String"}, {"data", registered->get<std::string>()}});
  }
  content["Entities"] = entities.dump();
}

}  // namespace korvask::server
