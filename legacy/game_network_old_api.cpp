// The previous version's operations over the older link's cache.
#include <algorithm>

#include "core/force_fix_util.h"
#include "engine/log.h"
#include "engine/time.h"
#include "legacy/game_network_old.h"
#include "legacy/legacy_token.h"
#include "network/request_records.h"
#include "network/zandrel_resource.h"
#include "engine/json_reader.h"

namespace Zandrel {
namespace {

using Velmo::Core::ForceFixUtil;

// Holds the subscriber check in one place, so the setters can call it without asking whether
// anyone listens.
void RaiseIfHeard(engine::Event<>& e) {
  if (e.HasSubscribers()) e.Raise();
}

// Returns one part more than there are commas, so the result is never empty: "1,2,3" gives three
// parts, and an empty text gives one part parsed from "". Callers check for too few parts before
// they index.
std::vector<float> SplitFloats(const std::string& text) {
  std::vector<float> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    out.push_back(
        ForceFixUtil::FloatParse(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    // The loop's only exit: with no comma left, the part just added was the last one.
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

// Inverse of SplitFloats. It relies on FloatToString never writing a comma inside a number,
// because a decimal comma would be split as a separator.
std::string JoinFloats(std::initializer_list<float> values) {
  std::string out;
  for (float v : values) {
    // The separator goes in front of every value but the first, so the text has no leading or
    // trailing comma that would split into an extra part.
    if (!out.empty()) out += ',';
    out += ForceFixUtil::FloatToString(v);
  }
  return out;
}

}  // namespace

// --- timer pass -------------------------------------------------------------------------------

void GameNetworkOld::TimerPass() {
  // Unscaled time keeps the timers and the server clock running at real speed when game time is
  // slowed or stopped.
  const double dt = engine::Time::unscaledDeltaTime();
  // Both sums grow before the early return below, so the time of skipped calls is kept and reaches
  // the timers in the next full pass.
  timerDelta_ += dt;
  timerRuntime += dt;
  // Twenty calls raise the counter from 0 to 20 and return; the 21st goes on. At 60 calls a second
  // that is a full pass about every 0.35 s, so a timer may finish that much late.
  if (timerOptimizer_ < 20) {
    ++timerOptimizer_;
    return;
  }
  timerOptimizer_ = 0;
  std::vector<std::shared_ptr<OnlineTimer>> timers;
  {
    // The pointers are copied so that the lock is free again before Finish runs. If Finish led to
    // AddTimer or RemoveTimer with the lock held, the thread would block on its own mutex.
    std::lock_guard lock(timersLock);
    for (auto& [key, t] : timersList) timers.push_back(t);
  }
  for (auto& t : timers) {
    // Comes before the finished check, so elapsedTime keeps growing on a timer that has already
    // finished.
    t->elapsedTime += timerDelta_;
    if (t->finished) continue;
    // Less than a whole second left counts as done: 0.9 s finishes the timer, while exactly 1.0 s
    // waits for another pass.
    if (t->RemainSeconds() < 1.0) {
      t->Finish();
      break;  // the timers after it get no share of this pass
    }
  }
  timerDelta_ = 0;
}

// --- preferences ------------------------------------------------------------------------------

bool GameNetworkOld::HasKey(const std::string& type, const std::string& key) {
  std::lock_guard lock(prefesLock);
  return prefesList.Contains(type + "," + key);
}

// Returns a copy made under the lock, so the text stays valid if another thread changes the entry.
// `def` stands in only for a missing key; a stored empty text is returned as it is.
std::string GameNetworkOld::_GetValue(const std::string& type, const std::string& key, const std::string& def) {
  std::lock_guard lock(prefesLock);
  const auto* pref = prefesList.Find(type + "," + key);
  return pref ? pref->value : def;
}

void GameNetworkOld::_SetValue(const std::string& type, const std::string& key, const std::string& value) {
  std::lock_guard lock(prefesLock);
  // The lookup and the change share one lock, so two threads writing the same new key cannot both
  // add it. It stays held through Update and SyncToServer, so neither may lead back to a
  // preference call on this object.
  if (auto* pref = prefesList.Find(type + "," + key)) {
    pref->Update(value, true);
    return;
  }
  NetworkPrefsClass pref{type, key, value};
  prefesList.Add(type + "," + key, pref);
  pref.SyncToServer();
}

std::string GameNetworkOld::GetString(const std::string& key, const std::string& def) {
  return _GetValue("str", key, def);
}
void GameNetworkOld::SetString(const std::string& key, const std::string& value) { _SetValue("str", key, value); }

// The default takes the same path as a stored text. Case is ignored, so "True" and "TRUE" both
// pass, but anything else, such as "1", throws instead of falling back to `def`.
bool GameNetworkOld::GetBoolean(const std::string& key, bool def) {
  std::string text = _GetValue("bool", key, def ? "True" : "False");
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  if (text == "true") return true;
  if (text == "false") return false;
  throw std::invalid_argument("preference " + key + " is not a boolean");
}
void GameNetworkOld::SetBoolean(const std::string& key, bool value) {
  _SetValue("bool", key, value ? "True" : "False");
}

// std::stoi throws if the stored text has no leading number or does not fit an int, so `def`
// covers a missing key and not a damaged value.
int GameNetworkOld::GetInteger(const std::string& key, int def) {
  return std::stoi(_GetValue("int", key, std::to_string(def)));
}
void GameNetworkOld::SetInteger(const std::string& key, int value) { _SetValue("int", key, std::to_string(value)); }

// The default is written to text and parsed back like a stored value, so it returns only as exact
// as FloatToString writes it.
float GameNetworkOld::GetFloat(const std::string& key, float def) {
  return ForceFixUtil::FloatParse(_GetValue("float", key, ForceFixUtil::FloatToString(def)));
}
void GameNetworkOld::SetFloat(const std::string& key, float value) {
  _SetValue("float", key, ForceFixUtil::FloatToString(value));
}

double GameNetworkOld::GetDouble(const std::string& key, double def) {
  return ForceFixUtil::DoubleParse(_GetValue("double", key, ForceFixUtil::DoubleToString(def)));
}
void GameNetworkOld::SetDouble(const std::string& key, double value) {
  _SetValue("double", key, ForceFixUtil::DoubleToString(value));
}

engine::Vector3 GameNetworkOld::GetVector3(const std::string& key, const engine::Vector3& def) {
  // Checked first so that `def` comes back untouched instead of passing through text.
  if (!HasKey("vec3", key)) return def;
  const auto f = SplitFloats(_GetValue("vec3", key, ""));
  // Too few parts throw, because indexing past the end would be undefined; parts beyond the third
  // are ignored.
  if (f.size() < 3) throw std::invalid_argument("preference " + key + " is not a vector");
  return {f[0], f[1], f[2]};
}
void GameNetworkOld::SetVector3(const std::string& key, const engine::Vector3& v) {
  _SetValue("vec3", key, JoinFloats({v.x, v.y, v.z}));
}

engine::Quaternion GameNetworkOld::GetQuaternion(const std::string& key, const engine::Quaternion& def) {
  if (!HasKey("quat", key)) return def;
  const auto f = SplitFloats(_GetValue("quat", key, ""));
  if (f.size() < 4) throw std::invalid_argument("preference " + key + " is not a rotation");
  // The text holds x, y, z, w but the constructor wants w first: "0,0,0,1" becomes Quaternion(1,
  // 0, 0, 0), the identity.
  return engine::Quaternion(f[3], f[0], f[1], f[2]);
}
void GameNetworkOld::SetQuaternion(const std::string& key, const engine::Quaternion& q) {
  // Changing this order would misread every rotation already stored, as GetQuaternion takes w from
  // the fourth part.
  _SetValue("quat", key, JoinFloats({q.x, q.y, q.z, q.w}));
}

engine::Vector4 GameNetworkOld::GetColor(const std::string& key, const engine::Vector4& def) {
  if (!HasKey("color", key)) return def;
  const auto f = SplitFloats(_GetValue("color", key, ""));
  if (f.size() < 4) throw std::invalid_argument("preference " + key + " is not a colour");
  return {f[0], f[1], f[2], f[3]};
}
void GameNetworkOld::SetColor(const std::string& key, const engine::Vector4& c) {
  _SetValue("color", key, JoinFloats({c.x, c.y, c.z, c.w}));
}

void GameNetworkOld::SetObject(const std::string& key, const nlohmann::json& object) {
  // dump() throws on a string that is not valid UTF-8; that happens before _SetValue runs, so the
  // cache keeps its old value.
  _SetValue("obj", key, object.dump());
}

std::optional<nlohmann::json> GameNetworkOld::GetObject(const std::string& key) {
  if (!HasKey("obj", key)) return std::nullopt;
  auto j = engine::ReadJson(_GetValue("obj", key, ""));
  // Text that does not parse is reported just like a missing key, so callers have a single empty
  // case to handle.
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// --- timers -----------------------------------------------------------------------------------

std::shared_ptr<GameNetworkOld::OnlineTimer> GameNetworkOld::AddTimer(const std::string& key, int64_t seconds) {
  std::lock_guard lock(timersLock);
  // A known key keeps its timer, and neither the new length nor a frame is used: AddTimer("x", 60)
  // followed by AddTimer("x", 300) returns the 60 s timer. ResetTimer is the call for a new
  // length.
  if (auto* t = timersList.Find(key)) return *t;
  auto timer = std::make_shared<OnlineTimer>(key, seconds, 0.0);
  timersList.Add(key, timer);
  DataFrame f("ADD_TIMER");
  f.SetValue("key", key);
  f.SetValue("time", seconds);
  // Runs with timersLock still held, so nothing SendFrame does may ask for that lock.
  SendFrame(std::move(f));
  return timer;
}

std::shared_ptr<GameNetworkOld::OnlineTimer> GameNetworkOld::GetTimer(const std::string& key, bool) {
  std::lock_guard lock(timersLock);
  auto* t = timersList.Find(key);
  // Copying the shared_ptr under the lock keeps the timer usable for the caller even if
  // RemoveTimer drops it right after.
  return t ? *t : nullptr;
}

bool GameNetworkOld::HasTimer(const std::string& key) {
  std::lock_guard lock(timersLock);
  return timersList.Contains(key);
}

std::vector<std::shared_ptr<GameNetworkOld::OnlineTimer>> GameNetworkOld::GetAllTimers() {
  std::lock_guard lock(timersLock);
  std::vector<std::shared_ptr<OnlineTimer>> out;
  for (auto& [k, t] : timersList) out.push_back(t);
  return out;
}

void GameNetworkOld::ResetTimer(const std::string& key, int64_t seconds) {
  // GetTimer has released the lock by the time Reset runs. An unknown key does nothing; no timer
  // is made for it.
  if (auto t = GetTimer(key)) t->Reset(seconds);
}

void GameNetworkOld::RemoveTimer(const std::string& key) {
  {
    std::lock_guard lock(timersLock);
    // Nothing removed means no frame. The inner block ends the lock before the frame is built and
    // sent.
    if (!timersList.Remove(key)) return;
  }
  DataFrame f("REMOVE_TIMER");
  f.SetValue("key", key);
  SendFrame(std::move(f));
}

// --- public objects ---------------------------------------------------------------------------

void GameNetworkOld::SetPublicObject_onlyInCache(const std::string& tag, const std::string& name,
                                                 const nlohmann::json& data) {
  std::lock_guard lock(publicObjectsLock);
  publicObjects.Set(tag + "." + name, PublicObject(tag, name, data));
}

void GameNetworkOld::SetPublicObject(const std::string& tag, const std::string& name, const nlohmann::json& data) {
  SetPublicObject_onlyInCache(tag, name, data);
  // Sends an object built from the arguments rather than the cached one, so publicObjectsLock need
  // not be held while sending.
  SyncPublicObjectToServer(PublicObject(tag, name, data));
}

void GameNetworkOld::SyncPublicObjectToServer(const PublicObject& object) {
  DataFrame f("UPDATE_PUBLIC_OBJECT");
  f.SetValue("tag", object.tag);
  f.SetValue("name", object.name);
  // The data travels as JSON text within one frame value, not as a nested object.
  f.SetValue("data", object.data.dump());
  SendFrame(std::move(f));
}

std::optional<nlohmann::json> GameNetworkOld::GetPublicObject(const std::string& tag, const std::string& name) {
  std::lock_guard lock(publicObjectsLock);
  const auto* o = publicObjects.Find(tag + "." + name);
  if (!o) return std::nullopt;
  return o->data;
}

std::vector<nlohmann::json> GameNetworkOld::GetPublicObjectsByTag(const std::string& tag) {
  std::lock_guard lock(publicObjectsLock);
  std::vector<nlohmann::json> out;
  // Scans all objects and compares the whole tag instead of a key prefix, so "car" does not also
  // pick up "cars". No match gives an empty list.
  for (const auto& [k, o] : publicObjects)
    if (o.tag == tag) out.push_back(o.data);
  return out;
}

void GameNetworkOld::RemovePublicObject(const std::string& tag, const std::string& name) {
  {
    std::lock_guard lock(publicObjectsLock);
    // The result is not checked: the removal frame goes out even for an object this cache never
    // held, unlike in RemoveTimer.
    publicObjects.Remove(tag + "." + name);
  }
  DataFrame f("REMOVE_PUBLIC_OBJECT");
  f.SetValue("tag", tag);
  f.SetValue("name", name);
  SendFrame(std::move(f));
}

// --- profile values and currencies ------------------------------------------------------------

Velmo::Core::DateTime GameNetworkOld::GetServerDateTime() const {
  // With a timerRuntime of 90 the result is a minute and a half after the stored server time. The
  // device clock is not read, so changing it does not move this value.
  return serverDateTime.Add(Velmo::Core::TimeSpan::FromSeconds(timerRuntime));
}

int GameNetworkOld::GetAdsSetting(AdsSetting setting) const {
  switch (setting) {
    case AdsSetting::Max2XPerDay: return max2XPerDay;
    case AdsSetting::MaxUpgradeVideoPerDay: return maxUpgradeVideoPerDay;
    case AdsSetting::PrizeVideoInterval_min: return prizeVideoInterval_min;
    case AdsSetting::MaxFuelVideoPerDay: return maxFuelVideoPerDay;
  }
  // Reached only by a number cast to AdsSetting that matches no entry.
  return -1;
}

bool GameNetworkOld::UseCoins(int64_t count) {
  // A refused purchase changes nothing: with 50 coins, UseCoins(80) returns false with no frame,
  // event or deduction. Callers must test the result before handing over what was bought.
  if (!HasCoins(count)) return false;
  DataFrame f("USE_COINS");
  f.SetValue("count", count);
  SendFrame(std::move(f));
  // Deducted before the event, so a subscriber that calls GetCoins reads the new balance.
  coins -= count;
  RaiseIfHeard(onChangeCoins);
  return true;
}

bool GameNetworkOld::UseGems(int64_t count) {
  if (!HasGems(count)) return false;
  DataFrame f("USE_GEMS");
  f.SetValue("count", count);
  SendFrame(std::move(f));
  gems -= count;
  RaiseIfHeard(onChangeGems);
  return true;
}

void GameNetworkOld::EarnCoins(int64_t count) {
  // Added at once, without waiting for an answer; the frame carries `count` and not the new total.
  coins += count;
  RaiseIfHeard(onChangeCoins);
  DataFrame f("EARN_COINS");
  f.SetValue("count", count);
  SendFrame(std::move(f));
}

void GameNetworkOld::EarnGems(int64_t count) {
  gems += count;
  RaiseIfHeard(onChangeGems);
  DataFrame f("EARN_GEMS");
  f.SetValue("count", count);
  SendFrame(std::move(f));
}

void GameNetworkOld::EarnLeagueFlag(int count) {
  // The floor of 0 applies to the cached value only. With 2 flags, a count of -5 leaves 0 here,
  // while the frame still carries -5.
  league_flag = std::max(0, league_flag + count);
  DataFrame f("EARN_LEAGUE_FLAG");
  f.SetValue("count", count);
  SendFrame(std::move(f));
}

void GameNetworkOld::LevelUp() {
  ++level;
  RaiseIfHeard(onChangeLevel);
  // Carries no number: the frame stands for one step up, so each call must send exactly one.
  SendFrame(DataFrame("LevelUp"));
}

void GameNetworkOld::SetExperience(int value) {
  // Sets the total, not a gain, and the frame carries that same total. An equal value is sent too,
  // unlike in SetText.
  experience = value;
  RaiseIfHeard(onChangeExperience);
  DataFrame f("SetExperience");
  f.SetValue("value", value);
  SendFrame(std::move(f));
}

namespace {
void SetText(GameNetworkOld& n, std::string& field, const std::string& value, engine::Event<>& event, const char* type,
             const char* key) {
  // An equal value ends here, so a subscriber that sets the same text again from within the event
  // starts neither a loop nor a second frame.
  if (field == value) return;
  field = value;
  RaiseIfHeard(event);
  DataFrame f(type);
  f.SetValue(key, value);
  n.SendFrame(std::move(f));
}
}  // namespace

void GameNetworkOld::SetNickname(const std::string& v) {
  SetText(*this, nickname, v, onChangeNickname, "SET_NICKNAME", "newNickname");
}
void GameNetworkOld::SetEmail(const std::string& v) {
  SetText(*this, email, v, onChangeEmail, "SET_EMAIL", "newEmail");
}
void GameNetworkOld::SetAvatar(const std::string& v) {
  SetText(*this, avatar, v, onChangeAvatar, "SET_AVATAR", "newAvatar");
}

void GameNetworkOld::SetFirebaseToken(const std::string& token) {
  // Repeating the known token costs no frame, so this may be called at every start. No event is
  // raised for it.
  if (token == firebaseToken) return;
  firebaseToken = token;
  DataFrame f("SET_FIREBASE_TOKEN");
  f.SetValue("token", token);
  SendFrame(std::move(f));
}

void GameNetworkOld::CreateNewAccount() {
  // The order matters: the old token goes before anything can log in with it again, and the old
  // link closes before Connect, since a later Disconnect would hit the new link.
  legacy::LegacyToken::Delete();
  Disconnect(DisconnectReason::None);
  Connect();
}

// --- inbox, chat, one-way frames --------------------------------------------------------------

std::vector<GameNetworkOld::InboxMessage> GameNetworkOld::GetInboxMessages() {
  std::lock_guard lock(inboxLock);
  std::vector<InboxMessage> out = inbox;
  // Read or done messages sort as if one day older. An unread one of 0.5 days gets 1.5, a read one
  // of 0.2 days gets 2.2, and an unread one of 3 days gets 4, so they are listed in that order.
  // The final 1.0 is in every key and changes nothing in the order.
  auto key = [](const InboxMessage& m) { return (m.isRead || m.isDone ? 1.0 : 0.0) + m.timeSpanDays() + 1.0; };
  // Stable, so messages with equal keys keep their inbox order and do not swap places between two
  // calls.
  std::stable_sort(out.begin(), out.end(),
                   [&](const InboxMessage& a, const InboxMessage& b) { return key(a) < key(b); });
  return out;
}

int GameNetworkOld::GetUnreadInboxCount() {
  std::lock_guard lock(inboxLock);
  // Looks at isRead alone: a message that is done but not read still counts here, though the sort
  // above ranks it with the read ones.
  return static_cast<int>(std::count_if(inbox.begin(), inbox.end(), [](const InboxMessage& m) { return !m.isRead; }));
}

void GameNetworkOld::SendGlobalMessage(const std::string& text) {
  DataFrame f("GLOBAL_MESSAGE");
  f.SetValue("data", text);
  SendFrame(std::move(f));
}

void GameNetworkOld::OpenGlobalChat() {
  // Set when the request is made, not when the server answers.
  isOpenGlobalMessage = true;
  SendFrame(DataFrame("OPEN_GLOBAL_CHAT"));
}

void GameNetworkOld::CloseGlobalChat() {
  isOpenGlobalMessage = false;
  SendFrame(DataFrame("CLOSE_GLOBAL_CHAT"));
}

void GameNetworkOld::Match(int coinsBet, int carScore, const nlohmann::json& car, int type) {
  DataFrame f("MATCH");
  f.SetValue("type", type);
  f.SetValue("car", car.dump());
  f.SetValue("carScore", carScore);
  // The bet is only reported: the cached balance is neither checked nor reduced here, so a caller
  // tests HasCoins first.
  f.SetValue("coins", coinsBet);
  SendFrame(std::move(f));
}

void GameNetworkOld::SetGoogleId(const std::string& id) {
  DataFrame f("SET_GOOGLE_ID");
  f.SetValue("id", id);
  SendFrame(std::move(f));
}

void GameNetworkOld::ReportAccount(int64_t id, const std::string& reason) {
  DataFrame f("ReportAccount");
  f.SetValue("AccountId", id);
  f.SetValue("Reason", reason);
  SendFrame(std::move(f));
}

void GameNetworkOld::SetLeaderboardScore(const std::string& tag, int score) {
  DataFrame f("SET_LEADERBOARD_SCORE");
  f.SetValue("tag", tag);
  f.SetValue("score", score);
  SendFrame(std::move(f));
}

std::vector<legacy::GambleItem> GameNetworkOld::GetGambleItems() {
  std::lock_guard lock(gamblesLock);
  // The copy is made before the lock is released, so the caller's list is unaffected by later
  // updates.
  return gambles;
}

const legacy::StoreItem* GameNetworkOld::GetStoreItemBySku(const std::string& sku) const {
  // The first match wins. The address points into storeItems, and an unknown sku gives null, which
  // the caller has to test.
  for (const auto& s : storeItems)
    if (s.sku == sku) return &s;
  return nullptr;
}

std::vector<legacy::Purchase> GameNetworkOld::GetPurchases() {
  std::lock_guard lock(purchasesLock);
  return purchases;
}

// --- clubs: requests built on the facade's request base, which never sends ---

void GameNetworkOld::CreateClub(const std::string& name, const std::string& desc, const std::string& clubAvatar,
                                int minTrophy, int type, std::function<void()>, std::function<void(ClubErrors)> error) {
  if (hasClub) {
    // Called before CreateClub returns. The check is needed because calling an empty std::function
    // throws.
    if (error) error(ClubErrors::YouAreJoinInClub);
    return;
  }
  const nlohmann::json data = {
      {"name", name}, {"desc", desc}, {"minTrophy", minTrophy}, {"avatar", clubAvatar}, {"type", type}};
  ClubRequest("create", data.dump(), nullptr);
}

void GameNetworkOld::SearchClub(const std::string& name, std::function<void(std::vector<legacy::ClubData>)>,
                                std::function<void(ClubErrors)>) {
  ClubRequest("search", nlohmann::json{{"name", name}}.dump(), nullptr);
}

void GameNetworkOld::GetClubDetail(int64_t clubId, std::function<void(legacy::ClubDetail)>,
                                   std::function<void(ClubErrors)>) {
  ClubRequest("clubdetail", nlohmann::json{{"id", clubId}}.dump(), nullptr);
}

void GameNetworkOld::GetClubLeaderboard(std::function<void(std::vector<legacy::ClubLeaderboardRowData>)>,
                                        std::function<void(ClubErrors)>) {
  ClubRequest("getClubLeaderboard", "{}", nullptr);
}

void GameNetworkOld::JoinToClub(int64_t clubId, std::function<void()>, std::function<void(ClubErrors)>) {
  ClubRequest("join", nlohmann::json{{"clubId", clubId}}.dump(), nullptr);
}

// --- pictures ---------------------------------------------------------------------------------

PictureCache& GameNetworkOld::imageCache() {
  // Built on first use and shared by uploads and downloads, whichever component starts them.
  static PictureCache cache;
  return cache;
}

void GameNetworkOld::ImageUploader(std::shared_ptr<engine::Texture2D> image, ImageTransfer::TextCallback onUpload,
                                   ImageTransfer::TextCallback error, bool isSquare) {
  GameNetworkOld* n = instance();
  // Without a login no routine starts, and the error callback runs inside this call, so a caller
  // must be ready for it before ImageUploader returns.
  if (!n->isLogin) {
    if (error) error("Login error");
    return;
  }
  // The image and both callbacks are moved on here and must not be used below this line.
  n->StartRoutine(ImageTransfer::Upload(ImageTransfer::ServerUrl(), std::move(image), isSquare, imageCache(),
                                        std::move(onUpload), std::move(error)));
}

void GameNetworkOld::ImageDownloader(const std::string& imageId, ImageTransfer::TextureCallback onDownload,
                                     ImageTransfer::TextCallback error) {
  GameNetworkOld* n = instance();
  if (!n->isLogin) {
    if (error) error("Login error");
    return;
  }
  n->StartRoutine(ImageTransfer::Download(ImageTransfer::ServerUrl(), imageId, imageCache(), std::move(onDownload),
                                          std::move(error)));
}

// --- remote parameters ------------------------------------------------------------------------

float GameNetworkOld::RemoteEvalulateLineValue(const std::string& name, float time) {
  std::lock_guard lock(remoteKeyValueLock);
  // at() throws for an unknown name, and the lock_guard still releases the mutex on that path.
  return remoteLineValues.at(name).Evalulate(time);
}

std::string GameNetworkOld::RemoteKeyValueString(const std::string& key) {
  std::lock_guard lock(remoteKeyValueLock);
  return remoteKeyValue.at(key);
}

float GameNetworkOld::RemoteKeyValueFloat(const std::string& key) {
  // RemoteKeyValueString takes and releases the lock and returns a copy, so parsing runs unlocked;
  // taking the lock here as well would block.
  return ForceFixUtil::FloatParse(RemoteKeyValueString(key));
}
float GameNetworkOld::RemoteKeyValueInt(const std::string& key) {
  // Only the leading whole number is read, so "2.7" gives 2. The float result is exact up to
  // 16,777,216.
  return static_cast<float>(std::stoi(RemoteKeyValueString(key)));
}

bool GameNetworkOld::RemoteKeyValueBool(const std::string& key) {
  // There is no default here: a missing key throws std::out_of_range from the lookup, while a text
  // other than true or false, in any case, throws std::invalid_argument below.
  std::string text = RemoteKeyValueString(key);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  if (text == "true") return true;
  if (text == "false") return false;
  throw std::invalid_argument("remote value " + key + " is not a boolean");
}

}  // namespace Zandrel
