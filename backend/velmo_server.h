#pragma once
// VelmoServer: the game's client of its backend. One engine component on the persistent object
// "VELMO" (made on first use of Instance), plus static state and static events that the rest of
// the game reads without holding a reference. The static state belongs to the engine's current
// run (engine::State): a new run starts with a new client.
//
// Life cycle: Connect opens a fresh message connection; once it stands the client registers (no
// stored login token) or logs in, asks for the player's whole content and applies it; then
// IsOnline is true and OnLoginToServer is raised. Every frame it advances the login and server
// clocks; after every frame it sends the synced documents' changes and flushes the message batch
// (at most ~30 times a second) and saves the local save data on a worker thread when something
// changed (at most once a second). It never reconnects by itself.
//
// Requests: Request(name, input, callback) sends {"type": "Request", "data": {"name", "id",
// "input"}} with the next batch; the callback runs once, on the main thread, when the response
// with that id arrives. Requests never time out and survive a resumed link; when the session
// ends for good every pending callback runs once with a failure (ResponseClass::failure), and a
// request made on an ended connection fails the same way in a later frame.
//
// Threads: everything here runs on the main thread (the connection's events are posted there);
// a static event, once reached there, may be (un)subscribed from any thread. Exceptions never
// leave a callback.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/l_string.h"
#include "backend/static_event.h"
#include "backend/translator_config.h"
#include "core/date_time.h"
#include "core/flex_data.h"
#include "core/connection_options.h"
#include "core/disconnect_reason.h"
#include "core/flush_clock.h"
#include "core/util.h"
#include "engine/object.h"

namespace Velmo {
class Entity;
class SessionBinding;
}  // namespace Velmo

namespace Velmo::Core {
class GameConnection;  // core/game_connection.h
}  // namespace Velmo::Core

namespace backend {

class VelmoConfig;
class MatchResult;
namespace detail {
struct VelmoServerState;
}

class VelmoServer : public engine::Component {
 public:
  enum class Language { Farsi = 0, English = 1, Arabic = 2, Russian = 3, Deutsch = 4, French = 5, Spanish = 6 };
  enum class StoreType { AppStore = 0, GooglePlay = 1, Cafebazaar = 2, Myket = 3 };
  // Who changed a resource.
  enum class Modifier { Clinet = 0, Server = 1 };
  // Outcome of a match request.
  enum class Status { Faild = 0, Success = 1 };
  enum class FriendState { Requested = 0, Accepted = 1, Rejected = 2, NotRelate = 3, RequestPending = 4 };
  enum class ClanType { Public = 0, Private = 1, Closed = 2 };
  enum class ClanSearchType { Public = 0, Private = 1, Closed = 2, All = 3 };

  // Modules and records, each in its own header (backend/velmo_server_<name>.h).
  class Resource;        // player resources (velmo_server_resource.h)
  class DomainFlexData;  // the synced "Client" and "Profile" documents (velmo_server_domain.h)
  class Match;           // the current game session and the match requests (velmo_server_match.h)
  class MatchConfig;
  using MatchResult = backend::MatchResult;
  class CancelledMatchResult;
  class AccountInfo;  // another account's summary (velmo_server_account.h)
  class AccountProfile;
  class Lobby;        // the lobby the server pushes (velmo_server_lobby.h)
  class Leaderboard;  // boards by name (velmo_server_leaderboard.h)
  class Timer;        // countdowns on the server clock (velmo_server_timer.h)
  struct Redeem;      // gift codes (velmo_server_account_link.h)
  struct Inbox;       // the mailbox (velmo_server_inbox.h)
  struct Report;
  class ClanInfo;  // a club summary (the social services: social/velmo_server_clan.h)
  class ClanResult;  // a club with its members as account summaries (social/velmo_server_clan.h)
  struct Clan;     // the player's club (social/velmo_server_clan.h)
  class ChatRoom;  // one joined chat room (social/velmo_server_chat_room.h)
  struct Friends;  // social/velmo_server_friends.h
  struct Invite;   // social/velmo_server_invite.h
  class MemberInvited;
  struct Maintenance;  // velmo_server_services.h
  struct Firebase;
  struct Analytics;
  struct Advertisement;
  struct EntityManager;
  struct Market;  // velmo_server_content.h: modules filled from the login content
  struct PhoneNumber;
  struct GooglePlay;
  struct ABTesting;

