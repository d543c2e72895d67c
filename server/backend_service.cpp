/*
 * Serves game clients from JSON account documents kept in a local store: login, profiles,
 * resources, matches and one-way messages. The constructor installs the request handlers, opens
 * the store and restores timers; Start then begins a 20 ms tick, and Stop ends it with a last
 * commit. Text messages go through router_ to handlers wrapped by On or OnLoggedIn, binary ones to
 * entity calls or races_. Login ties a session to an account through ClientState and online_,
 * which later requests, pushes and OnClose rely on. Handlers change the account in place and call
 * MarkDirty, while the operations for tests and tools run their work through OnIo.
 */
#include "server/backend_service.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include <boost/asio/post.hpp>

#include "core/date_time.h"
#include "core/util.h"
#include "server/server.h"
#include "engine/json_reader.h"

namespace korvask::server {

using nlohmann::json;
using Velmo::Core::Util;

// What a session knows of its account. Register fills accountId but leaves loggedIn false, so an
// id alone does not open the logged-in requests; Login sets both.
struct BackendService::ClientState {
  std::string accountId;
  bool loggedIn = false;
};

namespace {

// A missing or null member gives the default, while any other non-text value gives its JSON text:
// 5 becomes "5" and an object becomes its dump. Callers that need a real string must test the type
// themselves, as Login does for Language.
std::string Text(const json& obj, const char* key, const std::string& def = "") {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return def;
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// What a client may have stored: over a limit the request is refused and nothing is kept.
constexpr size_t kMaxLanguage = 32;
constexpr size_t kMaxNickname = 64;
constexpr size_t kMaxApiKey = 512;
constexpr size_t kMaxLoginToken = 256;
constexpr size_t kMaxAvatar = 16 * 1024;        // the avatar's JSON text
constexpr size_t kMaxUniqueId = 128;
constexpr size_t kMaxReportReason = 1024;
constexpr size_t kMaxDocument = 1024 * 1024;    // a client or profile document after a change, as JSON text
constexpr size_t kMaxChangeId = 64;             // the id of a client's resource change
constexpr size_t kKeptChangeIds = 1024;         // resource change ids remembered per account, newest
constexpr size_t kMaxPendingChanges = 1024;     // resource changes one login may carry

struct TextLimit {
  const char* key;
  size_t max;
};

// The first member that is longer than its limit (a value given in place of a text counts as its
// JSON text), or null.
const char* TooLong(const json& input, std::initializer_list<TextLimit> limits) {
  for (const auto& [key, max] : limits) {
    const auto it = input.find(key);
    if (it == input.end() || it->is_null()) continue;
    // Sizes are bytes, not characters, so a letter that takes two bytes in UTF-8 counts twice. A
    // text exactly at its limit passes: with a maximum of 32, 32 bytes are accepted and 33 are
    // refused.
    const size_t size = it->is_string() ? it->get_ref<const std::string&>().size() : it->dump().size();
    if (size > max) return key;
  }
  return nullptr;
}

json TooLongReply(const char* key) {
  return {{"Success", false}, {"Error", "TextTooLong"}, {"Message", std::string("the ") + key + " is too long"}};
}

// `document` with `diff` merged in, or none when the result would be larger than a document may be.
std::optional<json> Merged(const json& document, const json& diff) {
  // The merge works on a copy, so a refusal for size leaves the stored document as it was and the
  // caller can simply drop the result.
  json merged = document;
  Util::MergeDiff(merged, diff, false);  // a null member removes the key
  if (merged.dump().size() > kMaxDocument) return std::nullopt;
  return merged;
}

// Reads a number, or a text that is a number from start to end: "12" gives 12, but "12px" stops
// after two characters and gives the default. Missing, null, unparsable and out-of-range values
// give the default too, so callers need no error path of their own.
double Number(const json& obj, const char* key, double def) {
  const auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    try {
      size_t used = 0;
      const double v = std::stod(it->get<std::string>(), &used);
      return used == it->get_ref<const std::string&>().size() ? v : def;
    } catch (const std::exception&) {
    }
  }
  return def;
}

// Lists each resource with its value and lifetime; the three reset fields are added just for
// resources whose TimeLife is not 0. The account is const, so its Resources member must already be
// there: reading cannot create it.
json ResourceDetails(const Account& account) {
  json list = json::array();
  for (const auto& [name, r] : account["Resources"].items()) {
    json item = {{"Name", name}, {"Value", r.value("Value", 0.0)}, {"TimeLife", r.value("TimeLife", 0)}};
    if (item["TimeLife"] != 0)
      for (const char* key : {"ResetAtDatetime", "ResetFrom", "ResetTo"})
        if (const auto it = r.find(key); it != r.end()) item[key] = *it;
    list.push_back(std::move(item));
  }
  return list;
}

// Reduces the resources to name and value, for example {"Gold": {"Value": 5.0, "TimeLife": 0}} to
// {"Gold": 5.0}. This is the form that goes into profiles and match members, so lifetimes and
// reset dates stay out of them.
json PublicResources(const Account& account) {
  json out = json::object();
  for (const auto& [name, r] : account["Resources"].items()) out[name] = r.value("Value", 0.0);
  return out;
}

// Gives a reference into the account's JSON, so that assigning to it changes the account directly;
// an unknown resource is created with value 0. The caller has to mark the account dirty.
double& ResourceValue(Account& account, const std::string& name) {
  auto& r = account["Resources"][name];
  if (!r.is_object()) r = {{"Value", 0.0}, {"TimeLife", 0}};
  // A whole number may be stored as a JSON integer, and get_ref<double&> throws on that type.
  // Rewriting 5 as 5.0 first makes the reference possible.
  if (!r["Value"].is_number_float()) r["Value"] = r.value("Value", 0.0) * 1.0;
  return r["Value"].get_ref<double&>();
}

}  // namespace

BackendService::BackendService(Server& server, BackendOptions options)
    : server_(server), options_(std::move(options)), matches_(options_.botWait) {
  accounts_ = std::make_unique<AccountStore>(db_);
  std::string error;
  // A catalog error is logged and construction goes on, so a problem in the data folder does not
  // keep the service from being built.
  catalog_ = std::make_unique<EntityCatalog>(options_.dataFolder, &error);
  if (!error.empty()) Util::LogError("Local backend: " + error);
  // Runs when matches_ has formed a session. It takes the players out of their waiting rooms,
  // writes a history entry to the account of each member that has one, and then has races_ host
  // the session. Members without an account get no entry but are still handed to the race.
  matches_.onSession = [this](const json& session, const std::string& matchName) {
    // Matched players leave their waiting room.
    if (lobbies_)
      for (const auto& m : session["Members"]) lobbies_->Leave(m.value("AccountId", ""));
    json members = json::array();
    for (const auto& m : session["Members"])
      members.push_back({{"Info",
                          {{"AccountId", m.value("AccountId", "")},
                           {"Nickname", m.value("Nickname", "")},
                           {"Avatar", m.value("Avatar", "{}")}}},
                         {"InputFlexData", m.value("FlexData", json::object())},
                         {"ClientFlexData", json::object()},
                         {"Type", m.value("Type", 1)}});
    // One entry is built and copied into each account. Appending keeps Matches in oldest-first
    // order, which Match.History relies on when it reverses the list.
    const json item = {{"Id", session["Id"]}, {"MatchName", matchName}, {"ClientFlexData", json::object()},
                       {"Live", true},        {"DateTime", NowIso()},   {"Members", members}};
    for (const auto& m : session["Members"])
      if (Account* a = accounts_->FindById(m.value("AccountId", ""))) {
        (*a)["Matches"].push_back(item);
        MarkDirty(m.value("AccountId", ""));
      }
    races_->Host(session.value("Id", ""), session.value("Config", json::object()),
                 session["Members"].get<std::vector<json>>());
  };
  InstallHandlers();
  InstallAccountServices();
  InstallSocialHandlers();
  InstallPurchaseHandlers();
  OpenStore();
  RestoreTimers();
}

BackendService::~BackendService() = default;

// The service must already be owned by a shared_ptr here. Otherwise weak_from_this gives an empty
// pointer in TickTimers, and the ticking ends after its first round.
void BackendService::Start() {
  server_.AddModule(races_);
  ticker_ = std::make_unique<boost::asio::steady_timer>(server_.io());
  TickTimers();
}

void BackendService::TickTimers() {
  // Cancelling a timer does not recall a wait that has already completed and is queued with a
  // success code. Such a late call finds ticker_ reset by Stop and ends here instead of arming the
  // timer again.
  if (!ticker_) return;
  matches_.Tick();
  if (friendlyRaces_) friendlyRaces_->Tick();
  // The tick comes about fifty times a second, but resources are checked for due resets at most
  // once a second. The next check is counted from now, so a long pause leads to one check and not
  // to a burst of missed ones.
  if (const auto now = std::chrono::steady_clock::now(); now >= nextResetCheck_) {
    nextResetCheck_ = now + std::chrono::seconds(1);
    ResetDueResourcesOnline();
  }
  // The timer is armed after the work is done, so rounds cannot overlap and their spacing is 20 ms
  // plus the time the work took.
  ticker_->expires_after(std::chrono::milliseconds(20));
  // The pending wait holds a weak pointer, so it does not keep the service alive; if the service
  // is gone when the wait completes, the chain ends there.
  std::weak_ptr<BackendService> weak = weak_from_this();
  ticker_->async_wait([weak](const boost::system::error_code& ec) {
    if (ec) return;
    if (const auto self = weak.lock()) self->TickTimers();
  });
}

// The commit comes last, after the ticker has been cancelled and dropped, so no further tick can
// change accounts behind it. A second call finds ticker_ empty and goes straight on to the commit.
void BackendService::Stop() {
  if (serverTimers_) serverTimers_->Stop();
  if (ticker_) {
    ticker_->cancel();
    ticker_.reset();
  }
  CommitNow(true);
}

// Creates the state on first use, so callers can count on having one even if OnOpen has not run
// for the session. The session's attachment owns it, and the reference holds as long as the
// session keeps that attachment.
BackendService::ClientState& BackendService::State(const std::shared_ptr<ClientSession>& session) {
  auto state = session->Attachment<ClientState>();
  if (!state) {
    state = std::make_shared<ClientState>();
    session->SetAttachment(state);
  }
  return *state;
}

// Null means either that the session has not logged in or that its account can no longer be found;
// callers treat both as not logged in. The account is looked up afresh on each call and not kept
// in the session.
Account* BackendService::LoggedIn(const std::shared_ptr<ClientSession>& session) {
  const ClientState& state = State(session);
  return state.loggedIn ? accounts_->FindById(state.accountId) : nullptr;
}

// --- messages ----------------------------------------------------------------------------------

void BackendService::OnOpen(const std::shared_ptr<ClientSession>& session) {
  State(session);
  if (sessionObserver_.opened) sessionObserver_.opened(*session);
}

void BackendService::OnString(const std::shared_ptr<ClientSession>& session, const std::string& text) {
  // Whatever the message changes of its account is committed before anything is answered; a
  // request that only reads waits only for a commit already under way.
  const auto beforeHandling = [this, &session](bool mayChange) {
    if (!mayChange) return;
    // Before Login succeeds there is no account to touch, but a commit is still scheduled, because
    // Register and Login change accounts too.
    if (const ClientState& state = State(session); state.loggedIn) accounts_->Touch(state.accountId);
    ScheduleCommit();
  };
  std::string error;
  try {
    // A malformed message is reported through the return value and a failing handler through an
    // exception. Both end in the log here, so one client's message cannot stop the handling of
    // those that follow.
    if (!router_.Route(session, text, &error, beforeHandling))
      Util::LogError("Local backend: a bad message was skipped: " + error);
  } catch (const std::exception& e) {
    Util::LogError(std::string("Local backend: a message failed: ") + e.what());
  }
}

// The first byte selects the receiver: 1 goes to the entity calls, and everything else, an empty
// message included, goes to races_.
void BackendService::OnBytes(const std::shared_ptr<ClientSession>& session, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty() && bytes[0] == 1) {
    OnEntityCall(session, bytes);
    return;
  }
  races_->OnBytes(session, bytes);
}

