// The local backend's leaderboards, server timers, Google Play link, phone numbers and gift
// codes: their requests and their part of the login content.
#include <algorithm>

#include "core/date_time.h"
#include "core/force_fix_util.h"
#include "engine/log.h"
#include "server/backend_service.h"
#include "server/server.h"
#include "engine/json_reader.h"

namespace korvask::server {

using nlohmann::json;
using Velmo::Core::DateTime;

// Builds the services for leaderboards, timers, gift codes and lobbies, then registers the
// requests that use them. A handler runs with the caller's logged-in account, hands that account's
// JSON to a service and answers through reply, or through ReplyChanged when a commit must be
// scheduled as well. The handlers reach the services through member pointers at call time, so
// requests must not arrive before this method has run. RestoreTimers and AddAccountContent work
// from the same stored account JSON, and time comes from Now(), which the operator can move ahead.
void BackendService::InstallAccountServices() {
  const auto pushToAccount = [this](const std::string& accountId, const json& message) {
    // online_ maps an account id to its open sessions. An account without an entry gets nothing,
    // and the message is not kept for later here.
    const auto it = online_.find(accountId);
    if (it == online_.end()) return;
    for (const auto& s : it->second) Push(s, message);
  };
  leaderboards_ = std::make_unique<Leaderboards>(catalog_->Leaderboards());
  // A timer that ran out is no longer stored; its push leaves after that commit.
  const auto timerFinished = [this](const std::string& accountId, const std::string& id) {
    // The account is looked up again by id, since a timer can run out long after the request that
    // set it.
    Account* account = accounts_->FindById(accountId);
    if (!account) return;
    const auto stored = account->find("Timers");
    // erase by key returns how many entries it removed, so a timer that was never stored does not
    // mark the account as changed.
    if (stored != account->end() && stored->is_object() && stored->erase(id) > 0) MarkDirty(accountId);
  };
  serverTimers_ = std::make_unique<ServerTimers>(server_.io(), pushToAccount, timerFinished);
  giftCodes_ = std::make_unique<GiftCodes>(catalog_->RedeemCodes());
  lobbies_ = std::make_unique<LobbyRooms>(pushToAccount);
  InstallLobbyMessages();
  InstallRankingHandlers();
  InstallLinkedAccountHandlers();
  InstallInboxHandlers();
}

// The result is not looked at: a commit is scheduled for a refusal as well as for a success.
// Handlers use this when the service has worked on the account's JSON in place.
void BackendService::ReplyChanged(Reply& reply, json result) {
  ScheduleCommit();
  reply(std::move(result));
}

void BackendService::InstallLobbyMessages() {
  // A member's chat line into its lobby.
  router_.OnMessage("Lobby", [this](const Session& s, const json& message) {
    // Counted before the checks below, so a message that is then dropped is counted too.
    ++messageCounts_["Lobby"];
    Account* account = LoggedIn(s);
    const auto data = message.find("Data");
    if (!account || data == message.end() || !data->is_object() || data->value("Type", "") != "Message") return;
    const auto text = data->find("Message");
    if (text == data->end() || !text->is_string()) return;
    // The sender's account id is passed, taken from the session's login and not from the message,
    // so a client cannot speak for another account.
    lobbies_->Message((*account)["AccountId"], text->get<std::string>());
  });
}

// Leaderboards and server timers.
void BackendService::InstallRankingHandlers() {
  OnLoggedIn("Leaderboard.Get", [this](const Session&, Account& account, const json& input, Reply reply) {
    // The object test comes first because value() throws on any other JSON type. A missing name
    // gives null and so fails is_string(); it ends as an empty name, like a name of the wrong
    // type.
    const std::string name = input.is_object() && input.value("LeaderboardName", json()).is_string()
                                 ? input["LeaderboardName"].get<std::string>()
                                 : "";
    // The sources lend the leaderboards a pointer to the live account map, not a copy, and
    // callbacks for what lies outside it.
    Leaderboards::Sources sources;
    sources.accounts = &accounts_->All();
    sources.isOnline = [this](const std::string& id) { return online_.count(id) != 0; };
    sources.findEntity = [this](const std::string& g, const std::string& n) { return catalog_->Find(g, n); };
    reply({{"Data", leaderboards_->Get(name, account["AccountId"], sources, Now())}});
  });

  // A timer set is stored (its end on the wall clock) before it is answered.
  OnLoggedIn("Timer.Set", [this](const Session&, Account& account, const json& input, Reply reply) {
    // Set fills this through the pointer; it is read below only when the result reports Success.
    ServerTimers::Clock::time_point endsAt;
    json result = serverTimers_->Set(account["AccountId"], input, &endsAt);
    if (result.value("Success", false)) {
      auto& stored = account["Timers"];
      // A missing "Timers" comes out of operator[] as null and becomes an object here; any other
      // value that is not an object is replaced too.
      if (!stored.is_object()) stored = json::object();
      // Stored under the timer's id, so setting the same id again replaces its end. RestoreTimers
      // turns the number back with FromMillis.
      stored[input["Id"].get<std::string>()] = ServerTimers::ToMillis(endsAt);
      MarkDirty(account["AccountId"]);
    }
    reply(std::move(result));
  });
}

// Hands the stored timers back to serverTimers_, so it must run after InstallAccountServices has
// created that object. Entries whose end is not an integer are skipped but stay in the account. An
// end that has already passed is not filtered out here; Restore receives it like the others.
void BackendService::RestoreTimers() {
  for (const auto& [id, account] : accounts_->All()) {
    const auto stored = account.find("Timers");
    if (stored == account.end() || !stored->is_object()) continue;
    for (const auto& [timer, endsAt] : stored->items())
      if (endsAt.is_number_integer())
        serverTimers_->Restore(id, timer, ServerTimers::FromMillis(endsAt.get<int64_t>()));
  }
}

// The Google Play link and the phone number.
void BackendService::InstallLinkedAccountHandlers() {
  OnLoggedIn("GooglePlay.SignIn", [this](const Session&, Account& account, const json& input, Reply reply) {
    ReplyChanged(reply, GooglePlayLinks::SignIn(accounts_->All(), account, input));
  });
  OnLoggedIn("GooglePlay.SignOut", [this](const Session&, Account& account, const json&, Reply reply) {
    ReplyChanged(reply, GooglePlayLinks::SignOut(account));
  });
  OnLoggedIn("GooglePlay.FindAccount", [this](const Session&, Account& account, const json& input, Reply reply) {
    // FindAccount decides which account id gets a token and which profile is shown; these
    // callbacks lend it the store's and the backend's means to make them.
    const auto issue = [this](const std::string& id) { return accounts_->IssueToken(id); };
    const auto profile = [this](const json& a, bool owner) { return ProfileOf(a, owner); };
    json found = GooglePlayLinks::FindAccount(accounts_->All(), account, input, options_.signInKey, issue, profile);
    // Checked before found is moved into the reply. A refused result is logged and still sent to
    // the client.
    if (found.contains("Error"))
      engine::Log::Warning("GooglePlay.FindAccount refused: the identity came without the sign-in service's proof");
    ReplyChanged(reply, std::move(found));
  });

  OnLoggedIn("PhoneNumber.SetPhoneNumber", [this](const Session&, Account& account, const json& input, Reply reply) {
    ReplyChanged(reply, phones_.SetPhoneNumber(account, input));
  });
  OnLoggedIn("PhoneNumber.VerifyRequestCode", [this](const Session&, Account& account, const json&, Reply reply) {
    // The other phone requests go through ReplyChanged; this one schedules no commit. It takes the
    // same Now() as SetVerifyCode, so both follow the clock when the operator moves it.
    reply(phones_.RequestVerifyCode(account, Now()));
  });
  OnLoggedIn("PhoneNumber.SetVerifyCode", [this](const Session&, Account& account, const json& input, Reply reply) {
    ReplyChanged(reply, phones_.SetVerifyCode(account, input, Now()));
  });
  OnLoggedIn("PhoneNumber.RemovePhoneNumber", [this](const Session&, Account& account, const json&, Reply reply) {
    ReplyChanged(reply, PhoneNumbers::RemovePhoneNumber(account));
  });
}

// The inbox, reports and gift codes.
void BackendService::InstallInboxHandlers() {
  OnLoggedIn("Inbox.GetList", [](const Session&, Account& account, const json& input, Reply reply) {
    // The list and single reads answer without a commit, while reading, removing and acting on a
    // message go through ReplyChanged.
    reply(InboxMessages::GetList(account, input));
  });
  OnLoggedIn("Inbox.ReadMessage", [this](const Session&, Account& account, const json& input, Reply reply) {
    ReplyChanged(reply, InboxMessages::ReadMessage(account, input));
  });
  OnLoggedIn("Inbox.Get", [](const Session&, Account& account, const json& input, Reply reply) {
    reply(InboxMessages::Get(account, input));
  });
  OnLoggedIn("Inbox.Remove", [this](const Session&, Account& account, const json& input, Reply reply) {
    ReplyChanged(reply, InboxMessages::Remove(account, input));
  });
  OnLoggedIn("Inbox.ActionMessage", [this](const Session&, Account& account, const json& input, Reply reply) {
    ReplyChanged(reply, InboxMessages::Action(account, input));
  });
  OnLoggedIn("Inbox.Send", [this](const Session&, Account& account, const json& input, Reply reply) {
    // The changed account is the receiver's, not the caller's, and SendPlayerMail marks it itself,
    // so a plain reply is enough.
    reply(SendPlayerMail(account, input));
  });
  OnLoggedIn("Report.AccountReport", [this](const Session&, Account& account, const json& input, Reply reply) {
    reply(AddReport(account, "Account", "AccountId", input));
  });

  OnLoggedIn("Redeem.Use", [this](const Session&, Account& account, const json& input, Reply reply) {
    ReplyChanged(reply, giftCodes_->Use(accounts_->All(), account, input, Now()));
  });
}

// The real UTC time plus the configured offset plus the seconds added while running: an offset of
// 3600 and 120 added seconds read 3720 seconds ahead. The relaxed load is enough because the
// counter is read alone and no other data depends on its order.
DateTime BackendService::Now() const {
  const auto ahead = options_.clockOffset.count() + advancedSeconds_.load(std::memory_order_relaxed);
  return DateTime::UtcNow().AddSeconds(static_cast<double>(ahead));
}

// Adds the account's own parts to the login content. When the account has a register date as text,
// content["Entities"] must already hold the entities as JSON text, since get throws on any other
// type. Without such a date the entities stay as they are.
void BackendService::AddAccountContent(const Account& account, json& content) const {
  content["GooglePlay"] = GooglePlayLinks::Content(account);
  content["Inbox"] = InboxMessages::Content(account);
  PhoneNumbers::AddToContent(account, content);
  // "Global>System" carries the account's own register date.
  const auto registered = account.find("RegisterDateTime");
  if (registered == account.end() || !registered->is_string()) return;
  // The entities travel as text, so they are parsed here, changed, and written back as text at the
  // end. Text that is not an array is left untouched.
  auto entities = engine::ReadJson(content["Entities"].get<std::string>());
  if (!entities.is_array()) return;
  for (auto& e : entities) {
    if (e.value("group", "") != "Global" || e.value("name", "") != "System") continue;
    if (!e["properties"].is_array()) e["properties"] = json::array();
    auto& props = e["properties"];
    // Old entries go before the new one is added, so the entity ends with exactly one register
    // date however many it had. The other properties keep their order.
    props.erase(
        std::remove_if(props.begin(), props.end(),
                       [](const json& p) { return p.is_object() && p.value("name", "") == "RegisterDateTime"; }),
        props.end());
    props.push_back({{"name", "RegisterDateTime"}, {"type", "String"}, {"data", registered->get<std::string>()}});
  }
  content["Entities"] = entities.dump();
}

}  // namespace korvask::server
