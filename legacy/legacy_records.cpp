/*
 * Turns the older server's JSON into typed records and sends the player's actions back to it as
 * frames. Parsing goes through readers that throw std::invalid_argument when a number, flag or
 * date is missing or a number or flag is malformed, so a failed parse returns no record at all.
 * Outgoing frames need an existing GameNetworkOld and are dropped without one, even where a local
 * flag has already changed. Requests wait in one shared list under a fresh id until the frame
 * carrying the same id brings the reply.
 */
#include "legacy/legacy_records.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/force_fix_util.h"
#include "legacy/game_network_old.h"
#include "engine/json_reader.h"

namespace Zandrel::legacy {
namespace {

const nlohmann::json& Member(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) throw std::invalid_argument("record is not a JSON object");
  auto it = j.find(key);
  if (it == j.end()) throw std::invalid_argument(std::string("record has no '") + key + "'");
  return *it;
}

// A string comes back without the JSON quotes that dump would add; another token gives its JSON
// form, so the number 5 becomes the text 5.
std::string Text(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

template <class T>
T Integer(const nlohmann::json& v, const char* key) {
  // The value is range-checked as int64_t before the narrowing cast, so 3000000000 throws for
  // int32_t instead of wrapping. A token such as 3.0 is a float and falls through to the last
  // throw.
  if (v.is_number_integer()) {
    const auto x = v.get<int64_t>();
    if (x < std::numeric_limits<T>::min() || x > std::numeric_limits<T>::max())
      throw std::invalid_argument(std::string("'") + key + "' out of range");
    return static_cast<T>(x);
  }
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    T x{};
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    // The whole string must be consumed: "42" gives 42, while "42x", " 42" and "" end in the throw
    // below. A number too large for T is reported through ec.
    if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) return x;
  }
  throw std::invalid_argument(std::string("'") + key + "' is not an integer");
}

void Send(DataFrame frame) {
  if (GameNetworkOld* n = GameNetworkOld::existing()) n->SendFrame(std::move(frame));
}

}  // namespace

int32_t ReadInt(const nlohmann::json& j, const char* key) { return Integer<int32_t>(Member(j, key), key); }
int64_t ReadLong(const nlohmann::json& j, const char* key) { return Integer<int64_t>(Member(j, key), key); }

bool ReadBool(const nlohmann::json& j, const char* key) {
  const auto& v = Member(j, key);
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    // Case is ignored, so the "True" and "False" that StoreItem::ToJObject writes can be read
    // back.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s == "true") return true;
    if (s == "false") return false;
  }
  throw std::invalid_argument(std::string("'") + key + "' is not a boolean");
}

float ReadFloat(const nlohmann::json& j, const char* key) {
  const auto& v = Member(j, key);
  if (v.is_number()) return v.get<float>();
  if (v.is_string()) return Velmo::Core::ForceFixUtil::FloatParse(v.get<std::string>());
  throw std::invalid_argument(std::string("'") + key + "' is not a number");
}

// Unlike the numeric readers, this accepts a missing key or a null and returns "", so callers
// cannot tell absent text from empty text. The record itself must still be an object.
std::string ReadText(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) throw std::invalid_argument("record is not a JSON object");
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  return Text(*it);
}

Velmo::Core::DateTime ReadDate(const nlohmann::json& j, const char* key) {
  return Velmo::Core::ForceFixUtil::DateTimeParse(Text(Member(j, key)));
}

// The sign is taken off first and applied to the whole sum, so "-1.02:30:00" gives -(86400 + 2 *
// 3600 + 30 * 60) = -95400. Text that std::stod cannot read throws.
double ParseTimeSpan(const std::string& text) {
  // [-][d.]hh:mm:ss[.fffffff]
  std::string s = text;
  double sign = 1;
  if (!s.empty() && s[0] == '-') {
    sign = -1;
    s.erase(0, 1);
  }
  double days = 0;
  const size_t colon = s.find(':');
  const size_t dot = s.find('.');
  // A dot ahead of the first colon ends the day count; a dot after it belongs to the seconds, as
  // in "00:00:01.5".
  if (dot != std::string::npos && (colon == std::string::npos || dot < colon)) {
    days = std::stod(s.substr(0, dot));
    s = s.substr(dot + 1);
  }
  if (s.find(':') == std::string::npos) return sign * (days + std::stod(s)) * 86400.0;  // only days
  const size_t c1 = s.find(':'), c2 = s.find(':', c1 + 1);
  const double h = std::stod(s.substr(0, c1));
  // Without a second colon the text is hours and minutes, so "02:30" gives 9000 seconds.
  const double m = std::stod(s.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1));
  const double sec = c2 == std::string::npos ? 0 : std::stod(s.substr(c2 + 1));
  return sign * (days * 86400.0 + h * 3600.0 + m * 60.0 + sec);
}