// Undoes what the session took part in. A session that never registered or logged in has no
// account id and is done after the first part; one that only registered has an id but no entry in
// online_, so it stops at that lookup.
void BackendService::OnClose(const std::shared_ptr<ClientSession>& session, CloseReason reason) {
  if (sessionObserver_.closed) sessionObserver_.closed(*session, reason);
  races_->OnClose(session, reason);
  router_.Forget(session);
  if (chatRooms_) chatRooms_->Forget(session);
  const ClientState& state = State(session);
  if (state.accountId.empty()) return;
  // Queue place and waiting room are given up as soon as one session of the account closes, even
  // if others stay open. Leaving matches_, dropping friendly races and telling friends wait until
  // the last session is gone.
  matches_.Cancel(state.accountId);
  if (lobbies_) lobbies_->Leave(state.accountId, false);
  auto it = online_.find(state.accountId);
  if (it == online_.end()) return;
  it->second.erase(session);
  if (it->second.empty()) {
    online_.erase(it);
    matches_.Leave(state.accountId);
    if (friendlyRaces_) friendlyRaces_->Drop(state.accountId);
    if (friends_) friends_->OnlineChanged(state.accountId);
  }
}

void BackendService::Observe(const std::string& name, const json& input) const {
  if (requestObserver_) requestObserver_(name, input);
}

