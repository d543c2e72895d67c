#pragma once
// Zandrel::GameNetwork: the one object through which the game's menus and race scripts reach
// the backend. A component on a persistent engine object ("Zandrel"), found or made on first use;
// almost every operation is static and acts on that one instance. It keeps no copy of the
// player's data: each call maps at once onto the backend client (VelmoServer), the online race
// session or the image server.
//
// Status: Disconnected → Connecting (Connect) → ConnectedWaitForData (the connection stands) →
// Connected (logged in, content applied) → Disconnected on any disconnect. The backend's four
// refusals (force update, maintenance, unknown account, limited account) report a reason without
// changing the status. Exactly one handler hears the facade's events (SetEventHandler).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "backend/static_event.h"
#include "core/ctime.h"
#include "core/date_time.h"
#include "core/disconnect_reason.h"
#include "engine/color.h"
#include "engine/math.h"
#include "engine/object.h"
#include "network/image_transfer.h"
#include "network/zandrel_types.h"

namespace backend {
class MatchResult;
}  // namespace backend

namespace Velmo::Data {
class LString;
}  // namespace Velmo::Data

namespace Zandrel {

class GameNetworkEventHandler;
class GameSession;  // network/game_session.h
class ZandrelPlayer;
class SessionResult;
class OnlineTimer;  // network/online_timer.h
class OnlineTimerList;
class NetworkRequestFrame;  // network/request_records.h

class GameNetwork : public engine::Component {
 public:
  // --- records of the facade (each in its own header) ---
  using OnlineTimer = Zandrel::OnlineTimer;  // network/online_timer.h
  class StoreItem;                           // network/shop_items.h
  class PromotionItem;
  class GambleItem;
  class Gift;
  class LeagueGiftClass;
  struct Purchase;
  class InboxMessage;   // network/inbox_message.h
  class GoogleAccount;  // network/account_link.h
  class Invite;
  using RequestFrame = NetworkRequestFrame;  // network/request_records.h
  // The online race's records (network/game_session.h).
  using GameSession = Zandrel::GameSession;
  using ZandrelPlayer = Zandrel::ZandrelPlayer;

  using VOID = backend::StaticEvent<>;
  using TextCallback = ImageTransfer::TextCallback;
  using TextureCallback = ImageTransfer::TextureCallback;

  // --- instance state ---
  std::string connectionToken = "NONE";  // kept for the screens; unused here
  int networkFramerate;                  // car samples per second in a race
  GameNetoworkStatus status = GameNetoworkStatus::Disconnected;
  // The current online race (an empty record until the first match replaces it).
  std::shared_ptr<GameSession>& gameSession();
  int TimerOptimizer() const;

  // --- the instance and its life ---
  // The scene's facade when one exists, else a new persistent object carrying one.
  static GameNetwork* instance();
  static bool HasInstance();
  // Connecting, then the backend client connects to its configured address.
  static void Connect();
  static GameNetoworkStatus GetStatus();
  // The single receiver of the facade's events; none silences them. A handler that is an engine
  // component counts as none once it is destroyed.
  static void SetEventHandler(GameNetworkEventHandler* handler);
  static GameNetworkEventHandler* GetEventHandler();
  static bool IsLowNetwork();
  // The backend's reason as the facade reports it.
  static DisconnectReason MapReason(Velmo::Core::DisconnectReason reason);

  bool isLogin() const;
  std::string loginToken() const;
  // The latest available version, as text in the device's culture.
  std::string lastUpdateVersion() const;
  // The image server's port (the resource object's setting).
  int fileServerPort() const;
  void set_fileServerPort(int port);

  // Raised only when subscribed.
  static VOID& onChangeNickname();
  static VOID& onChangeAvatar();
  static VOID& onChangeCoins();
  static VOID& onChangeGems();
  static VOID& onChangeLevel();
  static VOID& onChangeExperience();
  static VOID& onChangeTrophy();