// --- preferences and timers -------------------------------------------------------------------

void NetworkPrefsClass::SyncToServer() const {
  DataFrame f("UPDATE_PREFRENCES");
  f.SetValue("type", type);
  f.SetValue("key", key);
  f.SetValue("value", value);
  Send(std::move(f));
}

void NetworkPrefsClass::Update(const std::string& newValue, bool syncToServer) {
  // An unchanged value returns here, so nothing is sent even when syncToServer is true.
  if (newValue == value) return;
  value = newValue;
  if (syncToServer) SyncToServer();
}

void OnlineTimer::Reset() { Reset(time); }

void OnlineTimer::Reset(int64_t newTimeSeconds) {
  elapsedTime = 0;
  finished = false;
  GameNetworkOld* n = GameNetworkOld::existing();
  if (!n) return;
  // The kept timer is looked up by key and changed under the list's lock. A key that is not in the
  // list sends no frame, though this object's own elapsed time and flag are already reset.
  std::lock_guard lock(n->timersLock);
  auto* kept = n->timersList.Find(key);
  if (!kept) return;
  (*kept)->elapsedTime = 0;
  (*kept)->time = newTimeSeconds;
  DataFrame f("RESET_TIMER");
  f.SetValue("key", key);
  f.SetValue("newTime", newTimeSeconds);
  n->SendFrame(std::move(f));
}

void OnlineTimer::Remove() {
  if (GameNetworkOld* n = GameNetworkOld::existing()) n->RemoveTimer(key);
}

void OnlineTimer::Finish() {
  // The flag is set before the handlers run, so a handler that calls Reset leaves the timer
  // unfinished and ready to run again.
  finished = true;
  onFinished.Raise(*this);
}

// With add false the new handler replaces the earlier ones; with add true it joins them.
void OnlineTimer::SetOnFinished(std::function<void(OnlineTimer&)> handler, bool add) {
  if (!add) onFinished.Clear();
  onFinished.Subscribe(std::move(handler));
}

// --- inbox, shop and gifts --------------------------------------------------------------------

LeagueGiftClass LeagueGiftClass::Parse(const nlohmann::json& j) {
  LeagueGiftClass g;
  g.fromRank = ReadInt(j, "fromRank");
  g.toRank = ReadInt(j, "toRank");
  // The nested gift object and its gem and coin amounts are required; only the car text may be
  // absent.
  const auto& gift = Member(j, "gift");
  g.gift.gem = ReadInt(gift, "gem");
  g.gift.coin = ReadInt(gift, "coin");
  g.gift.car = ReadText(gift, "car");
  return g;
}

InboxMessage InboxMessage::Parse(const nlohmann::json& j, Type type) {
  InboxMessage m;
  m.type = type;
  m.id = ReadInt(j, "id");
  m.title = ReadText(j, "title");
  m.description = ReadText(j, "description");
  m.link = ReadText(j, "link");
  m.imgLink = ReadText(j, "imgLink");
  m.timeSpanSeconds = ParseTimeSpan(Text(Member(j, "timeSpan")));
  m.isDone = ReadBool(j, "isDone");
  m.isRead = ReadBool(j, "isRead");
  return m;
}

void InboxMessage::Read() {
  if (isRead) return;
  // Setting the flag before sending makes later calls return early, so one object reports the
  // reading once. Done keeps the same rule with its own flag.
  isRead = true;
  DataFrame f(type == Type::Public ? "READ_PUBLIC_MESSAGE" : "READ_PRIVATE_MESSAGE");
  f.SetValue("id", id);
  Send(std::move(f));
}

void InboxMessage::Done() {
  if (isDone) return;
  isDone = true;
  DataFrame f(type == Type::Public ? "DONE_PUBLIC_MESSAGE" : "DONE_PRIVATE_MESSAGE");
  f.SetValue("id", id);
  Send(std::move(f));
}