  struct ResponseClass {
    nlohmann::json result;        // the response's "data"."result"
    Velmo::Core::TimeSpan delay;  // handled minus made
    // Set when no reply can come (the session ended): why. `result` then holds
    // {"Success": false, "Status": "Faild", "Error": "Disconnected", "Reason": <reason name>}.
    std::optional<Velmo::Core::DisconnectReason> failure;
  };
  using ResponseCallback = std::function<void(const ResponseClass&)>;
  struct RequestClass {
    ResponseCallback action;
    engine::Ref<engine::Object> Target;  // kept with the entry, not consulted
    Velmo::Core::DateTime datetime;
    // Where the request left: the connection's serial and its place among the client's sends.
    uint64_t connection = 0;
    uint64_t order = 0;
  };

  using EVENT = StaticEvent<>;
  using EVENTSTR = StaticEvent<const std::string&>;
  using ERROR = StaticEvent<const std::string&, const std::string&, const std::string&>;
  using ONDISCONNECT = StaticEvent<Velmo::Core::DisconnectReason>;

  // Hooks through which the social services (clubs, friends, inbox, invitations, chat rooms)
  // receive their pushes and their part of the login content. Unset hooks leave those messages
  // unhandled.
  struct SocialHooks {
    std::function<bool()> clanExist;
    std::function<void(bool exist, const nlohmann::json* data)> clanInitData;
    std::function<void(const std::string& type, const nlohmann::json& data)> clanRawPacket;
    std::function<void(const std::string& type, const nlohmann::json& data)> inboxRawPacket;
    std::function<void(const std::string& type, const nlohmann::json& data)> friendsRawPacket;
    // (subType, the whole push message)
    std::function<void(const std::string& subType, const nlohmann::json& message)> inviteRawPacket;
    // Hands a "chatRoom.internal" push to the first joined room with that id; false: none joined.
    std::function<bool(const std::string& roomId, const std::string& dataType, const nlohmann::json& data)>
        chatRoomPacket;
    // Content step: empty the joined chat rooms, then apply the social keys of the content
    // ("InvitedMemebers", "Inviter", "FriendMembers", "InboxGameRequests", "Inbox",
    // "InBoxFriendRequestCount"); later, the "Clan" key (called with the whole content).
    std::function<void()> clearChatRooms;
    std::function<void(const nlohmann::json& content)> applyContent;
    std::function<void(const nlohmann::json& content)> applyClanContent;
  };
  static SocialHooks& Social();

  static constexpr const char* SdkVersion = "1.51";
  static constexpr int SdkNumber = 12;
  // Engine preference holding the language's name.
  static constexpr const char* kLanguagePref = "velmo_language";
  // Key of the login token in the platform's protected store.
  static constexpr const char* kLoginTokenKey = "LOGIN_TOKEN_MAIN";
  // Keys of the local save data and the cached init data in VelmoPrefs.
  static constexpr const char* kSaveDataKey = "_____vsd______";
  static constexpr const char* kInitDataKey = "_____vid______";
  // The fallback init data shipped with the game (in VelmoPrefs' protected byte form).
  static constexpr const char* kOfflineDataResource = "VelmoOfflineData";