  // --- the backend client's language, for the screens ---
  static int GetLanguage();         // VelmoServer::Language as its number
  static VOID& onChangeLanguage();  // the backend client's own event (VelmoServer::OnChangeLanguage)
  // The text of the localisation asset under the key (VelmoServer::Translator::Get).
  static std::optional<Velmo::Data::LString> Translate(std::string_view key);

  // --- player prefs: text values under "Prefs" of the synced client document, by dotted key ---
  // `type` is a tag the store ignores.
  static bool HasKey(const std::string& type, const std::string& key);
  static std::string GetString(const std::string& key, const std::string& alter);
  static void SetString(const std::string& key, const std::string& value);
  static bool GetBoolean(const std::string& key, bool alter);
  static void SetBoolean(const std::string& key, bool value);
  static int32_t GetInteger(const std::string& key, int32_t alter);
  static void SetInteger(const std::string& key, int32_t value);
  static float GetFloat(const std::string& key, float alter);
  static void SetFloat(const std::string& key, float value);
  static double GetDouble(const std::string& key, double alter);
  static void SetDouble(const std::string& key, double value);
  static engine::Vector3 GetVector3(const std::string& key, const engine::Vector3& alter);
  static void SetVector3(const std::string& key, const engine::Vector3& value);
  static engine::Quaternion GetQuaternion(const std::string& key, const engine::Quaternion& alter);
  static void SetQuaternion(const std::string& key, const engine::Quaternion& value);
  static engine::Color GetColor(const std::string& key, const engine::Color& alter);
  static void SetColor(const std::string& key, const engine::Color& value);
  // The value's JSON (nlohmann's to_json/from_json of T); none when missing or unreadable.
  // Defined in network/game_network_object.h.
  template <class T>
  static std::optional<T> GetObject(const std::string& key);
  template <class T>
  static void SetObject(const std::string& key, const T& value);

  // --- online timers (keys normalised: "/" and "." become "_") ---
  static std::shared_ptr<OnlineTimer> AddTimer(const std::string& key, int64_t seconds);
  static std::shared_ptr<OnlineTimer> AddTimer(const std::string& key, const Velmo::Core::CTime& time);
  static std::shared_ptr<OnlineTimer> AddTimer(const std::string& key, Velmo::Core::TimeSpan span);
  static std::shared_ptr<OnlineTimer> GetTimer(const std::string& key, bool getOrCreate = false);
  static bool HasTimer(const std::string& key);
  static std::vector<std::shared_ptr<OnlineTimer>> GetAllTimers();
  static void RemoveTimer(const std::string& key);
  static void ResetTimer(const std::string& key, const Velmo::Core::CTime& time);
  static void ResetTimer(const std::string& key, Velmo::Core::TimeSpan span);
  // The list itself (the upkeep of the login and the frame check use it).
  static const std::shared_ptr<OnlineTimerList>& Timers();

  // --- public objects: "PublicObject" / tag / name of the synced profile document ---
  static void SetPublicObject(const std::string& tag, const std::string& name, const nlohmann::json& data);
  static void SetPublicObject(const std::string& tag, const std::string& name, const std::string& jsonText);
  // An empty object when missing, empty or unreadable.
  static nlohmann::json GetPublicObject(const std::string& tag, const std::string& name);
  // One object per readable child, in the document's order.
  static std::vector<nlohmann::json> GetPublicObjectsByTag(const std::string& tag);

  // --- the player's resources and identity (fractions dropped) ---
  static int32_t GetLevel();
  static void LevelUp();
  static int32_t GetExperience();
  static void SetExperience(int32_t value);
  static int32_t GetTrophy();
  static int64_t GetLeagueTrophy();
  static int64_t GetCoins();
  static int64_t GetGems();
  static int64_t GetLeagueFlag();
  static bool HasCoins(int64_t count);
  static bool HasGems(int64_t count);
  static bool UseCoins(int64_t count);
  static bool UseGems(int64_t count);
  static void EarnCoins(int64_t count);
  static void EarnGems(int64_t count);
  static void EarnLeagueFlag(int64_t count);
  static std::string GetNickname();
  static void SetNickname(const std::string& nickname);
  static std::string GetAvatar();
  static void SetAvatar(const std::string& imageId);
  static std::string GetAccountId();
  static Velmo::Core::DateTime GetServerDateTime();

