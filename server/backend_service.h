#pragma once
// The JSON service of the local backend (the handler of its sessions' messages): register,
// login with the offline data a client carries, the player's content, synced documents,
// resources, profiles, entities, server time, matchmaking, and the server's own requests to its
// clients. Accounts, clubs and leaderboards persist in the database in the data folder. Every
// request is answered, unknown names too; a reply leaves only once the changes made before it are
// committed (one transaction per io cycle), and a change that cannot be stored is answered as a
// failure ("NotStored") and undone in memory.
//
// Its handlers run on the server's io thread; the operations marked "any thread" post there and
// wait, so tests and tools can drive it.
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "platform/sign_in_proof.h"
#include "server/detail/account_services.h"
#include "server/detail/account_store.h"
#include "server/detail/backend_db.h"
#include "server/detail/chat_rooms.h"
#include "server/detail/clubs.h"
#include "server/detail/entity_catalog.h"
#include "server/detail/friendly_races.h"
#include "server/detail/friends.h"
#include "server/detail/json_router.h"
#include "server/detail/leaderboards.h"
#include "server/detail/lobby_rooms.h"
#include "server/detail/match_maker.h"
#include "server/message_handler.h"
#include "server/server.h"
#include "server/race_session_service.h"
#include "server/detail/server_timers.h"
#include "server/detail/store_committer.h"

namespace korvask::server {

class Server;

struct BackendOptions {
  std::filesystem::path dataFolder;
  std::string apiKey;           // empty: any key is accepted
  // Checks the sign-in service's proofs of platform identities; never logged.
  std::string signInKey{platform::SignInProof::kDefaultKey};
  double highestVersion = 1.5;  // "HighestAvailableVersion" of login replies
  double minimumVersion = 0.0;  // clients below it are told "ForceUpdate"
  std::string serverVersion = "1.0";
  std::chrono::milliseconds botWait{10000};  // a lone player gets a bot after this long
  std::chrono::seconds clockOffset{0};       // how far the server's clock runs ahead of the machine's
  // What a new account starts with.
  std::map<std::string, double> startingResources = {
      {"Coin", 1000}, {"Gem", 20}, {"Level", 1}, {"Xp", 0}, {"Trophy", 0}};
  // Resources the server resets on a period, by name: created on an account's first login after
  // they are configured, reset to `resetTo` whenever their reset time has passed on the server's
  // clock (the clients told by "Resource.Reset"). Periods: 1 every 30 days, 2 every 7, 3 daily.
  struct PeriodicResource {
    int timeLife = 3;
    double resetTo = 0;
  };
  std::map<std::string, PeriodicResource> periodicResources;
  ClubOptions clubs;
  ChatRoomOptions chatRooms;
  FriendlyRaceOptions friendlyRaces;
  FriendOptions friends;
  // Mail between players ("Inbox.Send").
  struct Mail {
    size_t maxSubjectLength = 100;  // characters
    size_t maxBodyLength = 1000;    // characters
    size_t maxDataBytes = 4096;     // JSON of the message's data
    size_t maxInbox = 500;          // messages an inbox holds before it refuses players' mail
    int32_t burst = 10;             // messages one account may send within one period
    std::chrono::milliseconds period{60000};
  } mail;
};

class BackendService : public MessageHandler, public std::enable_shared_from_this<BackendService> {
 public:
  BackendService(Server& server, BackendOptions options);
  ~BackendService() override;

  // --- MessageHandler (io thread) ---
  void OnOpen(const std::shared_ptr<ClientSession>& session) override;
  void OnString(const std::shared_ptr<ClientSession>& session, const std::string& text) override;
  // Race-session frames of the sessions matchmaking formed.
  void OnBytes(const std::shared_ptr<ClientSession>& session, const std::vector<uint8_t>& bytes) override;
  void OnClose(const std::shared_ptr<ClientSession>& session, CloseReason reason) override;
  void AfterStored(std::function<void(bool stored)> then) override { AfterCommit(std::move(then)); }

  const BackendOptions& Options() const { return options_; }
  // Why the store could not be opened (the backend must not start then); empty when it is open.
  const std::string& StoreError() const { return storeError_; }
  // Starts the bot timer (io thread; LocalBackend does it).
  void Start();
  // Commits what is pending and stops the timers (io thread).
  void Stop();
  // For tests of a full disk: the database may grow to this many pages at most (any thread).
  void LimitStoreSize(int64_t pages);