  // --- events (raised on the main thread, only when they have subscribers) ---
  static EVENT& OnConnectToServer();  // the connection stands; register or login follows
  static EVENT& OnLoginToServer();    // the content was applied; IsOnline is true
  static EVENT& OnForceUpdate();
  static EVENT& OnMaintenance();
  static EVENT& OnNotFoundAccount();
  static EVENT& OnLimitedAccount();
  static EVENT& OnChangeLanguage();
  static ERROR& OnServerError();        // (Error, Message, StackTrace) of an "OnError" push
  static ONDISCONNECT& OnDisconnect();  // the connection ended, or the login said "ServerError"
  // A write of the local save data or the init data failed (what failed); the older file stays.
  static EVENTSTR& OnSaveFailed();

  // --- the singleton ---
  static VelmoServer* Instance();
  static bool HasInstance();
  // Sets the interface culture to the fixed one the client writes and reads its texts in (en-US),
  // and makes sure the singleton exists.
  static void Wakeup();

  // --- static state of the run (plain reads and writes) ---
  static Language& language();  // Farsi at start
  static float& ServerVersion();
  static StoreType& Store();    // Cafebazaar at start
  static int32_t& RateScore();  // -1 at start
  static Velmo::Data::FlexData::Ptr& Avatar();
  static float& LoginTimer();   // seconds since the last login reply
  static float& ServerTimer();  // seconds since the server time was received
  // The server timer counts frame time; a run whose frames outpace the wall clock (frames back to
  // back) counts wall-clock time instead, so the server's clock does not run ahead with the game's.
  static bool& ServerTimerOnWallClock();
  static std::string& AccountId();
  static std::string& UniqueId();
  static bool& IsOnline();  // logged in and the content applied
  static bool& HasGameSession();
  static double& LastVersionAvailable();
  static bool& IsUpdateAvailable();
  static double& Version();           // the application's version as a number
  static std::string& PackageName();  // the application's package identifier, "ir.korvask.drift"

  static const std::string& Nickname();
  // Stores it and marks the save; online it also sends "Profile.ChangeNickname".
  static void SetNickname(std::string nickname);
  // None becomes an empty tree; sends "Profile.ChangeAvatar" (offline it also marks the save).
  static void SetAvatar(Velmo::Data::FlexData::Ptr avatar);
  static void SetRateScore(int32_t stars);
  // Sets and stores the language, tells the server, raises OnChangeLanguage.
  static void ChangeLanguage(Language lan);
  static void SyncServerTime(std::function<void()> onSynced = {}, engine::Object* target = nullptr);
  static void DevTools(const std::string& toolsName, const std::string& value);

  static const char* LanguageName(Language lan);
  static std::optional<Language> LanguageFromName(std::string_view name);

  // --- connection ---
  // Loads "VelmoConfig" and connects to its address; does nothing without the asset.
  static void Connect();
  static void Connect(const std::string& hostname, int port, const std::string& serviceName);
  static void Disconnect(bool forceClose);
  static void Resume();
  static void SetHoldMode(bool flag);
  static void Send(std::span<const uint8_t> bytes, bool compress, bool addToFlush);
  static void Send(const std::string& message, bool compress, bool addToFlush);
  static void Flush();
  static bool IsConnected();
  static bool IsLowConnection();
  // While online the server time last received plus the seconds since; offline the device's UTC clock.
  static Velmo::Core::DateTime ServerTime_utc();
  static void SetServerTime(Velmo::Core::DateTime utc);
  static std::shared_ptr<Match> GetCurrentSessionMatch();
  // The race session object binds to the current session (false while offline) and gets the
  // frames buffered for it; unbinding replaces the current session with a fresh one
  // (backend/binary_frame_channel.h).
  static bool BindSession(Velmo::SessionBinding& gameSession);
  static void UnBuindSession();

