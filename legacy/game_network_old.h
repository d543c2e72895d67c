/*
 * Keeps one component's copy of the player's server-side data next to the link that feeds it.
 * Received frames enter through OnReceivedFrame, which hands them to handlers grouped by kind.
 * Going the other way, the setters change a cached field and pass a frame to SendFrame, so a
 * screen sees its own change without waiting for a reply. Getters read just the cache, so before a
 * login they return the initial values below. Lists that need protection have a mutex of their
 * own, and none of those mutexes is recursive, so code holding one must not call a method that
 * takes it again.
 */
#pragma once
// GameNetworkOld: the client of the previous game server. Its link (TCP records of frame
// groups with delivery numbering, keep-alives, silence checks and resume; car samples over
// UDP), the dispatch of received frames into its cache, and the operations of the previous
// version's screens over that cache.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "legacy/group_frame.h"
#include "legacy/legacy_club.h"
#include "legacy/legacy_records.h"
#include "legacy/line_value.h"
#include "legacy/ordered_map.h"
#include "network/image_transfer.h"
#include "network/zandrel_types.h"

namespace Zandrel {

using classes::DataFrame;
using classes::GroupFrame;

// The legacy twin of the facade's handler: the same fifteen operations in the same order.
class GameNetworkOldEventHandler {
 public:
  virtual ~GameNetworkOldEventHandler() = default;
  virtual void OnLoginToServer(const LoginData& data) = 0;
  virtual void OnDisconnect(DisconnectReason reason) = 0;
  // The session comes by reference, so a handler that keeps its address depends on how long that
  // session object lives.
  virtual void OnMatched(legacy::GameSession& session) = 0;
  virtual void OnRematchRequest(legacy::ZandrelPlayer& player) = 0;
  virtual void OnMatching() = 0;
  virtual void OnPlayerFinishedGame(legacy::ZandrelPlayer& player) = 0;
  virtual void OnLeftPlayer(legacy::ZandrelPlayer& player) = 0;
  virtual void OnFinishedGameResult(const legacy::SessionResultOld& result) = 0;
  virtual void OnSessionMessage(legacy::ZandrelPlayer& player, const std::string& message) = 0;
  virtual void OnConnected() = 0;
  virtual void OnGetContent() = 0;
  virtual void OnLowConnection() = 0;
  virtual void OnOpenGlobalChat(const std::vector<ChatMessage>& list) = 0;
  virtual void OnRecievedGlobalMessage(const ChatMessage& message) = 0;
  virtual void OnRecievedInboxMessage(const legacy::InboxMessage& message) = 0;
};

namespace legacy {
// Declared by name only: shared_ptr members work with incomplete types, so code including this
// header needs no definition of either.
struct LinkShared;
class LinkConnection;
}  // namespace legacy

// A failure of the link: a socket error carries its code in the Windows Sockets numbering the
// previous version's platform reported (10051 network unreachable, 10061 refused, 11001 host
// not found).
struct LinkError {
  std::string message;
  // Tells whether socketErrorCode means anything; while it is false, the 0 there is just the
  // initial value.
  bool isSocketError = false;
  int socketErrorCode = 0;
};

// The 52-byte car-sample datagram the client sends.
std::vector<uint8_t> EncodeCarSample(int32_t headerId, int32_t sessionId2, const NetworkPlayerStreamData& sample);

class GameNetworkOld : public engine::Component {
 public:
  using NetworkPrefsClass = legacy::NetworkPrefsClass;
  using OnlineTimer = legacy::OnlineTimer;
  using InboxMessage = legacy::InboxMessage;
  using GameSession = legacy::GameSession;
  using ZandrelPlayer = legacy::ZandrelPlayer;