  // --- operations for tests and tools (any thread) ---
  std::optional<Account> AccountById(const std::string& accountId);
  std::vector<Account> Accounts();
  // Store transactions committed since the start.
  uint64_t StoreCommits() const { return db_.Commits(); }
  // Moves the server's clock ahead (or back, for a negative count) for every later reply and
  // timer; any thread.
  void AdvanceClock(int64_t seconds) { advancedSeconds_.fetch_add(seconds, std::memory_order_relaxed); }
  // Maintenance: logins are answered "Maintenance" with this description and end; the clients
  // logged in are told when it starts ("Maintenance.Start") and when it stops ("Maintenance.Stop").
  void SetMaintenance(bool on, std::string desc = "", std::string endDateTime = "");
  void SetLimited(const std::string& accountId, bool limited);
  void SetMinimumVersion(double version);
  // The next n logins fail with "ServerError".
  void FailNextLogins(int n);
  // Merges a change into an account's document ("Client" or "Profile") and pushes it to the
  // account's logged-in clients as "FlexData.Update".
  void ChangeDocument(const std::string& accountId, const std::string& domain, const nlohmann::json& diff);
  // Sends a message to every logged-in client of the account; false when none is online.
  bool PushTo(const std::string& accountId, const nlohmann::json& message);
  // A server request to one logged-in client of the account; the future holds {"Result", "Error"}
  // once the client answers.
  std::future<nlohmann::json> RequestClient(const std::string& accountId, const std::string& name,
                                            nlohmann::json input);
  // Number of one-way messages seen by type (Analytics.AddEvent, Firebase.SetToken, ...), and
  // the last one of a type (null when none).
  int MessageCount(const std::string& type);
  nlohmann::json LastMessage(const std::string& type);
  // A fault for tests of the client: content replies carry this value under the key instead of
  // their own (none: leave the key out). Clear with ClearContentFaults.
  void OverrideContent(const std::string& key, std::optional<nlohmann::json> value);
  void ClearContentFaults();
  // Told of every request (its name, or "(unknown)", and its input) before it is handled, on
  // the io thread; none by default, so nothing is kept. Tests attach a RequestRecorder.
  using RequestObserver = std::function<void(const std::string& name, const nlohmann::json& input)>;
  void SetRequestObserver(RequestObserver observer);
  // Told of each session that opens, logs in (with its account id) and closes (with the
  // reason), on the io thread; none by default. korvask-server logs them.
  struct SessionObserver {
    std::function<void(const ClientSession&)> opened;
    std::function<void(const ClientSession&, const std::string& accountId)> loggedIn;
    std::function<void(const ClientSession&, CloseReason)> closed;
  };
  void SetSessionObserver(SessionObserver observer);
  void SetBotWait(std::chrono::milliseconds wait);
  size_t OnlineClients(const std::string& accountId);
  // The race sessions hosted for the matches formed (their delivery switch, their state).
  RaceSessionService& RaceSessions() { return *races_; }
  // Stores a message in the account's inbox (see InboxMessages::Add) and pushes it to the
  // account's logged-in clients as a new message; none when there is no such account.
  std::optional<nlohmann::json> SendInboxMessage(const std::string& accountId, const nlohmann::json& message);
  // The reports received ("Report.Account" and "Report.AccountReport"), with the reporter's id
  // under "From".
  std::vector<nlohmann::json> Reports();
  // The phone verification code last "sent" to the account (no text message leaves this server).
  std::optional<std::string> LastPhoneCode(const std::string& accountId);
  // A club's stored record; none when there is no such club.
  std::optional<nlohmann::json> Club(const std::string& clanId);
  // The club the account is a full member of.
  std::optional<std::string> ClubOf(const std::string& accountId);
  // Friendly race offers waiting for an accept.
  size_t OpenFriendlyRaces();
  // Whether the account is a member of a running session.
  bool InSession(const std::string& accountId);