// Puts every request handler behind the same two steps: the observer sees the request first, and
// the reply is wrapped by Held. A handler registered directly on router_ would bypass both, which
// is why the unknown-request handler repeats them itself.
void BackendService::On(const std::string& name, JsonRouter::RequestHandler handler) {
  router_.On(name, [this, name, handler](const Session& s, const json& input, Reply reply) {
    Observe(name, input);
    handler(s, input, Held(std::move(reply)));
  });
}

// Spares handlers the login check: they run with an existing account or not at all. Register and
// Login use plain On, since they come before an account is bound.
void BackendService::OnLoggedIn(const std::string& name, LoggedInHandler handler) {
  On(name, [this, handler](const Session& s, const json& input, Reply reply) {
    Account* account = LoggedIn(s);
    if (!account) {
      reply({{"Success", false}, {"Error", "NotLoggedIn"}});
      return;
    }
    handler(s, *account, input, std::move(reply));
  });
}

void BackendService::InstallHandlers() {
  router_.OnUnknownRequest([this](const Session&, const json& input, Reply reply) {
    Observe("(unknown)", input);
    Held(std::move(reply))({{"Success", false}, {"Error", "NotFoundRequestName"}});
  });
  InstallLoginHandlers();
  InstallProfileHandlers();
  InstallMatchHandlers();
  InstallMessageHandlers();
}