StoreItem StoreItem::Pars(const nlohmann::json& j) {
  StoreItem s;
  s.type = static_cast<Type>(ReadInt(j, "type"));
  s.costRials = ReadInt(j, "costRials");
  // The keys tested with contains may be absent and then keep the member's default. If present
  // they must be well formed, since the reader still throws on a bad value.
  if (j.contains("costRialsDiscount")) s.costRialsDiscount = ReadInt(j, "costRialsDiscount");
  s.desc = ReadText(j, "desc");
  s.sku = ReadText(j, "sku");
  s.skuDiscount = ReadText(j, "skuDiscount");
  s.count = ReadInt(j, "count");
  s.discountPersent = ReadInt(j, "discountPersent");
  // The count of free items travels under the key "freeCoin"; ToJObject writes the same key, so
  // the two must change together.
  s.freeCount = ReadInt(j, "freeCoin");
  s.firstByDiscount = ReadBool(j, "firstByDiscount");
  if (j.contains("discountEndDateTime")) s.discountEndDateTime = ReadDate(j, "discountEndDateTime");
  if (j.contains("showOnStartup")) s.showOnStartup = ReadBool(j, "showOnStartup");
  if (j.contains("recommended")) s.recommended = ReadBool(j, "recommended");
  return s;
}

nlohmann::json StoreItem::ToJObject() const {
  nlohmann::json j = nlohmann::json::object();
  j["type"] = static_cast<int>(type);
  j["costRials"] = costRials;
  j["costRialsDiscount"] = costRialsDiscount;
  j["desc"] = desc;
  j["sku"] = sku;
  j["skuDiscount"] = skuDiscount;
  j["count"] = count;
  j["freeCoin"] = freeCount;
  j["discountPersent"] = discountPersent;
  j["firstByDiscount"] = firstByDiscount;
  j["showOnStartup"] = showOnStartup;
  j["discountEndDateTime"] = Velmo::Core::ForceFixUtil::DateTimeToString(discountEndDateTime);
  j["recommended"] = recommended ? "True" : "False";
  return j;
}

PromotionItem PromotionItem::Pars(const nlohmann::json& j) { return {ReadText(j, "sku"), ReadInt(j, "costRials")}; }

Purchase Purchase::Parse(const nlohmann::json& j) { return {ReadText(j, "sku"), ReadInt(j, "priceRials")}; }

// --- race session -----------------------------------------------------------------------------

ZandrelPlayer ZandrelPlayer::Parse(const nlohmann::json& j) {
  ZandrelPlayer p;
  p.playerId = ReadInt(j, "playerId");
  p.nickname = ReadText(j, "nickname");
  p.type = static_cast<PlayerType>(ReadInt(j, "type"));
  p.level = ReadInt(j, "level");
  p.avatar = ReadText(j, "avatar");
  // The car arrives as JSON held inside a string, so it is parsed a second time. Anything but an
  // object rejects the whole player.
  auto car = engine::ReadJson(ReadText(j, "car"));
  if (!car.is_object()) throw std::invalid_argument("participant car is not a JSON object");
  p.car = std::move(car);
  p.carPower = ReadInt(j, "carPower");
  return p;
}

float GameSession::networkTime() const {
  GameNetworkOld* n = GameNetworkOld::existing();
  return n ? n->sessionNetworkTimeFix : 0.0f;
}

// An empty player list counts as finished, because all_of is true for an empty range.
bool GameSession::isAllFinished() const {
  return std::all_of(players.begin(), players.end(), [](const ZandrelPlayer& p) { return p.isFinished; });
}

// The pointers refer to elements of players, so adding or removing players can leave them
// dangling. The same holds for me and GetPlayerById.
std::vector<ZandrelPlayer*> GameSession::otherPlayers() {
  std::vector<ZandrelPlayer*> out;
  for (auto& p : players)
    if (p.playerId != ownerPlayerId) out.push_back(&p);
  return out;
}

ZandrelPlayer* GameSession::me() {
  // The index is searched for once and then reused, so the order of players and ownerPlayerId must
  // stay fixed after the first successful call. A failed search leaves -1 and is tried again next
  // time.
  if (meIndex_ < 0)
    for (size_t i = 0; i < players.size(); ++i)
      if (players[i].playerId == ownerPlayerId) {
        meIndex_ = static_cast<int32_t>(i);
        break;
      }
  return meIndex_ >= 0 && static_cast<size_t>(meIndex_) < players.size() ? &players[static_cast<size_t>(meIndex_)]
                                                                         : nullptr;
}

ZandrelPlayer* GameSession::GetPlayerById(int32_t id) {
  for (auto& p : players)
    if (p.playerId == id) return &p;
  return nullptr;
}

namespace {
DataFrame SessionAction(const char* type) {
  DataFrame f("GAME_SESSION_ACTION");
  f.SetValue("type", type);
  return f;
}
}  // namespace

// Only reports the time; the player's isFinished, finishTime and finishOrder are left untouched
// here.
void GameSession::Finish(float time) {
  DataFrame f = SessionAction("FinishedGame");
  f.SetValue("time", time);
  Send(std::move(f));
}