  // Periods and limits of the link, settable so tests stay short.
  struct Options {
    double keepAlivePeriod = 4.0;      // s between keep-alive records
    // The defaults of the silence limits are ordered 8 < 14 < 26 (lowNetworkAfter,
    // resumeAfterSilence, giveUpAfter). That leaves 26 - 14 = 12 s between the first resume
    // attempt and giving up; raising this value to giveUpAfter or beyond would leave no time for a
    // resume.
    float resumeAfterSilence = 14.0f;  // s without bytes before a resume attempt
    float resumeWaitAfterSilence = 5.0f;
    float resumeWaitAfterError = 3.0f;
    float giveUpAfter = 26.0f;  // s without bytes, or without being connected
    float lowNetworkAfter = 8.0f;
    double pauseLimit = 15.0;      // s paused before the link is dropped (device clock)
    double connectTimeout = 10.0;  // s a connect attempt may take
    classes::LegacyRecordLimits limits;
    // Handshake values of this build.
    std::string buildGUID = "korvask-headless";
    std::string buildName = "Cafebazaar";  // the store kind's name
    std::string systemLanguage = "English";
  };
  // One mutable set for the whole class: a test that shortens a period changes it for everything
  // that runs afterwards, until it is set back.
  static Options& options();

  // GetAdsSetting maps each of these to one cached int. A new entry needs its own case there,
  // because an unmatched value yields -1.
  enum class AdsSetting {
    Max2XPerDay = 0,
    MaxUpgradeVideoPerDay = 1,
    PrizeVideoInterval_min = 2,
    MaxFuelVideoPerDay = 3
  };

  // The component in the loaded scenes, or a new object "GAME_NETWORK" made with it.
  static GameNetworkOld* instance();
  static GameNetworkOld* existing();

  // --- link ---
  static void Connect();
  void ConnectToServer(bool resume);
  static void SetEventHandler(GameNetworkOldEventHandler* handler);
  static GameNetoworkStatus GetStatus();
  static bool IsLowNetwork();
  // Takes the frame by value so that a caller can move it in, as the cache operations do; a
  // moved-from frame must not be filled or sent again.
  void SendFrame(DataFrame frame);
  // The frames queued for the next flush.
  const GroupFrame& pending() const { return pending_; }
  static void ForceSendFrame(GroupFrame group, bool setId = true);
  static void ForceSendFrame(DataFrame frame, bool setId = true);
  // The argument type picks the overload: a DisconnectReason comes here, a LinkError or
  // std::nullopt goes to the next one.
  void Disconnect(DisconnectReason reason);
  void Disconnect(const std::optional<LinkError>& error);
  void Close();
  void DisconnectAndTryConnect(const std::optional<LinkError>& error);
  static void Hold();
  static void ReleaseHold();
  void onLowConnectionEvent();
  static void RunMainThreadAction(std::function<void()> action);
  static void SendStreamData(std::vector<uint8_t> datagram);

  GameNetoworkStatus status = GameNetoworkStatus::Disconnected;
  GameNetoworkStatus realStatus() const;
  bool isLogin = false;
  // Both tokens start as the text "NONE" and not as an empty string, so testing them with empty()
  // does not tell whether one has been received.
  std::string loginToken = "NONE";
  std::string connectionToken = "NONE";
  std::string address;
  int tcpPort = 80, udpPort = 80, fileServerPort = 88;
  int networkFramerate = 1;
  int udpHeaderId = -1;
  float dataTimer = 0, disconnectTimer = 0;
  int connectionId = 0;
  int64_t receivedBytes() const;
  int64_t sendBytes() const;
  // A plain pointer that is null until a handler is set, so it has to be checked before each call
  // through it.
  GameNetworkOldEventHandler* eventHandler = nullptr;

  // --- dispatch ---
  void OnReceivedFrame(DataFrame& frame);