void BackendService::InstallLoginHandlers() {
  // Creates an account and returns its token, but does not log the session in. The client has to
  // send that token in a Login before requests made through OnLoggedIn are accepted.
  On("Register", [this](const Session& s, const json& input, Reply reply) {
    // The key is compared when the server is configured with one; with an empty option, clients
    // may send any key or none.
    if (!options_.apiKey.empty() && Text(input, "ApiKey") != options_.apiKey) {
      reply({{"Error", "InvalidApiKey"}});
      return;
    }
    if (const char* key = TooLong(input, {{"Language", kMaxLanguage}, {"ApiKey", kMaxApiKey}})) {
      Util::LogError(std::string("Local backend: a Register with a too long ") + key + " was refused");
      reply(TooLongReply(key));
      return;
    }
    Account* account = nullptr;
    const std::string token = accounts_->Create(&account);
    (*account)["Language"] = Text(input, "Language", "Farsi");
    for (const auto& [name, value] : options_.startingResources) ResourceValue(*account, name) = value;
    State(s).accountId = (*account)["AccountId"];
    reply({{"LoginToken", token}});
  });

  // The refusals are tested in a fixed order and the first that fits is the answer, so an outdated
  // client is told "Maintenance" while maintenance lasts and "ForceUpdate" afterwards. The account
  // is not changed until all of them have been passed.
  On("Login", [this](const Session& s, const json& input, Reply reply) {
    json result = {{"HighestAvailableVersion", options_.highestVersion}};
    // Sends result as it stands at the moment of the call. Extra fields such as Maintenance or
    // SaveNumberId must therefore be set before answer is called.
    auto answer = [&](const char* status) {
      result["Status"] = status;
      reply(result);
    };
    // Counts down whatever the login contains, since it is the first test: after FailNextLogins(2)
    // two logins get "ServerError" and the third is handled normally.
    if (failLogins_ > 0) {
      --failLogins_;
      return answer("ServerError");
    }
    if (!options_.apiKey.empty() && Text(input, "ApiKey") != options_.apiKey) {
      // The status has no value of its own for this; the push says why before the refusal.
      Push(s, {{"type", "OnError"},
                           {"Error", "InvalidApiKey"},
                           {"Message", "the API key is not this server's"},
                           {"StackTrace", ""}});
      return answer("ServerError");
    }
    if (const char* key =
            TooLong(input, {{"Language", kMaxLanguage}, {"ApiKey", kMaxApiKey}, {"LoginToken", kMaxLoginToken}})) {
      Util::LogError(std::string("Local backend: a Login with a too long ") + key + " was refused");
      JsonRouter::Push(s, {{"type", "OnError"},
                           {"Error", "TextTooLong"},
                           {"Message", std::string("the ") + key + " is too long"},
                           {"StackTrace", ""}});
      return answer("ServerError");
    }
    if (maintenance_) {
      result["Maintenance"] = {{"InMaintenance", true}, {"Desc", maintenanceDesc_}, {"EndDateTime", maintenanceEnd_}};
      return answer("Maintenance");
    }
    // A missing or unreadable version counts as 0, so it is refused whenever the minimum is above
    // 0. The minimum itself passes: with 1.5 required, 1.4 is turned away and 1.5 goes on.
    if (Number(input, "Version", 0.0) < options_.minimumVersion) return answer("ForceUpdate");
    Account* account = accounts_->FindByToken(Text(input, "LoginToken"));
    if (!account) return answer("NotFoundAccount");
    if (account->value("Limited", false)) return answer("LimitedAccount");
    // A bad offline save costs the player that save but not the login. Pending changes that were
    // applied before the exception remain in the account.
    try {
      const auto offline = input.find("OfflineData");
      if (offline != input.end() && offline->is_object()) ApplyOfflineData(*account, *offline);
    } catch (const std::exception& e) {
      Util::LogError(std::string("Local backend: offline data skipped: ") + e.what());
    }
    if (const auto lang = input.find("Language"); lang != input.end() && lang->is_string())
      (*account)["Language"] = *lang;
    // Due resets come after the offline data, so they work on values that already include the
    // offline deltas.
    ResetDueResources(*account);
    ClientState& state = State(s);
    state.accountId = (*account)["AccountId"];
    state.loggedIn = true;
    // Must be read before the session is inserted, because afterwards the count is 1 in every
    // case. It keeps a second session of the same account from announcing the player to friends
    // again.
    const bool cameOnline = online_.count(state.accountId) == 0;
    online_[state.accountId].insert(s);
    races_->BindAccount(s, state.accountId);
    if (cameOnline && friends_) friends_->OnlineChanged(state.accountId);
    MarkDirty(state.accountId);
    // Read after ApplyOfflineData, so the client learns the number its next save has to carry: a
    // fresh save numbered 7 moves the account to 8, and 8 is sent.
    result["SaveNumberId"] = account->value("SaveNumberId", 0);
    answer("Success");
    if (sessionObserver_.loggedIn) sessionObserver_.loggedIn(*s, state.accountId);
  });

  OnLoggedIn("Content", [this](const Session&, Account& account, const json&, Reply reply) {
    json content = Content(account);
    // Overrides set through OverrideContent are laid over the finished content: a value replaces
    // or adds the key, and an empty optional removes it. The account itself is not affected.
    for (const auto& [key, value] : contentFaults_) {
      if (value)
        content[key] = *value;
      else
        content.erase(key);
    }
    reply(std::move(content));
  });

  OnLoggedIn("FlexData.Update", [this](const Session&, Account& account, const json& input, Reply reply) {
    const std::string domain = Text(input, "DomainName");
    const auto diff = input.find("Diff");
    // The domain becomes a key of the account itself, so it is limited to the two client
    // documents. Without this test a diff could be merged into members such as Resources or
    // Limited.
    if ((domain != "Client" && domain != "Profile") || diff == input.end() || !diff->is_object()) {
      reply({{"Success", false}, {"Error", "BadDiff"}});
      return;
    }
    auto merged = Merged(account[domain], *diff);
    if (!merged) {
      reply({{"Success", false}, {"Error", "DocumentTooLarge"}});
      return;
    }
    account[domain] = std::move(*merged);
    MarkDirty(account["AccountId"]);
    reply({{"Success", true}});
  });
}

