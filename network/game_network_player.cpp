// The facade's prefs, online timers, public objects, resources and remote parameters: thin
// operations over the backend client's documents, resources and entities.
#include "backend/entity.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_resource.h"
#include "backend/velmo_server_services.h"
#include "core/force_fix_util.h"
#include "engine/log.h"
#include "network/detail/prefs_tree.h"
#include "network/detail/whole_number.h"
#include "network/game_network.h"
#include "network/online_timer.h"
#include "engine/json_reader.h"

using backend::VelmoServer;

namespace Zandrel {

using Velmo::Core::CTime;
using Velmo::Core::TimeSpan;
using Velmo::Data::FlexData;
using Resource = VelmoServer::Resource;
using detail::Truncate;

namespace {

// The documents are replaced at every login and load of the save data: fetched at each use.
detail::PrefsTree Prefs() { return detail::PrefsTree(VelmoServer::ClientFlexData()); }

// Gives a new empty document when there is no profile, so callers can dereference the result
// unchecked. Reads then find nothing, and a write goes into that temporary document, which is not
// stored here.
FlexData::Ptr ProfileDocument() {
  auto doc = VelmoServer::ProfileFlexData();
  return doc ? doc : FlexData::New();
}

// Null means the entity is unknown. A property that is returned may still be marked notExist, so
// callers have to test both, as ReadRemote does.
std::shared_ptr<Velmo::Property> RemoteProperty(std::string_view entityAddress, const std::string& key) {
  const auto entity = VelmoServer::EntityManager::GetEntity(entityAddress);
  if (!entity) return nullptr;
  return entity->Item(key);
}

// Shared path of the remote getters: look the property up, then let read convert it. An unknown
// entity, a missing property and a conversion that throws all end in empty, so a caller can't tell
// these from a stored value equal to empty.
template <class T, class Read>
T ReadRemote(std::string_view entityAddress, const std::string& key, T empty, Read read) {
  const auto property = RemoteProperty(entityAddress, key);
  if (!property || property->notExist) return empty;
  try {
    return read(*property);
  } catch (const std::exception&) {
    return empty;
  }
}

}  // namespace

// --- prefs ----------------------------------------------------------------------------------------

bool GameNetwork::HasKey(const std::string&, const std::string& key) { return Prefs().HasKey(key); }
std::string GameNetwork::GetString(const std::string& key, const std::string& alter) {
  return Prefs().GetValue(key, alter);
}
void GameNetwork::SetString(const std::string& key, const std::string& value) { Prefs().SetValue(key, value); }
bool GameNetwork::GetBoolean(const std::string& key, bool alter) { return Prefs().GetBoolean(key, alter); }
void GameNetwork::SetBoolean(const std::string& key, bool value) { Prefs().SetBoolean(key, value); }
int32_t GameNetwork::GetInteger(const std::string& key, int32_t alter) { return Prefs().GetInteger(key, alter); }
void GameNetwork::SetInteger(const std::string& key, int32_t value) { Prefs().SetInteger(key, value); }
float GameNetwork::GetFloat(const std::string& key, float alter) { return Prefs().GetFloat(key, alter); }
void GameNetwork::SetFloat(const std::string& key, float value) { Prefs().SetFloat(key, value); }
double GameNetwork::GetDouble(const std::string& key, double alter) { return Prefs().GetDouble(key, alter); }
void GameNetwork::SetDouble(const std::string& key, double value) { Prefs().SetDouble(key, value); }
engine::Vector3 GameNetwork::GetVector3(const std::string& key, const engine::Vector3& alter) {
  return Prefs().GetVector3(key, alter);
}
void GameNetwork::SetVector3(const std::string& key, const engine::Vector3& value) { Prefs().SetVector3(key, value); }
engine::Quaternion GameNetwork::GetQuaternion(const std::string& key, const engine::Quaternion& alter) {
  return Prefs().GetQuaternion(key, alter);
}
void GameNetwork::SetQuaternion(const std::string& key, const engine::Quaternion& value) {
  Prefs().SetQuaternion(key, value);
}
engine::Color GameNetwork::GetColor(const std::string& key, const engine::Color& alter) {
  return Prefs().GetColor(key, alter);
}
void GameNetwork::SetColor(const std::string& key, const engine::Color& value) { Prefs().SetColor(key, value); }

// --- online timers --------------------------------------------------------------------------------

const std::shared_ptr<OnlineTimerList>& GameNetwork::Timers() { return instance()->timers_; }
std::shared_ptr<OnlineTimer> GameNetwork::AddTimer(const std::string& key, int64_t seconds) {
  return Timers()->Add(key, seconds);
}
// Goes through the overload in seconds, so both ways of giving a duration end in the same
// Timers()->Add call.
std::shared_ptr<OnlineTimer> GameNetwork::AddTimer(const std::string& key, const CTime& time) {
  return AddTimer(key, time.TotalSecondes());
}
// The cast drops the fraction toward zero: a span of 90.7 s makes a timer of 90 s.
std::shared_ptr<OnlineTimer> GameNetwork::AddTimer(const std::string& key, TimeSpan span) {
  return AddTimer(key, static_cast<int64_t>(span.TotalSeconds()));
}
// The second parameter is ignored; callers get the same timer whichever value they pass.
std::shared_ptr<OnlineTimer> GameNetwork::GetTimer(const std::string& key, bool) { return Timers()->Get(key); }
bool GameNetwork::HasTimer(const std::string& key) { return Timers()->Has(key); }
std::vector<std::shared_ptr<OnlineTimer>> GameNetwork::GetAllTimers() { return Timers()->All(); }
void GameNetwork::RemoveTimer(const std::string& key) { Timers()->Remove(key); }
void GameNetwork::ResetTimer(const std::string& key, const CTime& time) { Timers()->Reset(key, time); }
void GameNetwork::ResetTimer(const std::string& key, TimeSpan span) {
  Timers()->Reset(key, CTime::FromSeconds(span.TotalSeconds()));
}

// --- public objects -------------------------------------------------------------------------------

void GameNetwork::SetPublicObject(const std::string& tag, const std::string& name, const nlohmann::json& data) {
  // dump() throws on strings that are not valid UTF-8, and does so before the profile document is
  // touched.
  SetPublicObject(tag, name, data.dump());
}

// The object is kept as JSON text in one leaf, PublicObject/tag/name, and not as a subtree. The
// text is stored unchecked: the getters parse it and turn away what is no JSON object.
void GameNetwork::SetPublicObject(const std::string& tag, const std::string& name, const std::string& jsonText) {
  const auto doc = ProfileDocument();
  (*doc)["PublicObject"][tag][name].asString(jsonText);
}

// The result is a JSON object in every case. Missing, empty or unreadable text and JSON of another
// kind, such as "[1,2]", all give {}, which looks the same as a stored {}.
nlohmann::json GameNetwork::GetPublicObject(const std::string& tag, const std::string& name) {
  const auto doc = ProfileDocument();
  const auto text = (*doc)["PublicObject"][tag][name].Data();
  if (!text || text->empty()) return nlohmann::json::object();
  auto parsed = engine::ReadJson(*text);
  return parsed.is_object() ? parsed : nlohmann::json::object();
}

// Results come in the order of GetProperties and don't carry their names. An entry without text is
// passed over silently, one that is no JSON object is logged, and neither stops the rest.
std::vector<nlohmann::json> GameNetwork::GetPublicObjectsByTag(const std::string& tag) {
  std::vector<nlohmann::json> out;
  const auto doc = ProfileDocument();
  FlexData& group = (*doc)["PublicObject"][tag];
  for (const std::string& name : group.GetProperties()) {
    const auto text = group[name].Data();
    if (!text) continue;
    auto parsed = engine::ReadJson(*text);
    if (parsed.is_object())
      out.push_back(std::move(parsed));
    else
      engine::Log::Error("Public object " + tag + "/" + name + " is not a JSON object; skipped");
  }
  return out;
}

// --- resources and identity -----------------------------------------------------------------------

int32_t GameNetwork::GetLevel() { return Truncate<int32_t>(Resource::Get("Level", 1)); }

// Counts from the truncated level: a stored 3.7 reads as 3 and becomes 4, and an absent level
// reads as 1 and becomes 2. The event comes after the write, so that handlers don't run ahead of
// it.
void GameNetwork::LevelUp() {
  Resource::Set("Level", static_cast<float>(GetLevel()) + 1.0f);
  onChangeLevel().Raise();
}

int32_t GameNetwork::GetExperience() { return Truncate<int32_t>(Resource::Get("Xp", 0)); }

// The value is passed on as a float, which holds whole numbers exactly up to 16777216; larger ones
// may be rounded.
void GameNetwork::SetExperience(int32_t value) {
  Resource::Set("Xp", static_cast<float>(value));
  onChangeExperience().Raise();
}

int32_t GameNetwork::GetTrophy() { return Truncate<int32_t>(Resource::Get("Trophy", 0)); }
// Reads the same "Trophy" resource as GetTrophy; only the width of the result differs.
int64_t GameNetwork::GetLeagueTrophy() { return Truncate<int64_t>(Resource::Get("Trophy", 0)); }
int64_t GameNetwork::GetCoins() { return Truncate<int64_t>(Resource::Get("Coin", 0)); }
int64_t GameNetwork::GetGems() { return Truncate<int64_t>(Resource::Get("Gem", 0)); }
int64_t GameNetwork::GetLeagueFlag() { return Truncate<int64_t>(Resource::Get("Flag", 0)); }
// Compares as double because a float would round large counts: a balance of 16777216 must not
// cover 16777217, which as a float becomes 16777216 too. The balance is not truncated first, so
// 99.5 coins don't cover 100.
bool GameNetwork::HasCoins(int64_t count) {
  return static_cast<double>(Resource::Get("Coin", 0)) >= static_cast<double>(count);
}
bool GameNetwork::HasGems(int64_t count) {
  return static_cast<double>(Resource::Get("Gem", 0)) >= static_cast<double>(count);
}

// False means the balance was too small and nothing was spent; callers must grant the purchase
// only on true.
bool GameNetwork::UseCoins(int64_t count) {
  if (!HasCoins(count)) return false;
  // Spending is earning a negative amount: using 30 coins calls Earn with -30.
  Resource::Earn("Coin", -static_cast<float>(count));
  return true;
}

bool GameNetwork::UseGems(int64_t count) {
  if (!HasGems(count)) return false;
  Resource::Earn("Gem", -static_cast<float>(count));
  return true;
}

void GameNetwork::EarnCoins(int64_t count) { Resource::Earn("Coin", static_cast<float>(count)); }
void GameNetwork::EarnGems(int64_t count) { Resource::Earn("Gem", static_cast<float>(count)); }

// The count may be negative, and the total stops at zero: 3 flags with a count of -5 give max(0,
// -2) = 0. It writes the total with Set because the clamp needs the sum. The explicit int64_t lets
// the literal 0 and the sum share one type.
void GameNetwork::EarnLeagueFlag(int64_t count) {
  Resource::Set("Flag", static_cast<float>(std::max<int64_t>(0, GetLeagueFlag() + count)));
}

std::string GameNetwork::GetNickname() { return VelmoServer::Nickname(); }

void GameNetwork::SetNickname(const std::string& nickname) {
  VelmoServer::SetNickname(nickname);
  onChangeNickname().Raise();
}

// The image id sits under "data" in the avatar document; without a document the id is empty.
std::string GameNetwork::GetAvatar() {
  const auto avatar = VelmoServer::Avatar();
  return avatar ? (*avatar)["data"].asString() : std::string();
}

// Builds a new document that holds just "data", the key GetAvatar reads, and raises the event
// after handing it over.
void GameNetwork::SetAvatar(const std::string& imageId) {
  auto tree = FlexData::New();
  (*tree)["data"].asString(imageId);
  VelmoServer::SetAvatar(tree);
  onChangeAvatar().Raise();
}

std::string GameNetwork::GetAccountId() { return VelmoServer::AccountId(); }
Velmo::Core::DateTime GameNetwork::GetServerDateTime() { return VelmoServer::ServerTime_utc(); }

// --- remote parameters ----------------------------------------------------------------------------

float GameNetwork::RemoteKeyValueInt(const std::string& key) {
  // The parameter is read as an integer and only then converted, since the facade returns a float
  // here.
  return static_cast<float>(ReadRemote<int32_t>("Global>Params", key, 0, [](Velmo::Property& p) { return p.AsInt(); }));
}

float GameNetwork::RemoteKeyValueFloat(const std::string& key) {
  return ReadRemote<float>("Global>Params", key, 0.0f, [](Velmo::Property& p) { return p.AsFloat(); });
}

bool GameNetwork::RemoteKeyValueBool(const std::string& key) {
  return ReadRemote<bool>("Global>Params", key, false, [](Velmo::Property& p) { return p.AsBool(); });
}

std::string GameNetwork::RemoteKeyValueString(const std::string& key) {
  return ReadRemote<std::string>("Global>Params", key, std::string(), [](Velmo::Property& p) { return p.AsString(); });
}

// Evaluates a curve parameter at the given time. A property that yields no curve gives 0, the same
// as a missing one.
float GameNetwork::RemoteEvalulateLineValue(const std::string& key, float time) {
  return ReadRemote<float>("Global>Params", key, 0.0f, [time](Velmo::Property& p) {
    const auto curve = p.AsCurve();
    return curve ? curve->Evalulate(time) : 0.0f;
  });
}

// A default DateTime stands for a missing entry and for text whose parsing throws, so test for it
// before computing an account's age.
Velmo::Core::DateTime GameNetwork::GetRegisterDateTime() {
  return ReadRemote<Velmo::Core::DateTime>(
      "Global>System", "RegisterDateTime", Velmo::Core::DateTime(),
      [](Velmo::Property& p) { return Velmo::Core::ForceFixUtil::DateTimeParse(p.AsString()); });
}

// Reads from another entity than the RemoteKeyValue getters, so a "FuelCount" under Global>Params
// has no effect here.
int32_t GameNetwork::GetFuelCount() {
  return ReadRemote<int32_t>("GameSetup>OldConfig", "FuelCount", 0, [](Velmo::Property& p) { return p.AsInt(); });
}

}  // namespace Zandrel