  // --- requests ---
  // The input's keys travel in the order given (an ordered_json keeps it). Returns the request's id.
  static std::string Request(std::string_view name, nlohmann::ordered_json input, ResponseCallback onResponse,
                             engine::Object* target = nullptr);
  static std::string Request(std::string_view name, ResponseCallback onResponse, engine::Object* target = nullptr) {
    return Request(name, nlohmann::ordered_json::object(), std::move(onResponse), target);
  }
  size_t PendingRequestCount() const { return requests_.size(); }
  // Resource changes sent while online whose storing the server has not confirmed yet; the save
  // keeps them and the next login carries them (each counts once, by its id).
  const std::vector<nlohmann::ordered_json>& PendingResourceChanges() const { return pendingChanges_; }
  bool IsPending(const std::string& id) const { return requests_.count(id) != 0; }
  // The id a request would get: the first 10 upper-case hex digits of the MD5 of a new GUID.
  static std::string NewRequestId();

  // --- login ---
  static std::string LoginToken();
  static void SetLoginToken(const std::string& token);
  static bool HasLoginToken();
  static nlohmann::ordered_json GetDeviveJsonObject();
  static double GetVersion();

  // --- synced documents ---
  static Velmo::Data::FlexData::Ptr ClientFlexData();
  static Velmo::Data::FlexData::Ptr ProfileFlexData();
  static std::shared_ptr<DomainFlexData> Domain(const std::string& name);
  static void CheckSyncClientFlexData(std::function<void()> action, engine::Object* target = nullptr);
  static void CheckSyncProfileFlexData(std::function<void()> action, engine::Object* target = nullptr);

  // --- local save data and init data ---
  void SaveVSaveData(bool onThread);
  void LoadVSaveData();
  void SaveVInitDate();
  void LoadVInitData();
  bool SaveData_needForSave = false;
  const nlohmann::json& LastLoadedSaveData() const { return lastLoadedSaveData_; }
  int32_t SaveNumberId = 0;
  // Waits for the save and init-data writers started so far (tests, shutdown).
  void WaitForWriters();
  // Writes of the save or the init data that failed in this run (any thread may have written).
  static int SaveFailures();
  // The same count, readable after the engine and its states are gone (the last writers are
  // joined when the engine ends).
  static std::function<int()> SaveFailureCounter();

  // --- instance state ---
  int64_t sentBytes = 0;
  int64_t receivedBytes = 0;
  std::vector<std::shared_ptr<Velmo::Entity>> entities;
  std::vector<std::shared_ptr<Resource>> resources;
  std::shared_ptr<Match> CurrentSession;
  std::shared_ptr<Lobby> CurrentLobby;
  std::function<void(const std::shared_ptr<Lobby>&)> OnActiveLobbyAction;
  Velmo::Data::FlexData::Ptr FDVelmoIdsVersions;
  const std::shared_ptr<Velmo::Core::GameConnection>& gameConnection() const { return gameConnection_; }

  // The handlers of the connection's events (public so the protocol can be driven directly).
  void GameConnection_onConnectedToServer();
  void GameConnection_onDisconnect(Velmo::Core::DisconnectReason reason);
  void GameConnection_onRecievedString(const std::string& message);
  void GameConnection_onRecievedBytes(const std::vector<uint8_t>& bytes);

  // Settings of every new message connection (resume window, keep-alive, ...); tests shorten them.
  static Velmo::Core::GameConnectionOptions& ConnectionOptions();

  // Settable clock periods (seconds) of the after-frame work: 1/30 s and 1 s.
  static float& FlushPeriod();
  static float& SavePeriod();

  VelmoServer();
  ~VelmoServer() override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  friend class DomainFlexData;
  friend class Resource;