void BackendService::InstallProfileHandlers() {
  On("ServerTime", [this](const Session&, const json&, Reply reply) { reply({{"ServerTime_utc", NowIso()}}); });
  // Tells the router that the handler changes nothing. If such a handler ever starts to write, the
  // mark has to go, or beforeHandling returns early without touching the account or scheduling a
  // commit.
  router_.MarkReading("ServerTime");

  OnLoggedIn("Profile.ChangeNickname", [this](const Session&, Account& account, const json& input, Reply reply) {
    const std::string nickname = Text(input, "NewNickname");
    if (nickname.empty() || nickname.size() > kMaxNickname) {
      reply({{"Success", false}, {"Error", "BadNickname"}});
      return;
    }
    account["Nickname"] = nickname;
    MarkDirty(account["AccountId"]);
    reply({{"Success", true}});
  });
  OnLoggedIn("Profile.ChangeAvatar", [this](const Session&, Account& account, const json& input, Reply reply) {
    if (TooLong(input, {{"NewAvatar", kMaxAvatar}})) return reply(TooLongReply("NewAvatar"));
    // The avatar is parsed to make sure it is a JSON object and is then stored as text again. The
    // text "[1]" is valid JSON but answers "BadAvatar"; a request without NewAvatar stores "{}".
    const auto avatar = engine::ReadJson(Text(input, "NewAvatar", "{}"));
    if (!avatar.is_object()) {
      reply({{"Success", false}, {"Error", "BadAvatar"}});
      return;
    }
    account["Avatar"] = avatar.dump();
    MarkDirty(account["AccountId"]);
    reply({{"Success", true}});
  });
  OnLoggedIn("SetRateScore", [this](const Session&, Account& account, const json& input, Reply reply) {
    // A missing or unreadable rating is stored as -1, the same value Content reports for an
    // account that has none. Fractions are cut off, so 3.9 becomes 3.
    account["RateStars"] = static_cast<int>(Number(input, "stars", -1));
    MarkDirty(account["AccountId"]);
    reply({{"Success", true}});
  });
  OnLoggedIn("Profile.SetLanguage", [this](const Session&, Account& account, const json& input, Reply reply) {
    if (TooLong(input, {{"Language", kMaxLanguage}})) return reply(TooLongReply("Language"));
    account["Language"] = Text(input, "Language", "Farsi");
    MarkDirty(account["AccountId"]);
    reply({{"Success", true}});
  });
  OnLoggedIn("DevTools", [](const Session&, Account&, const json&, Reply reply) {
    reply({{"Success", false}, {"Error", "NotAvailable"}});
  });
  OnLoggedIn("Entity.Update", [this](const Session&, Account&, const json& input, Reply reply) {
    const json entity = catalog_->Find(Text(input, "Group"), Text(input, "Name"));
    if (entity.is_null())
      reply({{"Success", false}, {"Error", "NotFoundEntity"}});
    else
      reply({{"Success", true}, {"Data", entity.dump()}});
  });
  OnLoggedIn("Profile.Get", [this](const Session&, Account& self, const json& input, Reply reply) {
    const std::string id = Text(input, "AccountId");
    Account* other = accounts_->FindById(id);
    if (!other) {
      reply({{"Success", false}, {"Error", "NotFoundAccount"}});
      return;
    }
    const bool owner = id == self["AccountId"];
    reply({{"Success", true}, {"Owner", owner}, {"ProfileData", ProfileOf(*other, owner)}});
  });
  router_.MarkReading("Profile.Get");
  OnLoggedIn("Report.Account", [this](const Session&, Account& self, const json& input, Reply reply) {
    if (const char* key = TooLong(input, {{"UniqueId", kMaxUniqueId}, {"Reason", kMaxReportReason}}))
      return reply(TooLongReply(key));
    reply(AddReport(self, "Account", "UniqueId", input));
  });
}

void BackendService::InstallMatchHandlers() {
  // Answers directly just when the match name is missing. Otherwise the reply travels with the
  // entrant into matches_, which answers when it has a result.
  OnLoggedIn("Match.Make", [this](const Session&, Account& account, const json& input, Reply reply) {
    const std::string matchName = Text(input, "MatchName");
    if (matchName.empty()) {
      reply({{"Status", "Faild"}, {"error", "NoMatchName"}});
      return;
    }
    const auto flex = input.find("flexData");
    MatchMaker::Entrant entrant;
    entrant.accountId = account["AccountId"];
    // A snapshot taken when the request arrives: a nickname or resource changed while the player
    // waits does not alter what the session shows.
    entrant.member = {{"Nickname", account.value("Nickname", "")},
                      {"Avatar", account.value("Avatar", "{}")},
                      {"AccountId", entrant.accountId},
                      {"FlexData", flex != input.end() && flex->is_object() ? *flex : json::object()},
                      {"Resource", PublicResources(account)}};
    entrant.reply = [reply](const json& result) { reply(result); };
    if (lobbies_) {
      json member = {{"Nickname", entrant.member["Nickname"]},
                     {"Avatar", entrant.member["Avatar"]},
                     {"IsOnline", true},
                     {"UniqueId", account.value("UniqueId", "")},
                     {"Resources", entrant.member["Resource"]},
                     {"FlexData", entrant.member["FlexData"]}};
      // The room is joined before the player is queued. If queueing formed a session at once,
      // onSession would take the player out of the room, and a join after that would leave them in
      // it.
      lobbies_->Join(matchName, entrant.accountId, std::move(member));
    }
    matches_.Enqueue(matchName, std::move(entrant));
  });
  OnLoggedIn("Match.Cancel", [this](const Session&, Account& account, const json&, Reply reply) {
    // The answer depends on the queue alone. The waiting room is left in either case, so
    // "NotInQueue" can still mean that the player was taken out of a room.
    const bool waiting = matches_.Cancel(account["AccountId"]);
    if (lobbies_) lobbies_->Leave(account["AccountId"]);
    reply({{"Data", waiting ? json{{"Success", true}} : json{{"Success", false}, {"Error", "NotInQueue"}}}});
  });
  OnLoggedIn("Match.History", [](const Session&, Account& account, const json& input, Reply reply) {
    const std::string matchName = Text(input, "MatchName");
    // Pages start at 1, and lower values count as 1; the page size is held between 1 and 100, so
    // the offset below cannot be negative or the page empty by size.
    const int page = std::max(1, static_cast<int>(Number(input, "Page", 1)));
    const int perPage = std::clamp(static_cast<int>(Number(input, "PerPage", 20)), 1, 100);
    std::vector<json> all;
    for (const auto& m : account["Matches"])
      if (m.value("MatchName", "") == matchName) all.push_back(m);
    std::reverse(all.begin(), all.end());  // newest first
    json items = json::array();
    // With 45 matches and 20 per page, page 3 starts at index 40 and gives the last five. A page
    // past the end gives no items, but Total still says 45.
    for (size_t i = static_cast<size_t>(page - 1) * perPage;
         i < all.size() && items.size() < static_cast<size_t>(perPage); ++i)
      items.push_back(all[i]);
    reply({{"Data", {{"Success", true}, {"Items", items}, {"Total", all.size()}}}});
  });
}

