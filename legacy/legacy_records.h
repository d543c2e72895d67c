#pragma once
// Records the older server link keeps and returns; a few send frames back over the link.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "network/data_frame.h"
#include "network/network_player_stream_data.h"
#include "network/zandrel_types.h"

namespace Zandrel::legacy {

using classes::DataFrame;

// Readers of a received JSON object that throw std::invalid_argument for a missing key or a
// value of the wrong kind (the dispatch lets that end the handling of one frame).
int32_t ReadInt(const nlohmann::json& j, const char* key);
int64_t ReadLong(const nlohmann::json& j, const char* key);
bool ReadBool(const nlohmann::json& j, const char* key);
float ReadFloat(const nlohmann::json& j, const char* key);
std::string ReadText(const nlohmann::json& j, const char* key);  // the token's text; "" for a missing key
Velmo::Core::DateTime ReadDate(const nlohmann::json& j, const char* key);
// A duration in the text form [-][d.]hh:mm:ss[.fraction], in seconds.
double ParseTimeSpan(const std::string& text);

struct NetworkPrefsClass {
  std::string type, key, value;
  void SyncToServer() const;
  // Stores a changed value, and sends it when asked.
  void Update(const std::string& newValue, bool syncToServer);
};

class OnlineTimer {
 public:
  OnlineTimer(std::string key, int64_t time, double elapsedTime)
      : key(std::move(key)), time(time), elapsedTime(elapsedTime) {}
  std::string key;
  int64_t time = 0;        // length, s
  double elapsedTime = 0;  // s run
  bool finished = false;
  engine::Event<OnlineTimer&> onFinished;

  // Seconds left (time - elapsed), negative once over.
  double RemainSeconds() const { return static_cast<double>(time) - elapsedTime; }
  void Reset();
  void Reset(int64_t newTimeSeconds);
  void Remove();
  void Finish();
  void SetOnFinished(std::function<void(OnlineTimer&)> handler, bool add);
  std::string ToString() const { return std::to_string(time); }
};

struct Gift {
  int32_t gem = 0;
  int32_t coin = 0;
  std::string car;
};

struct LeagueGiftClass {
  int32_t fromRank = 0, toRank = 0;
  Gift gift;
  static LeagueGiftClass Parse(const nlohmann::json& j);
};

struct InboxMessage {
  enum class Type { Public = 0, Private = 1 };
  Type type = Type::Public;
  int32_t id = 0;
  std::string title, description, link, imgLink;
  std::optional<Gift> gift;
  double timeSpanSeconds = 0;
  bool isDone = false, isRead = false;
  static InboxMessage Parse(const nlohmann::json& j, Type type);
  double timeSpanDays() const { return timeSpanSeconds / 86400.0; }
  void Read();
  void Done();
};

struct GambleItem {
  int32_t id = 0, coins = 0, level = 0;
};

struct StoreItem {
  enum class Type { Coin = 0, Gem = 1 };
  Type type = Type::Coin;
  int32_t costRials = 0, costRialsDiscount = 0;
  std::string desc, sku, skuDiscount;
  int32_t count = 0, discountPersent = 0, freeCount = 0;
  bool firstByDiscount = false, showOnStartup = false, recommended = false;
  Velmo::Core::DateTime discountEndDateTime = Velmo::Core::DateTime::MinValue();
  static StoreItem Pars(const nlohmann::json& j);
  nlohmann::json ToJObject() const;
};

struct PromotionItem {
  std::string sku;
  int32_t costRials = 0;
  static PromotionItem Pars(const nlohmann::json& j);
};

struct Purchase {
  std::string sku;
  int32_t priceRials = 0;
  static Purchase Parse(const nlohmann::json& j);
  nlohmann::json ToJObject() const { return {{"sku", sku}, {"priceRials", priceRials}}; }
};

struct ZandrelPlayer {
  int32_t playerId = 0;
  std::string nickname;
  PlayerType type = PlayerType::Human;
  int32_t level = 0;
  std::string avatar;
  nlohmann::json car = nlohmann::json::object();
  int32_t carPower = 0;
  bool isFinished = false;
  float finishTime = -1.0f;
  int32_t finishOrder = -1;
  bool isLeft = false;
  std::shared_ptr<NetworkPlayerStreamData> inputStream = std::make_shared<NetworkPlayerStreamData>();
  static ZandrelPlayer Parse(const nlohmann::json& j);
};

class GameSession {
 public:
  MatchType type = MatchType::Leauge;
  std::string id;
  int32_t id2 = 0;
  int32_t seed = 0;
  std::string sceneName;
  int32_t ownerPlayerId = 0;
  bool isInSession = false, isClosed = false;
  std::shared_ptr<NetworkPlayerStreamData> outputStream = std::make_shared<NetworkPlayerStreamData>();
  std::vector<ZandrelPlayer> players;

  float networkTime() const;
  bool isAllFinished() const;
  std::vector<ZandrelPlayer*> otherPlayers();
  ZandrelPlayer* me();
  ZandrelPlayer* GetPlayerById(int32_t id);
  void Finish(float time);
  void FinishBot(const ZandrelPlayer& player, float time);
  void Leave();
  void Close();
  void Rematch();
  void SendMessage(const std::string& text);

 private:
  int32_t meIndex_ = -1;
};

struct GoogleAccount {
  enum class Status { Added = 0, Restore = 1, Faild = 2, Success = 3 };
  bool connected = false;
  std::string gmail, googleId;
};

struct SessionResultOld {
  GameSession* session = nullptr;
  int32_t deltaTrophy = 0, newTrophy = 0;
};

// The profile of another player, as the older server gives it.
struct ProfileData {
  bool exist = false;
  int64_t userId = 0;
  std::string nikename;
  int64_t rank = 0;
  int32_t level = 0, experience = 0;
  std::string avatar;
  int32_t trophy = 0;
  std::vector<PublicObject> publicObjects;
  int32_t wons = 0, lose = 0;
  static ProfileData Parse(const nlohmann::json& j);
  std::vector<nlohmann::json> GetObjectsByTag(const std::string& tag) const;
  std::optional<nlohmann::json> GetObjectByName(const std::string& name) const;
};

// A request over the older link, answered by a "REQUEST_RESPONSE" frame with the same id.
class RequestFrame {
 public:
  Velmo::Core::Guid id;
  std::function<void(DataFrame&)> responseAction;

  static void make(DataFrame frame, std::function<void(DataFrame&)> reply);
  static void OnReceivedResponse(DataFrame& frame);
  static std::vector<RequestFrame>& requests();
};

struct ProfileRequest {
  static void Make(int64_t accountId, std::function<void(const ProfileData&)> reply);
};

}  // namespace Zandrel::legacy