  // --- remote parameters: properties of "Global>Params" (and two other entities) ---
  static float RemoteKeyValueInt(const std::string& key);
  static float RemoteKeyValueFloat(const std::string& key);
  static bool RemoteKeyValueBool(const std::string& key);
  static std::string RemoteKeyValueString(const std::string& key);
  static float RemoteEvalulateLineValue(const std::string& key, float time);
  static float RemoteParam_0_To_100() { return 100.0f; }
  static Velmo::Core::DateTime GetRegisterDateTime();
  static int32_t GetFuelCount();

  // --- shop catalogue (content entities) ---
  static std::vector<std::shared_ptr<StoreItem>> GetStoreItems();
  static std::shared_ptr<StoreItem> GetStoreItemBySku(const std::string& sku);
  static std::vector<std::shared_ptr<PromotionItem>> GetPromotionItems();
  static std::vector<std::shared_ptr<GambleItem>> GetGambleItems();
  static std::vector<Purchase> GetPurchases();

  // --- pictures: uploads and downloads on the image server, cached for the run ---
  static void ImageUploader(std::shared_ptr<engine::Texture2D> image, TextCallback onUpload = {},
                            TextCallback error = {}, bool isSquare = false);
  static void ImageDownloader(const std::string& imageId, TextureCallback onDownload = {}, TextCallback error = {});
  static std::shared_ptr<engine::Texture2D> CachedImage(const std::string& imageId);
  // The picture's JPEG quality.
  static constexpr int kJpegQuality = ImageTransfer::kJpegQuality;

  // --- online race (the relay in network/game_session_relay.h does the work) ---
  // Asks the matchmaking for a race under "MainMatch"; a success raises OnMatched, a failure
  // calls onResult.
  static void Match(int32_t coins, int32_t carScore, const nlohmann::json& car,
                    std::function<void(const backend::MatchResult&)> onResult = {}, MatchType type = MatchType::Leauge);
  static std::shared_ptr<GameSession> GetSession();
  static int32_t GetNetworkFramerate();
  // Called by the race session handler while it runs the session's remote calls.
  static void internal_inGame_OnLeftPlayer(const std::shared_ptr<ZandrelPlayer>& p);
  static void internal_inGame_OnFinishedPlayer(const std::shared_ptr<ZandrelPlayer>& p);
  static void internal_inGame_OnFinishedGame(const std::string& text);
  static void internal_inGame_OnInternalMessage(const std::shared_ptr<ZandrelPlayer>& p, const std::string& message);
  static void internal_inGame_CarStream(const std::shared_ptr<ZandrelPlayer>& p, float time, bool isReady,
                                        const engine::Vector3& position, float forwardVelocity, float rotation,
                                        float brake, float nitro, float steer, float move, float drift);

  // --- inbox, invitations, account link and small requests ---
  // Sorted: newest first, read or done ones as if a day older.
  static std::vector<std::shared_ptr<InboxMessage>> GetInboxMessages();
  static int32_t GetUnreadInboxCount();
  static Invite& invite();
  static GoogleAccount& GetGoogleAccount();
  static void ReportAccount(const std::string& AccountId, const std::string& Reason = "");
  static void SetFirebaseToken(const std::string& token);
  static void Hold() {}
  static void ReleaseHold() {}
  // Stores the score as the resource that the board of that name ranks.
  static void SetLeaderboardScore(const std::string& tag, int64_t score);

  GameNetwork();
  ~GameNetwork() override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // The backend client's events, as the facade turns them into its own.
  void OnConnectToServer();
  void OnLoginToServer();
  void OnDisconnect(Velmo::Core::DisconnectReason reason);
  void OnRefusal(DisconnectReason reason);