void BackendService::InstallMessageHandlers() {
  // One-way messages.
  auto count = [this](const std::string& type) {
    router_.OnMessage(type, [this, type](const Session&, const json& message) {
      ++messageCounts_[type];
      lastMessages_[type] = message;
    });
  };
  for (const char* type : {"Analytics.AddEvent", "Firebase.SetToken", "Advertisement.SetId"}) count(type);
  for (const char* type : {"Resource.Set", "Resource.Earn"}) {
    const std::string t = type;
    router_.OnMessage(t, [this, t](const Session& s, const json& message) {
      // Counted before the login check, so messages that change nothing still show up in the
      // counts.
      ++messageCounts_[t];
      lastMessages_[t] = message;
      Account* account = LoggedIn(s);
      const auto data = message.find("Data");
      if (!account || data == message.end() || !data->is_object()) return;  // not logged in: not the account's
      if (ApplyResourceChange(*account, t, *data)) MarkDirty((*account)["AccountId"]);
    });
  }
}

// Applies one change and tells whether the account was altered, so the caller knows whether to
// mark it dirty. "Resource.Set" replaces the value and the other type adds to it. It serves live
// messages and the pending changes of a login alike, which is how a change sent both ways counts
// once.
bool BackendService::ApplyResourceChange(Account& account, const std::string& type, const json& data) {
  const std::string name = Text(data, "ResourceName");
  const auto value = data.find("Value");
  if (name.empty() || value == data.end() || !value->is_number()) return false;
  const auto id = data.find("Id");
  // An id that is empty, not a text or longer than 64 bytes is treated as absent. Such a change is
  // still applied, but repeats of it cannot be recognised and are applied again.
  const bool hasId = id != data.end() && id->is_string() && !id->get_ref<const std::string&>().empty() &&
                     id->get_ref<const std::string&>().size() <= kMaxChangeId;
  json& applied = account["AppliedChanges"];
  if (!applied.is_array()) applied = json::array();
  // A known id ends here before the value is touched: an Earn of 5 with id "a" that arrives twice
  // adds 5, not 10.
  if (hasId && std::find(applied.begin(), applied.end(), *id) != applied.end()) return false;
  double& stored = ResourceValue(account, name);
  stored = type == "Resource.Set" ? value->get<double>() : stored + value->get<double>();
  if (hasId) {
    applied.push_back(*id);
    // Ids are appended, so the oldest stand first: at 1025 entries the first one is erased. A
    // repeat that arrives after its id has dropped out counts as new.
    if (applied.size() > kKeptChangeIds) applied.erase(applied.begin(), applied.end() - kKeptChangeIds);
  }
  return true;
}

// --- login content -----------------------------------------------------------------------------

void BackendService::ApplyOfflineData(Account& account, const json& offline) {
  // A save without a number is not applied at all, not even its pending changes. An unreadable
  // number becomes -1 below; its pending changes are still taken.
  const auto savedNumber = offline.find("SaveNumberId");
  if (savedNumber == offline.end() || savedNumber->is_null()) return;
  const int64_t s = static_cast<int64_t>(Number(offline, "SaveNumberId", -1));
  const std::string savedAccount = Text(offline, "AccountId");
  if (!savedAccount.empty() && savedAccount != account["AccountId"]) return;  // another account's save
  // Changes the client sent while online and never saw confirmed: each counts once, by its id,
  // before the changes made offline (which came later), whatever else of the save is refused.
  if (const auto pending = offline.find("PendingChanges"); pending != offline.end() && pending->is_array()) {
    size_t taken = 0;
    for (const auto& change : *pending) {
      // The count goes up for every entry, valid or not, so malformed entries use up the allowance
      // as well; entry 1025 ends the loop.
      if (++taken > kMaxPendingChanges) {
        Util::LogError("Local backend: a login carried more than " + std::to_string(kMaxPendingChanges) +
                       " pending changes; the rest were skipped");
        break;
      }
      if (!change.is_object()) continue;
      const std::string type = Text(change, "type");
      if (type == "Resource.Set" || type == "Resource.Earn") ApplyResourceChange(account, type, change);
    }
  }
  const int64_t n = account.value("SaveNumberId", 0);
  // Checked whole before anything is applied.
  if (const char* key = TooLong(offline, {{"Nickname", kMaxNickname}, {"Avatar", kMaxAvatar}}))
    throw std::invalid_argument(std::string("the offline ") + key + " is too long");
  // Both merged documents are held here until each has proved small enough. If Profile is too
  // large, the exception leaves Client unchanged too.
  std::vector<std::pair<std::string, json>> documents;
  for (const char* domain : {"Client", "Profile"}) {
    const auto diff = offline.find(std::string("DiffFlexData.") + domain);
    if (diff == offline.end() || !diff->is_object()) continue;
    auto merged = Merged(account[domain], *diff);
    if (!merged) throw std::invalid_argument(std::string("the offline ") + domain + " document is too large");
    documents.emplace_back(domain, std::move(*merged));
  }
  json applied = json::object();
  bool fresh = false;
  // With the account at 5, a save numbered 5 is fresh: its Gold delta of 30 is added in full,
  // LastOffline remembers 30, and the account moves to 6. If save 5 comes again with a delta of
  // 50, it matches LastOffline, so 50 − 30 = 20 is added and the number stays 6.
  if (s == n) {
    fresh = true;
  } else if (s == n - 1 && account["LastOffline"].is_object() &&
             account["LastOffline"].value("SaveNumberId", -1) == s) {
    // The same save again (its login's answer never arrived): only what grew since counts.
    applied = account["LastOffline"].value("Resources", json::object());
  } else {
    return;  // already applied, or not a save of this account's line
  }
  if (const auto list = offline.find("Resources"); list != offline.end() && list->is_array()) {
    for (const auto& r : *list) {
      if (!r.is_object()) continue;
      const std::string name = Text(r, "Name");
      const double delta = Number(r, "OfflineDelta", 0.0);
      if (name.empty()) continue;
      // Deltas are totals since the save began, not steps, so the part already counted is taken
      // off. This also covers a name listed twice: 5 and then 8 adds 5 and then 3.
      const double before = applied.value(name, 0.0);
      if (delta != before) ResourceValue(account, name) += delta - before;
      applied[name] = delta;
    }
  }
  for (const auto& [domain, merged] : documents) account[domain] = std::move(merged);
  const std::string nickname = Text(offline, "Nickname");
  // An empty nickname, like an empty avatar object below, means that the save has nothing to say
  // about it, and the stored value stays.
  if (!nickname.empty()) account["Nickname"] = nickname;
  const auto avatar = engine::ReadJson(Text(offline, "Avatar"));
  if (avatar.is_object() && !avatar.empty()) account["Avatar"] = avatar.dump();
  if (const auto versions = offline.find("Versions"); versions != offline.end() && versions->is_object())
    Util::CombineJson(account["Versions"], *versions);
  // Records the totals counted so far even on a repeat, so that a third arrival of the same save
  // adds just what has grown since the second.
  account["LastOffline"] = {{"SaveNumberId", s}, {"Resources", applied}};
  if (fresh) account["SaveNumberId"] = n + 1;
}