  // --- the operator's actions (any thread; backend_service_operator.cpp) ---
  // Each checks everything first and changes nothing when it refuses; what it changes is stored
  // and told to the clients concerned as the game's pushes.
  struct OperatorResult {
    bool ok = false;
    std::string message;  // what was done, or why nothing was
  };
  // `endDateTime` is a date and time the clients can read ("2030-01-02T03:04:05Z").
  OperatorResult StartMaintenance(const std::string& desc, const std::string& endDateTime);
  OperatorResult StopMaintenance();
  // "Resource.Set" / "Resource.Earn" to the account's clients; values are finite, the set value
  // and the granted amount not negative.
  OperatorResult SetResource(const std::string& accountId, const std::string& name, double value);
  OperatorResult GrantResource(const std::string& accountId, const std::string& name, double amount);
  // An entity property's new text (checked against the property's type), pushed to every client
  // logged in as "Entity.Update". Kept until the server stops.
  OperatorResult ChangeEntity(const std::string& group, const std::string& name, const std::string& property,
                              const std::string& data);
  // The account's clients are told the reason ("OnError" with the error "Kicked") and closed.
  OperatorResult Kick(const std::string& accountId, const std::string& reason);
  // Moves the server's clock ahead; a count that is not above 0 is refused.
  OperatorResult MoveClockAhead(int64_t seconds);
  struct OnlinePlayer {
    std::string accountId, nickname;
    size_t connections = 0;
  };
  std::vector<OnlinePlayer> OnlinePlayers();

 private:
  struct ClientState;
  template <class F>
  auto OnIo(F&& fn) -> decltype(fn());
  using Session = std::shared_ptr<ClientSession>;
  using Reply = JsonRouter::Reply;
  using LoggedInHandler = std::function<void(const Session&, Account&, const nlohmann::json&, Reply)>;
  void Observe(const std::string& name, const nlohmann::json& input) const;
  // A request handler, told to the observer first; OnLoggedIn answers only a logged-in session.
  void On(const std::string& name, JsonRouter::RequestHandler handler);
  void OnLoggedIn(const std::string& name, LoggedInHandler handler);
  void InstallHandlers();
  void InstallLoginHandlers();    // Register, Login, Content, FlexData.Update
  void InstallProfileHandlers();  // the server time, profiles, ratings, entities, reports
  void InstallMatchHandlers();
  void InstallMessageHandlers();  // one-way messages
  // The account may have changed; its changes are committed at the end of this io cycle.
  void MarkDirty(const std::string& accountId);
  void ScheduleCommit();
  // One transaction for every change since the last one, then the replies held meanwhile. The
  // rows are written on the io thread and the commit's sync runs on the committer thread (with
  // `wait`, on this one); one at a time, what changes meanwhile goes into the next.
  void CommitNow(bool wait = false);
  // After the commit under way: its changes stored (or all unstored ones undone), its replies
  // sent, and the next commit started when more waits.
  void FinishCommit();
  // Waits for the commit under way, if any, and finishes it.
  void WaitForCommit();
  // A failed transaction: memory goes back to what the database holds.
  void UndoUnstored(bool clubs, bool boards, const std::string& error);
  bool WriteChanges(bool clubs, bool boards, std::string* error);
  void OpenStore();
  bool ImportOldFiles(std::string* error);
  bool LoadClubs(std::string* error);
  bool LoadBoards(std::string* error);
  // Whether what is sent now must wait: a commit is pending or under way, or replies wait.
  bool Holding() const { return commitPosted_ || commitRunning_ || !held_.empty(); }
  // A reply that waits for the pending commit.
  Reply Held(Reply reply);
  // A push to a client, sent in order with the replies, so after the pending commit (dropped
  // when that commit fails: what it tells of was undone).
  void Push(const Session& session, const nlohmann::json& message);
  // The server's clock: the machine's UTC clock moved by the clock offset and every advance.
  Velmo::Core::DateTime Now() const;
  std::string NowIso() const { return Now().ToRoundTripString(); }
  ClientState& State(const std::shared_ptr<ClientSession>& session);
  Account* LoggedIn(const std::shared_ptr<ClientSession>& session);
  void ApplyOfflineData(Account& account, const nlohmann::json& offline);
  // A client's "Resource.Set" or "Resource.Earn" ({"ResourceName", "Value", "Id"?}); one with an
  // "Id" already applied to the account is skipped, so a change the client sends again after a
  // lost session counts once. False when nothing changed.
  bool ApplyResourceChange(Account& account, const std::string& type, const nlohmann::json& data);
  nlohmann::json Content(const Account& account);
  nlohmann::json ProfileOf(const Account& account, bool owner) const;
  void TickTimers();
  // Periodic resources: made when missing, reset when due; every reset pushed to the account's
  // clients.
  void ResetDueResources(Account& account);
  void ResetDueResourcesOnline();
  // An entity remote call (binary kind 1) of a logged-in client, answered with kind 2.
  void OnEntityCall(const Session& session, const std::vector<uint8_t>& bytes);
  // Runs after the pending commit, in order with the held replies and pushes (at once when none
  // is pending).
  void AfterCommit(std::function<void(bool stored)> fn);
  // Leaderboards, server timers, the Google Play link, phone numbers and gift codes
  // (backend_service_accounts.cpp).
  void InstallAccountServices();
  // The server timers stored with the accounts, running again.
  void RestoreTimers();
  void InstallLobbyMessages();
  void InstallRankingHandlers();
  void InstallLinkedAccountHandlers();
  void InstallInboxHandlers();
  // Clubs, chat rooms, friends and invitations (backend_service_social.cpp).
  void InstallSocialHandlers();
  // Store purchases checked and kept with the account (backend_service_purchases.cpp).
  void InstallPurchaseHandlers();
  static nlohmann::json PurchasesContent(const Account& account);
  nlohmann::json ChatUser(const Account& account) const;
  nlohmann::json SendPlayerMail(Account& sender, const nlohmann::json& input);
  // Keeps a report of `kind` about the text under `key`; the reply to send.
  nlohmann::json AddReport(const Account& from, const char* kind, const char* key, const nlohmann::json& input);
  // Marks the store changed, then replies.
  void ReplyChanged(Reply& reply, nlohmann::json result);
  void AddAccountContent(const Account& account, nlohmann::json& content) const;