  void AttachConnection();
  void DetachConnection();
  Velmo::Core::GameConnectionOptions LinkOptions() const;
  void Process_Register();
  void Process_Login();
  void Process_GetContent();
  void OnLoginReply(const nlohmann::json& result, const std::optional<VelmoConfig>& config);
  void ApplyContent(const nlohmann::json& content);
  void ServerErrorDisconnect();
  void Dispatch(const nlohmann::json& message);
  void CompleteRequest(const nlohmann::json& message);
  // Runs the callback of each request still pending (or only `id`'s) with a failure result.
  void FailPendingRequests(Velmo::Core::DisconnectReason reason);
  void FailRequest(const std::string& id, Velmo::Core::DisconnectReason reason);
  void RunCallback(RequestClass entry, ResponseClass response);
  void ApplyEntityUpdate(const nlohmann::json& message);
  engine::Routine IERequest(std::string name, std::string id, nlohmann::json input);
  void SendServerRequestAnswer(const std::string& id, const std::optional<std::string>& result,
                               const std::optional<std::string>& error);
  void RebuildDomains(const nlohmann::json& client, const nlohmann::json& profile, const nlohmann::json& clientChanges,
                      const nlohmann::json& profileChanges);
  void SyncDomains();
  // Moves the documents' unsynced writes into their local change sets (at quit: no request could
  // leave any more, and the next login carries the change sets).
  void KeepPendingChangesLocally();
  static void SendDiff(const std::string& domain, const nlohmann::json& diff, std::function<void()> action,
                       engine::Object* target);
  nlohmann::ordered_json BuildSaveData();
  void StartWriter(std::function<void()> work);

  static detail::VelmoServerState& Statics();

  std::shared_ptr<Velmo::Core::GameConnection> gameConnection_;
  std::vector<uint64_t> connectionSubscriptions_;
  std::map<std::string, RequestClass> requests_;
  // A resource change made online gets an id and is kept until a reply to a later request of the
  // same connection comes (the server answers in order, once what came before is stored), or
  // until the content of a login that carried it; offline, the data is returned as it is.
  nlohmann::ordered_json KeepUntilStored(const char* type, nlohmann::ordered_json data);
  void ConfirmChangesBefore(uint64_t connection, uint64_t order);
  void RestorePendingChanges(const nlohmann::json& saved);
  std::vector<nlohmann::ordered_json> pendingChanges_;
  std::vector<std::pair<uint64_t, uint64_t>> pendingChangeOrigins_;  // (connection, order) of each
  std::vector<std::string> changesSentWithLogin_;                    // their ids
  uint64_t connectionSerial_ = 0;
  uint64_t sendOrder_ = 0;
  // The "FlexData.Update" requests not yet answered, by request id: (domain, diff, order sent).
  struct InFlightDiff {
    std::string domain;
    nlohmann::json diff;
    uint64_t order = 0;
  };
  std::map<std::string, InFlightDiff> inFlightDiffs_;
  // The documents' change sets the login under way carried, by domain, kept apart from what
  // changes after it was sent: its content replaces the trees, and only the later changes are
  // still to be sent then. The save holds both.
  std::map<std::string, nlohmann::json> sentChanges_;
  // The login under way has ended without its content: its change sets count as unsent again.
  void TakeSentChangesBack();
  // A domain's change set, unsent writes of its tree included, as the save holds it.
  nlohmann::json UnsentChanges(const std::string& domain, bool withSent) const;
  Velmo::Core::DisconnectReason lastDisconnect_ = Velmo::Core::DisconnectReason::None;
  std::optional<TranslatorConfig> translator_;
  Velmo::Core::FlushClock flushClock_;
  const std::shared_ptr<Velmo::Core::LinkTraffic> traffic_;
  float CheckSaveTimer_ = 0.0f;
  nlohmann::json lastLoadedSaveData_ = nlohmann::json::object();
  // The save counter of the last login reply, taken over once that login's content is applied.
  std::optional<int32_t> loginSaveNumberId_;
  struct Writer {
    std::shared_ptr<Velmo::Core::WorkerThread> thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Writer> writers_;

 public:
  // Lookups in the localisation asset "Translator", loaded when the singleton is made.
  struct Translator {
    // A copy of the text stored under the key; none when the asset is missing or lacks the key.
    static std::optional<Velmo::Data::LString> Get(std::string_view key);
    static std::optional<Velmo::Data::LString> GetLstring(std::string_view key) { return Get(key); }
  };
};

}  // namespace backend