  // --- cache ---
  std::string lastUpdateVersion, nickname, email, avatar, firebaseToken;
  // Balances change here at once when coins or gems are used or earned. The frames for that carry
  // the amount and not the new total, so one change must produce exactly one frame.
  int64_t accountId = 0, coins = 0, gems = 0;
  int level = 0, experience = 0, trophy = 0, league_trophy = 0, league_flag = 0;
  // serverDateTime is a fixed base moment, not a running clock: GetServerDateTime adds
  // timerRuntime to it. Code that stores a new base must also restart timerRuntime, or the seconds
  // already counted are added a second time.
  Velmo::Core::DateTime serverDateTime, registerDateTime;
  int fuelCount = 0;
  int max2XPerDay = 0, maxUpgradeVideoPerDay = 0, prizeVideoInterval_min = 0, maxFuelVideoPerDay = 0;
  int remoteParam_0_To_100 = 0;
  // Seconds of unscaled time added up on each call of TimerPass, including the calls that leave
  // the timers alone.
  double timerRuntime = 0;
  // The type is part of the key, so "int,level" and "str,level" are separate entries: after
  // SetInteger("level", 5), GetString("level") still returns its default.
  legacy::OrderedMap<NetworkPrefsClass> prefesList;             // key: type "," key
  // Shared pointers let callers copy a timer out under timersLock and use it after the lock is
  // released; a timer removed from the list lives on while someone holds it.
  legacy::OrderedMap<std::shared_ptr<OnlineTimer>> timersList;  // key: the timer's key
  // Tag "car" and name "12" give the key "car.12". The object also keeps its tag apart, which is
  // what GetPublicObjectsByTag compares.
  legacy::OrderedMap<PublicObject> publicObjects;               // key: tag "." name
  // GetInboxMessages sorts a copy, so the order in this list does not depend on what has been
  // displayed.
  std::vector<InboxMessage> inbox;
  std::vector<legacy::GambleItem> gambles;
  std::vector<legacy::StoreItem> storeItems;
  std::vector<legacy::PromotionItem> promotionItems;
  std::vector<legacy::Purchase> purchases;
  // This map and remoteKeyValue share one mutex, remoteKeyValueLock; code that fills either has to
  // hold it, since the readers do.
  std::map<std::string, LineValue> remoteLineValues;
  std::map<std::string, std::string> remoteKeyValue;
  // Decides what GetClub returns: while it is false the result is null even if `club` still holds
  // an object. Callers test the pointer, which also covers a true flag with no object.
  bool hasClub = false;
  std::unique_ptr<legacy::Club> club;
  // Stored exactly as given to SetClubEventHandler, null included. A handler destroyed earlier
  // than this component has to be cleared first by passing nullptr.
  legacy::ClubOldEventHandler* club_eventHandler = nullptr;
  legacy::GoogleAccount googleAccount;
  // Made together with the component, so GetSession has an object to return before any match.
  // GetSession lends a raw pointer, which dangles once this unique_ptr is given another session.
  std::unique_ptr<GameSession> gameSession = std::make_unique<GameSession>();
  float maxSessionNetworkTime = 0, sessionNetworkTimeFix = 0;
  bool isOpenGlobalMessage = false;
  // Locks of the cached lists, as the previous version kept them.
  std::mutex prefesLock, timersLock, publicObjectsLock, inboxLock, gamblesLock, storeLock, promotionLock, purchasesLock,
      remoteKeyValueLock;

  // Static, so a subscription belongs to the class and not to one component; a subscriber with a
  // shorter life has to unsubscribe itself.
  static engine::Event<> onChangeNickname, onChangeEmail, onChangeAvatar, onChangeCoins, onChangeGems, onChangeLevel,
      onChangeExperience, onChangeTrophy;

  // --- operations over the cache ---
  bool HasKey(const std::string& type, const std::string& key);
  std::string _GetValue(const std::string& type, const std::string& key, const std::string& def);
  void _SetValue(const std::string& type, const std::string& key, const std::string& value);
  std::string GetString(const std::string& key, const std::string& def = "");
  void SetString(const std::string& key, const std::string& value);
  bool GetBoolean(const std::string& key, bool def = false);
  void SetBoolean(const std::string& key, bool value);
  int GetInteger(const std::string& key, int def = 0);
  void SetInteger(const std::string& key, int value);
  float GetFloat(const std::string& key, float def = 0);
  void SetFloat(const std::string& key, float value);
  double GetDouble(const std::string& key, double def = 0);
  void SetDouble(const std::string& key, double value);
  engine::Vector3 GetVector3(const std::string& key, const engine::Vector3& def = {});
  void SetVector3(const std::string& key, const engine::Vector3& value);
  // The constructor takes w first, so the default {1, 0, 0, 0} is the identity rotation, while the
  // stored text has w last.
  engine::Quaternion GetQuaternion(const std::string& key, const engine::Quaternion& def = {1, 0, 0, 0});
  void SetQuaternion(const std::string& key, const engine::Quaternion& value);
  engine::Vector4 GetColor(const std::string& key, const engine::Vector4& def = {0, 0, 0, 0});
  void SetColor(const std::string& key, const engine::Vector4& value);
  void SetObject(const std::string& key, const nlohmann::json& object);
  std::optional<nlohmann::json> GetObject(const std::string& key);