void GameSession::FinishBot(const ZandrelPlayer& player, float time) {
  DataFrame f = SessionAction("FinishedBotGame");
  f.SetValue("playerId", player.playerId);
  f.SetValue("time", time);
  Send(std::move(f));
}

void GameSession::Leave() {
  ZandrelPlayer* self = me();
  // Without the owner in the list nothing changes and no frame is sent.
  if (!self) return;
  self->isLeft = true;
  isInSession = false;
  Send(SessionAction("LEAVE_SESSION"));
}

void GameSession::Close() {
  // Closing sends the leave frame first; isClosed is set even when Leave found no owner and
  // returned early.
  Leave();
  isClosed = true;
}

void GameSession::Rematch() { Send(SessionAction("REMATCH_REQUEST")); }

void GameSession::SendMessage(const std::string& text) {
  DataFrame f = SessionAction("SendMessage");
  f.SetValue("message", text);
  Send(std::move(f));
}

// --- profile and requests ---------------------------------------------------------------------

ProfileData ProfileData::Parse(const nlohmann::json& j) {
  ProfileData p;
  p.exist = ReadBool(j, "exist");
  // A profile that does not exist needs no other key and keeps the default values.
  if (!p.exist) return p;
  p.userId = ReadLong(j, "userId");
  p.nikename = ReadText(j, "nikename");
  p.rank = ReadLong(j, "rank");
  p.level = ReadInt(j, "level");
  p.experience = ReadInt(j, "experience");
  p.avatar = ReadText(j, "avatar");
  p.trophy = ReadInt(j, "trophy");
  // publicObjects is a JSON array inside a string, and each entry's data is again JSON inside a
  // string, hence the two levels of ReadJson. One bad entry makes the whole profile fail.
  auto list = engine::ReadJson(ReadText(j, "publicObjects"));
  if (!list.is_array()) throw std::invalid_argument("profile public objects are not a JSON array");
  for (const auto& e : list) {
    auto data = engine::ReadJson(ReadText(e, "data"));
    if (!data.is_object()) throw std::invalid_argument("profile public object data is not a JSON object");
    p.publicObjects.emplace_back(ReadText(e, "tag"), ReadText(e, "name"), std::move(data));
  }
  p.wons = ReadInt(j, "wons");
  p.lose = ReadInt(j, "lose");
  return p;
}

std::vector<nlohmann::json> ProfileData::GetObjectsByTag(const std::string& tag) const {
  std::vector<nlohmann::json> out;
  for (const auto& o : publicObjects)
    if (o.tag == tag) out.push_back(o.data);
  return out;
}

// The first object with the name wins, and the caller gets a copy; GetObjectsByTag collects every
// match instead.
std::optional<nlohmann::json> ProfileData::GetObjectByName(const std::string& name) const {
  for (const auto& o : publicObjects)
    if (o.name == name) return o.data;
  return std::nullopt;
}

std::vector<RequestFrame>& RequestFrame::requests() {
  static std::vector<RequestFrame> list;
  return list;
}

void RequestFrame::make(DataFrame frame, std::function<void(DataFrame&)> reply) {
  frame.set_type("REQUEST");
  RequestFrame request;
  request.id = Velmo::Core::Guid::NewGuid();
  request.responseAction = std::move(reply);
  frame.set_id(request.id);
  // The request is listed before its frame is sent, so a reply finds its entry however soon it
  // comes.
  requests().push_back(std::move(request));
  Send(std::move(frame));
}

void RequestFrame::OnReceivedResponse(DataFrame& frame) {
  auto& list = requests();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->id != frame.id()) continue;
    // The action is moved out and its entry erased before the call, because the action may make a
    // new request, and that push_back could invalidate the iterator. A second reply with the same
    // id then finds nothing and is ignored.
    auto action = std::move(it->responseAction);
    list.erase(it);
    if (action) action(frame);
    return;
  }
}

void ProfileRequest::Make(int64_t accountId, std::function<void(const ProfileData&)> reply) {
  DataFrame frame;
  frame.SetValue("requestName", "profile");
  frame.SetValue("accountId", accountId);
  RequestFrame::make(std::move(frame), [reply = std::move(reply)](DataFrame& response) {
    if (!reply) return;
    // A missing "data" value is read as empty text. A reply that is not an object throws out of
    // OnReceivedResponse, whose list entry is already gone by then.
    auto data = engine::ReadJson(response.GetString("data").value_or(""));
    if (!data.is_object()) throw std::invalid_argument("profile reply is not a JSON object");
    reply(ProfileData::Parse(data));
  });
}

}  // namespace Zandrel::legacy