  Server& server_;
  BackendOptions options_;
  BackendDatabase db_;
  std::string storeError_;
  std::atomic<int64_t> advancedSeconds_{0};
  std::unique_ptr<AccountStore> accounts_;
  bool commitPosted_ = false;
  std::vector<std::function<void(bool stored)>> held_;  // what leaves after the pending commit
  std::unique_ptr<StoreCommitter> committer_;  // made at the first commit; declared after db_
  bool commitRunning_ = false;            // a commit is under way on the committer
  bool commitAgain_ = false;              // a commit was asked for while one was under way
  bool flightClubs_ = false, flightBoards_ = false;       // what the commit under way writes
  std::vector<std::function<void(bool stored)>> flight_;  // what leaves after it
  // Club and board rows as last committed, and as written by the transaction under way.
  std::map<std::string, std::string> clubRows_, boardRows_, stagedClubRows_, stagedBoardRows_;
  std::string clubCounters_, stagedClubCounters_;
  std::unique_ptr<EntityCatalog> catalog_;
  MatchMaker matches_;
  std::shared_ptr<RaceSessionService> races_ = std::make_shared<RaceSessionService>();
  JsonRouter router_;
  std::map<std::string, std::set<std::shared_ptr<ClientSession>>> online_;  // by account id
  std::unique_ptr<boost::asio::steady_timer> ticker_;
  std::chrono::steady_clock::time_point nextResetCheck_{};
  bool maintenance_ = false;
  std::string maintenanceDesc_, maintenanceEnd_;
  int failLogins_ = 0;
  std::map<std::string, int> messageCounts_;
  std::map<std::string, nlohmann::json> lastMessages_;
  std::map<std::string, std::optional<nlohmann::json>> contentFaults_;
  RequestObserver requestObserver_;
  SessionObserver sessionObserver_;
  std::vector<nlohmann::json> reports_;
  std::unique_ptr<Leaderboards> leaderboards_;
  std::unique_ptr<ServerTimers> serverTimers_;
  PhoneNumbers phones_;
  std::unique_ptr<GiftCodes> giftCodes_;
  std::unique_ptr<LobbyRooms> lobbies_;
  std::unique_ptr<Clubs> clubs_;
  std::unique_ptr<ChatRooms> chatRooms_;
  std::unique_ptr<FriendlyRaces> friendlyRaces_;
  std::unique_ptr<Friends> friends_;
  std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> mailSent_;  // by sender
};

// Runs fn on the io thread and waits for it (at once when already there or when the server is
// not running).
template <class F>
inline auto BackendService::OnIo(F&& fn) -> decltype(fn()) {
  if (server_.io().get_executor().running_in_this_thread() || !server_.Running()) return fn();
  using R = decltype(fn());
  std::promise<R> done;
  auto result = done.get_future();
  server_.Post([&] {
    try {
      if constexpr (std::is_void_v<R>) {
        fn();
        done.set_value();
      } else {
        done.set_value(fn());
      }
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  return result.get();
}

}  // namespace korvask::server