  std::shared_ptr<OnlineTimer> AddTimer(const std::string& key, int64_t seconds);
  std::shared_ptr<OnlineTimer> GetTimer(const std::string& key, bool getOrCreate = false);
  bool HasTimer(const std::string& key);
  std::vector<std::shared_ptr<OnlineTimer>> GetAllTimers();
  void ResetTimer(const std::string& key, int64_t seconds);
  void RemoveTimer(const std::string& key);

  // Changes the local copy without a frame; SetPublicObject is this call followed by
  // SyncPublicObjectToServer.
  void SetPublicObject_onlyInCache(const std::string& tag, const std::string& name, const nlohmann::json& data);
  void SetPublicObject(const std::string& tag, const std::string& name, const nlohmann::json& data);
  void SyncPublicObjectToServer(const PublicObject& object);
  std::optional<nlohmann::json> GetPublicObject(const std::string& tag, const std::string& name);
  std::vector<nlohmann::json> GetPublicObjectsByTag(const std::string& tag);
  void RemovePublicObject(const std::string& tag, const std::string& name);

  // A reference to the cached field, so it shows a later SetNickname; copy it first to compare the
  // old name with the new one.
  const std::string& GetNickname() const { return nickname; }
  const std::string& GetAvatar() const { return avatar; }
  int64_t GetCoins() const { return coins; }
  int64_t GetGems() const { return gems; }
  int GetLevel() const { return level; }
  int GetExperience() const { return experience; }
  int GetTrophy() const { return trophy; }
  int GetLeagueTrophy() const { return league_trophy; }
  int GetLeagueFlag() const { return league_flag; }
  int64_t GetAccountId() const { return accountId; }
  int GetFuelCount() const { return fuelCount; }
  int GetNetworkFramerate() const { return networkFramerate; }
  Velmo::Core::DateTime GetRegisterDateTime() const { return registerDateTime; }
  const legacy::GoogleAccount& GetGoogleAccount() const { return googleAccount; }
  GameSession* GetSession() { return gameSession.get(); }
  int RemoteParam_0_To_100() const { return remoteParam_0_To_100; }
  Velmo::Core::DateTime GetServerDateTime() const;
  int GetAdsSetting(AdsSetting setting) const;
  // An exact balance is enough: with 100 coins, HasCoins(100) is true and HasCoins(101) is false.
  bool HasCoins(int64_t count) const { return coins >= count; }
  bool HasGems(int64_t count) const { return gems >= count; }
  bool UseCoins(int64_t count);
  bool UseGems(int64_t count);
  void EarnCoins(int64_t count);
  void EarnGems(int64_t count);
  void EarnLeagueFlag(int count);
  void LevelUp();
  void SetExperience(int value);
  void SetNickname(const std::string& value);
  void SetEmail(const std::string& value);
  void SetAvatar(const std::string& value);
  void SetFirebaseToken(const std::string& token);
  void CreateNewAccount();

  std::vector<InboxMessage> GetInboxMessages();
  int GetUnreadInboxCount();
  void SendGlobalMessage(const std::string& text);
  void OpenGlobalChat();
  void CloseGlobalChat();
  void Match(int coins, int carScore, const nlohmann::json& car, int type);
  void SetGoogleId(const std::string& id);
  void ReportAccount(int64_t accountId, const std::string& reason);
  void SetLeaderboardScore(const std::string& tag, int score);
  std::vector<legacy::GambleItem> GetGambleItems();
  // Lends the list itself. Element addresses, including the one GetStoreItemBySku returns, hold
  // only until storeItems is next changed.
  const std::vector<legacy::StoreItem>& GetStoreItems() const { return storeItems; }
  const std::vector<legacy::PromotionItem>& GetPromotionItems() const { return promotionItems; }
  const legacy::StoreItem* GetStoreItemBySku(const std::string& sku) const;
  std::vector<legacy::Purchase> GetPurchases();