// Collects everything a client needs after login from the account, the catalog, the active session
// and the social services. The account is read and not changed.
json BackendService::Content(const Account& account) {
  const std::string id = account["AccountId"];
  json abTests = json::array();
  for (const auto& test : catalog_->ABTests()) {
    const auto groups = test.value("Groups", json::array());
    std::string group = "None";
    if (groups.is_array() && !groups.empty()) {
      // The group follows from the account id and the test name, so a player stays in the same
      // group at every login while the list of groups is unchanged. The cast to unsigned keeps the
      // index in range for a negative hash: with three groups, −1 becomes 2^64 − 1, whose
      // remainder is 0.
      const uint64_t pick = static_cast<uint64_t>(Util::CalculateHashLong(id + test.value("Name", "")));
      group = groups[pick % groups.size()].get<std::string>();
    }
    abTests.push_back({{"Name", test.value("Name", "")}, {"Group", group}, {"Dimension", test.value("Dimension", "")}});
  }
  const auto session = matches_.ActiveSessionOf(id);
  // Entities, StoreProducts and Avatar are JSON texts inside the JSON. The empty friend, inbox and
  // inviter entries are starting values; the calls after this object receive it and can replace
  // them, so they have to stay behind it.
  json content = {
      {"Entities", catalog_->Entities().dump()},
      {"Nickname", account.value("Nickname", "")},
      {"Avatar", account.value("Avatar", "{}")},
      {"AccountId", id},
      {"UniqueId", account.value("UniqueId", "")},
      {"RateStars", account.value("RateStars", -1)},
      {"ServerVersion", options_.serverVersion},
      {"StoreProducts", catalog_->StoreProducts().dump()},
      {"InvitedMemebers", json::array()},
      {"FriendMembers", json::array()},
      {"InboxGameRequests", json::array()},
      {"Inviter", nullptr},
      {"Inbox", {{"messageCount", 0}, {"unreadMessageCount", 0}}},
      {"InBoxFriendRequestCount", 0},
      {"GameSession", session ? *session : json::object()},
      {"FlexData.Client", account.value("Client", json::object())},
      {"FlexData.Profile", account.value("Profile", json::object())},
      {"ServerTime_utc", NowIso()},
      {"Resources.Detail", ResourceDetails(account)},
      {"ABTestings", abTests},
      {"GooglePlay", {{"Exist", false}}},
      {"Clan", clubs_ ? clubs_->Content(account) : json{{"Exist", false}}},
  };
  AddAccountContent(account, content);
  content["Purchases"] = PurchasesContent(account);
  if (friends_) friends_->AddToContent(account, content);
  return content;
}

// Builds the view of an account that others may ask for. FlexData holds the Profile document; the
// Client document is not part of it.
json BackendService::ProfileOf(const Account& account, bool owner) const {
  const std::string id = account["AccountId"];
  const bool online = online_.count(id) != 0;
  return {{"Nickname", account.value("Nickname", "")},
          {"Avatar", account.value("Avatar", "{}")},
          {"UniqueId", account.value("UniqueId", "")},
          {"IsOnline", online},
          {"InGame", matches_.ActiveSessionOf(id).has_value()},
          {"FriendState", owner ? 1 : 3},
          {"FlexData", account.value("Profile", json::object())},
          {"Resource", PublicResources(account)}};
}

// --- operations for tests and tools ------------------------------------------------------------

std::optional<Account> BackendService::AccountById(const std::string& accountId) {
  // Runs the lookup through OnIo and returns a copy, so the caller holds no pointer into the
  // account store. The lambda captures locals by reference, which requires OnIo to finish the work
  // before it returns.
  return OnIo([&]() -> std::optional<Account> {
    const Account* a = accounts_->FindById(accountId);
    return a ? std::optional<Account>(*a) : std::nullopt;
  });
}

std::vector<Account> BackendService::Accounts() {
  return OnIo([&] {
    std::vector<Account> all;
    for (const auto& [id, a] : accounts_->All()) all.push_back(a);
    return all;
  });
}

void BackendService::SetLimited(const std::string& accountId, bool limited) {
  OnIo([&] {
    // Login reads this flag and answers "LimitedAccount" from then on. Sessions already logged in
    // are not closed here.
    if (Account* a = accounts_->FindById(accountId)) {
      (*a)["Limited"] = limited;
      MarkDirty(accountId);
    }
  });
}