 private:
  void LinkRaceRelay();
  void Subscribe();
  void Unsubscribe();
  void WatchResources();
  void FetchInbox();
  engine::Routine UploadRoutine(std::shared_ptr<engine::Texture2D> image, TextCallback onUpload, TextCallback error,
                                bool isSquare);
  engine::Routine DownloadRoutine(std::string imageId, TextureCallback onDownload, TextCallback error);

  std::shared_ptr<OnlineTimerList> timers_;
  std::mutex inboxMutex_;
  std::shared_ptr<std::vector<std::shared_ptr<InboxMessage>>> inbox_;
  std::unique_ptr<GoogleAccount> googleAccount_;
  std::unique_ptr<Invite> invite_;
  GameNetworkEventHandler* handler_ = nullptr;
  std::weak_ptr<engine::LifeToken> handlerToken_;
  bool handlerIsComponent_ = false;
  std::vector<std::pair<int, uint64_t>> backendSubscriptions_;
  std::vector<std::function<void()>> resourceWatches_;  // undo the watches of the last login
  uint64_t inboxSubscription_ = 0;
};

// The facade's events, heard by the one installed handler. The four marked "never" are part of
// the interface and raised by nothing.
class GameNetworkEventHandler {
 public:
  virtual ~GameNetworkEventHandler() = default;
  virtual void OnLoginToServer(const LoginData& data) = 0;
  virtual void OnDisconnect(DisconnectReason reason) = 0;
  virtual void OnMatched(const std::shared_ptr<GameNetwork::GameSession>& session) = 0;
  virtual void OnRematchRequest(const std::shared_ptr<GameNetwork::ZandrelPlayer>& player) = 0;  // never
  virtual void OnMatching() = 0;                                                                 // never
  virtual void OnPlayerFinishedGame(const std::shared_ptr<GameNetwork::ZandrelPlayer>& player) = 0;
  virtual void OnLeftPlayer(const std::shared_ptr<GameNetwork::ZandrelPlayer>& player) = 0;
  virtual void OnFinishedGameResult(const SessionResult& result) = 0;
  virtual void OnSessionMessage(const std::shared_ptr<GameNetwork::ZandrelPlayer>& player,
                                const std::string& message) = 0;
  virtual void OnConnected() = 0;
  virtual void OnGetContent() = 0;
  virtual void OnLowConnection() = 0;  // never
  virtual void OnOpenGlobalChat(const std::vector<ChatMessage>& messages) = 0;
  virtual void OnRecievedGlobalMessage(const ChatMessage& message) = 0;
  virtual void OnRecievedInboxMessage(const std::shared_ptr<GameNetwork::InboxMessage>& message) = 0;  // never
};

// A ready base: every operation overridable; logs "OnDisconnected" and "OnLogin", keeps the
// matched session, does nothing else.
class NetworkEventHandler : public GameNetworkEventHandler {
 public:
  std::shared_ptr<GameNetwork::GameSession> session;
  void OnLoginToServer(const LoginData& data) override;
  void OnDisconnect(DisconnectReason reason) override;
  void OnMatched(const std::shared_ptr<GameNetwork::GameSession>& matched) override { session = matched; }
  void OnRematchRequest(const std::shared_ptr<GameNetwork::ZandrelPlayer>&) override {}
  void OnMatching() override {}
  void OnPlayerFinishedGame(const std::shared_ptr<GameNetwork::ZandrelPlayer>&) override {}
  void OnLeftPlayer(const std::shared_ptr<GameNetwork::ZandrelPlayer>&) override {}
  void OnFinishedGameResult(const SessionResult&) override {}
  void OnSessionMessage(const std::shared_ptr<GameNetwork::ZandrelPlayer>&, const std::string&) override {}
  void OnConnected() override {}
  void OnGetContent() override {}
  void OnLowConnection() override {}
  void OnOpenGlobalChat(const std::vector<ChatMessage>&) override {}
  void OnRecievedGlobalMessage(const ChatMessage&) override {}
  void OnRecievedInboxMessage(const std::shared_ptr<GameNetwork::InboxMessage>&) override {}
};

}  // namespace Zandrel