  void SetClubEventHandler(legacy::ClubOldEventHandler* handler) { club_eventHandler = handler; }
  bool HasClub() const { return hasClub; }
  legacy::Club* GetClub() const { return hasClub ? club.get() : nullptr; }
  void CreateClub(const std::string& name, const std::string& desc, const std::string& avatar, int minTrophy, int type,
                  std::function<void()> success, std::function<void(ClubErrors)> error);
  void SearchClub(const std::string& name, std::function<void(std::vector<legacy::ClubData>)> result,
                  std::function<void(ClubErrors)> error);
  void GetClubDetail(int64_t clubId, std::function<void(legacy::ClubDetail)> result,
                     std::function<void(ClubErrors)> error);
  void GetClubLeaderboard(std::function<void(std::vector<legacy::ClubLeaderboardRowData>)> result,
                          std::function<void(ClubErrors)> error);
  void JoinToClub(int64_t clubId, std::function<void()> success, std::function<void(ClubErrors)> error);

  // Pictures on the image server (port `fileServerPort` of the older link's host); both report
  // "Login error" while the link has no login.
  static void ImageUploader(std::shared_ptr<engine::Texture2D> image, ImageTransfer::TextCallback onUpload,
                            ImageTransfer::TextCallback error, bool isSquare);
  static void ImageDownloader(const std::string& imageId, ImageTransfer::TextureCallback onDownload,
                              ImageTransfer::TextCallback error);
  static PictureCache& imageCache();

  // A missing name or key is an error for the caller (std::out_of_range).
  float RemoteEvalulateLineValue(const std::string& name, float time);
  std::string RemoteKeyValueString(const std::string& key);
  float RemoteKeyValueFloat(const std::string& key);
  float RemoteKeyValueInt(const std::string& key);
  bool RemoteKeyValueBool(const std::string& key);

  // --- engine ---
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  GameNetworkOld();
  ~GameNetworkOld() override;

 private:
  // Lets the connection reach private members such as OnConnectAttemptDone without making them
  // callable by screens.
  friend class legacy::LinkConnection;
  // Taking the shared_ptr by value keeps the connection alive for the whole call, even if
  // connection_ is reassigned meanwhile.
  void OnConnectAttemptDone(uint64_t signature, bool resume, std::shared_ptr<legacy::LinkConnection> connection,
                            std::optional<LinkError> error);
  void OnConnectedToServer_c(bool resume);
  void OnLogedin(const DataFrame& frame);
  void OnResume();
  // The frame kinds OnReceivedFrame hands on; each is false for a type it does not handle.
  bool OnLinkFrame(const std::string& type, DataFrame& frame);
  bool OnSessionFrame(const std::string& type, const DataFrame& frame);
  void OnMatchedFrame(const DataFrame& frame);
  void OnFinishedGameResultFrame(const DataFrame& frame);
  bool OnSocialFrame(const std::string& type, const DataFrame& frame);
  bool OnAccountFrame(const std::string& type, const DataFrame& frame);
  void ReadContent(const DataFrame& frame);
  // The steps of ReadContent, in its order.
  void ReadProfile(const DataFrame& frame);
  void ReadPrefsAndTimers(const DataFrame& frame);
  void ReadPublicObjects(const DataFrame& frame);
  void ReadShop(const DataFrame& frame);
  void ReadInbox(const DataFrame& frame);
  void ReadRemoteParams(const DataFrame& frame);
  void ReadClubAndAccount(const DataFrame& frame);
  void RunHandedOverActions();
  void TimerPass();
  void SilenceAndResume();
  void ReadStream();
  void ReadDatagrams();
  void SendCarSample();
  void FlushPending();
  void SetWaitMark(float seconds);

  std::shared_ptr<legacy::LinkShared> shared_;
  std::shared_ptr<legacy::LinkConnection> connection_;
  GroupFrame pending_;
  classes::RecordSplitter splitter_;
  std::optional<LinkError> lastExeptionDisconnectTryConnection_;
  // The initial -1 lies before any time counted from the start, so no wait is in force at first.
  double waitMarkUntil_ = -1;  // unscaled time the resume wait mark expires
  float timerUdpStream_ = 0;
  // Unscaled seconds gathered since the last full timer pass; that pass adds the sum to the timers
  // and then sets it back to 0.
  double timerDelta_ = 0;
  // Calls skipped since the last full timer pass. It runs from 0 to 20, which makes every 21st
  // call a full one.
  int timerOptimizer_ = 0;
};

}  // namespace Zandrel