void BackendService::SetMinimumVersion(double version) {
  OnIo([&] { options_.minimumVersion = version; });
}

void BackendService::LimitStoreSize(int64_t pages) {
  OnIo([&] {
    // A commit under way is waited for first, so the page limit does not change in the middle of
    // its write.
    WaitForCommit();
    db_.LimitPages(pages);
  });
}

void BackendService::FailNextLogins(int n) {
  OnIo([&] { failLogins_ = n; });
}

void BackendService::SetBotWait(std::chrono::milliseconds wait) {
  OnIo([&] { matches_.SetBotWait(wait); });
}

// Changes a document from the server side and sends the same diff to each open session of the
// account, so that connected clients can follow. An offline player gets no push, but the change is
// stored and comes with the content of a later login.
void BackendService::ChangeDocument(const std::string& accountId, const std::string& domain, const json& diff) {
  OnIo([&] {
    Account* a = accounts_->FindById(accountId);
    if (!a || !diff.is_object()) return;
    Util::CombineJson((*a)[domain], diff);
    MarkDirty(accountId);
    const auto it = online_.find(accountId);
    if (it == online_.end()) return;
    for (const auto& s : it->second)
      Push(s, {{"type", "FlexData.Update"}, {"DomainName", domain}, {"Diff", diff}});
  });
}

std::optional<std::string> BackendService::LastPhoneCode(const std::string& accountId) {
  return OnIo([&] { return phones_.LastCode(accountId); });
}

std::optional<json> BackendService::Club(const std::string& clanId) {
  return OnIo([&] { return clubs_->Find(clanId); });
}

std::optional<std::string> BackendService::ClubOf(const std::string& accountId) {
  return OnIo([&] { return clubs_->ClubOf(accountId); });
}

size_t BackendService::OpenFriendlyRaces() {
  return OnIo([&] { return friendlyRaces_ ? friendlyRaces_->Open() : size_t{0}; });
}

bool BackendService::InSession(const std::string& accountId) {
  return OnIo([&] { return matches_.ActiveSessionOf(accountId).has_value(); });
}

// Stores the message in the inbox whether or not the player is online, and pushes it to the open
// sessions as an extra. The result is the message as it was stored, or none for an unknown
// account.
std::optional<json> BackendService::SendInboxMessage(const std::string& accountId, const json& message) {
  return OnIo([&]() -> std::optional<json> {
    Account* account = accounts_->FindById(accountId);
    if (!account) return std::nullopt;
    json stored = InboxMessages::Add(*account, message, Now());
    MarkDirty(accountId);
    if (const auto it = online_.find(accountId); it != online_.end())
      for (const auto& s : it->second)
        Push(
            s, {{"type", "Inbox.RawData"}, {"Data", {{"Type", "NewMessage"}, {"Data", {{"message", stored}}}}}});
    return stored;
  });
}

std::vector<json> BackendService::Reports() {
  return OnIo([&] { return reports_; });
}

// False means that the account had no open session. The message is not kept for later in that
// case.
bool BackendService::PushTo(const std::string& accountId, const json& message) {
  return OnIo([&] {
    const auto it = online_.find(accountId);
    if (it == online_.end() || it->second.empty()) return false;
    for (const auto& s : it->second) Push(s, message);
    return true;
  });
}

std::future<json> BackendService::RequestClient(const std::string& accountId, const std::string& name, json input) {
  // The promise is shared because the callback runs after this method has returned and has to be
  // copyable, which a plain promise is not.
  auto promise = std::make_shared<std::promise<json>>();
  auto future = promise->get_future();
  OnIo([&] {
    const auto it = online_.find(accountId);
    if (it == online_.end() || it->second.empty()) {
      // The future is made ready at once for an offline account, so a caller waiting on it does
      // not hang. An online account with several sessions is asked through one of them.
      promise->set_value({{"Result", nullptr}, {"Error", "NotOnline"}});
      return;
    }
    router_.RequestClient(*it->second.begin(), name, std::move(input),
                          [promise](const std::optional<std::string>& result, const std::optional<std::string>& error) {
                            promise->set_value({{"Result", result ? json(*result) : json(nullptr)},
                                                {"Error", error ? json(*error) : json(nullptr)}});
                          });
  });
  return future;
}

int BackendService::MessageCount(const std::string& type) {
  // Asking for a type that has not arrived yet adds it to the map with 0, so the lookup needs the
  // same exclusive access as a write.
  return OnIo([&] { return messageCounts_[type]; });
}

json BackendService::LastMessage(const std::string& type) {
  return OnIo([&] {
    const auto it = lastMessages_.find(type);
    return it == lastMessages_.end() ? json(nullptr) : it->second;
  });
}

void BackendService::OverrideContent(const std::string& key, std::optional<json> value) {
  // The override stays in force for every later Content request of any account until
  // ClearContentFaults. An empty optional makes the key disappear from the answer, which is
  // different from a JSON null.
  OnIo([&] { contentFaults_[key] = std::move(value); });
}

void BackendService::ClearContentFaults() {
  OnIo([&] { contentFaults_.clear(); });
}

void BackendService::SetRequestObserver(RequestObserver observer) {
  OnIo([&] { requestObserver_ = std::move(observer); });
}

void BackendService::SetSessionObserver(SessionObserver observer) {
  OnIo([&] { sessionObserver_ = std::move(observer); });
}

size_t BackendService::OnlineClients(const std::string& accountId) {
  return OnIo([&]() -> size_t {
    const auto it = online_.find(accountId);
    // Counts open sessions, so a player logged in twice gives 2.
    return it == online_.end() ? 0 : it->second.size();
  });
}

}  // namespace korvask::server
