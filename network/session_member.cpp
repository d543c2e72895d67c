/*
 * Turns the JSON of a race session's members and result into objects, and a client's team scores
 * into JSON. Member fields that must be present go through the Required helpers, which throw
 * std::invalid_argument, while optional ones fall back to empty values. The result's parser reads
 * its entity lists from JSON text held inside strings, then builds the teams and, through the
 * member parser, the members. A team stores no member list: it filters the session's list by team
 * id on each read.
 */
#include "network/session_member.h"

#include <charconv>
#include <stdexcept>

#include "core/util.h"
#include "network/game_session_base.h"
#include "engine/json_reader.h"

using backend::MemberType;
using backend::VelmoServer;
using Velmo::Data::FlexData;

namespace {

// The result refers into obj, so obj must outlive its use.
const nlohmann::json& Required(const nlohmann::json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end()) throw std::invalid_argument(std::string("member without \"") + key + "\"");
  return *it;
}

int32_t RequiredInt(const nlohmann::json& obj, const char* key) {
  const auto& v = Required(obj, key);
  if (!v.is_number_integer()) throw std::invalid_argument(std::string("member \"") + key + "\" is no integer");
  // Read as 64 bits first, so 3000000000 is refused here instead of wrapping to a negative number
  // in the cast. A value written 3.0 has already failed the integer check, since the JSON library
  // holds it as a float.
  const auto n = v.get<int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) throw std::invalid_argument(std::string("member \"") + key + "\" out of range");
  return static_cast<int32_t>(n);
}

bool RequiredBool(const nlohmann::json& obj, const char* key) {
  const auto& v = Required(obj, key);
  if (!v.is_boolean()) throw std::invalid_argument(std::string("member \"") + key + "\" is no boolean");
  return v.get<bool>();
}

// A missing key and a value of another type both give empty text, so callers cannot tell them from
// a field that is really empty.
std::string Text(const nlohmann::json& obj, const char* key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

SessionMember::Ptr SessionMember::Parse(const nlohmann::json& obj, const std::string& ownAccountId) {
  if (!obj.is_object()) throw std::invalid_argument("member is no object");
  auto m = std::make_shared<SessionMember>();
  m->jObject = obj;
  m->Nickname = Text(obj, "Nickname");
  // The temporary string lives to the end of this statement, which keeps the view valid during the
  // parse.
  m->Avatar = FlexData::Parse(std::string_view(Text(obj, "Avatar")));
  m->PlayerId = RequiredInt(obj, "PlayerId");
  m->TeamId = RequiredInt(obj, "TeamId");
  m->AccountId = Text(obj, "AccountId");
  m->Type = static_cast<MemberType>(RequiredInt(obj, "Type"));
  const auto flex = obj.find("FlexData");
  // Anything but an object gives a new FlexData. ClientFlexData is not filled by this parse.
  m->InputFlexData = flex != obj.end() && flex->is_object() ? FlexData::Parse(*flex) : FlexData::New();
  m->Left = RequiredBool(obj, "Left");
  m->Giveup = RequiredBool(obj, "Giveup");
  // Resource stays unset when it is absent or no object; GetReource and AccountInfo each deal with
  // that case.
  if (const auto res = obj.find("Resource"); res != obj.end() && res->is_object()) m->Resource = *res;
  // Without an id given, the member is the local player's when it is the backend client's account.
  const std::string& own = ownAccountId.empty() ? VelmoServer::AccountId() : ownAccountId;
  // Two empty strings are equal, so without the first check a member lacking an account id would
  // count as the owner whenever the own id is unknown.
  m->Owner = !own.empty() && m->AccountId == own;
  return m;
}

float SessionMember::GetReource(const std::string& name, float fallback) {
  // This getter can change the member, so it cannot be const.
  if (!Resource) Resource = nlohmann::json::object();
  const auto it = Resource->find(name);
  if (it == Resource->end() || !it->is_number()) return fallback;
  return it->get<float>();
}

std::shared_ptr<VelmoServer::AccountInfo> SessionMember::AccountInfo() const {
  // An unset Resource is handed over as JSON null. The member's own fields are assigned after
  // construction, so they win over whatever the constructor set.
  auto info = std::make_shared<VelmoServer::AccountInfo>(Resource.value_or(nlohmann::json()));
  info->Nickname = Nickname;
  info->Avatar = Avatar ? Avatar : FlexData::New();
  info->AccountId = AccountId;
  return info;
}

std::vector<SessionMember::Ptr> SessionTeam::Members() const {
  std::vector<SessionMember::Ptr> out;
  if (GameSessionBase == nullptr) return out;
  // The list is new but its pointers are shared with the session, so a change made through it
  // reaches the session's own member.
  for (const auto& m : GameSessionBase->Members)
    if (m->TeamId == TeamId) out.push_back(m);
  return out;
}

// Scores 10 for team 1, 20 for team 2, then 15 for team 1 leave (1, 15), (2, 20): a replaced score
// keeps its place.
void FinishInfo::SetTeamScore(int32_t teamId, float score) {
  for (auto& [id, s] : teams_)
    if (id == teamId) {
      s = score;
      return;
    }
  teams_.emplace_back(teamId, score);
}

double FinishInfo::JsonNumber(float value) {
  // The float's shortest text, so 35.2f is written 35.2 and not as its double expansion.
  char text[32];
  // to_chars writes no terminating zero, so the end pointer is what bounds the text for
  // from_chars.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double out = value;
  std::from_chars(text, end, out);
  return out;
}

nlohmann::ordered_json FinishInfo::ToJObject() const {
  // The ordered JSON type keeps keys as inserted, "TeamId" before "Score"; the plain type would
  // sort them.
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& [id, score] : teams_) {
    nlohmann::ordered_json t;
    t["TeamId"] = id;
    t["Score"] = JsonNumber(score);
    array.push_back(std::move(t));
  }
  nlohmann::ordered_json out;
  out["TeamsScore"] = std::move(array);
  return out;
}

std::shared_ptr<FinishResult> FinishResult::Parse(const nlohmann::json* obj, const std::string& ownAccountId) {
  if (obj == nullptr || !obj->is_object() || obj->empty()) return nullptr;
  auto r = std::make_shared<FinishResult>();
  // Both lists arrive as strings that hold a JSON array. A missing or non-string field becomes
  // empty text and so an empty list.
  r->keyEntityDatas = ReadKeys(Text(*obj, "KeyEntities"));
  r->valueEntity = ReadEntities(Text(*obj, "DataEntities"));
  const auto flex = obj->find("ClientFlexData");
  r->ClientFlexData = flex != obj->end() && flex->is_object() ? FlexData::Parse(*flex) : FlexData::New();
  r->SessionId = Text(*obj, "SessionId");
  r->SessionTime = static_cast<float>(Velmo::Core::Util::AsDoubleDef(*obj, "SessionTime", 0.0));
  if (const auto teams = obj->find("TeamsInfo"); teams != obj->end()) {
    if (!teams->is_array()) throw std::invalid_argument("\"TeamsInfo\" is no array");
    for (const auto& t : *teams) {
      if (!t.is_object()) throw std::invalid_argument("a team of \"TeamsInfo\" is no object");
      Team team;
      team.TeamId = Velmo::Core::Util::AsIntDef(t, "TeamId", 0);
      team.Score = static_cast<float>(Velmo::Core::Util::AsDoubleDef(t, "Score", 0.0));
      const auto tf = t.find("ClientFlexData");
      team.ClientFlexData = tf != t.end() && tf->is_object() ? FlexData::Parse(*tf) : FlexData::New();
      r->Teams.push_back(std::move(team));
    }
  }
  if (const auto members = obj->find("MembersInfo"); members != obj->end()) {
    if (!members->is_array()) throw std::invalid_argument("\"MembersInfo\" is no array");
    // One member that fails to parse throws out of the whole result; no partial result is
    // returned.
    for (const auto& m : *members) r->Memebers.push_back(SessionMember::Parse(m, ownAccountId));
  }
  return r;
}

namespace {
nlohmann::json ArrayOf(const std::string& text) {
  // Empty text is not valid JSON, so it must be handled before the reader sees it.
  if (text.empty()) return nlohmann::json::array();
  auto parsed = engine::ReadJson(text);
  if (!parsed.is_array()) throw std::invalid_argument("the text holds no JSON array");
  return parsed;
}
}  // namespace

std::vector<Velmo::KeyEntityData> FinishResult::ReadKeys(const std::string& jsonArrayText) {
  std::vector<Velmo::KeyEntityData> out;
  for (const auto& e : ArrayOf(jsonArrayText)) {
    if (!e.is_object()) throw std::invalid_argument("a key-entity reference is no object");
    out.push_back(Velmo::KeyEntityData::Parse(e));
  }
  return out;
}

std::vector<std::shared_ptr<Velmo::Entity>> FinishResult::ReadEntities(const std::string& jsonArrayText) {
  std::vector<std::shared_ptr<Velmo::Entity>> out;
  for (const auto& e : ArrayOf(jsonArrayText)) out.push_back(Velmo::Entity::Parse(e));
  return out;
}

// Works in two steps: the key selects a reference, and that reference's name and group select the
// entity.
std::shared_ptr<Velmo::Entity> FinishResult::FindEntity(const std::vector<Velmo::KeyEntityData>& keys,
                                                        const std::vector<std::shared_ptr<Velmo::Entity>>& entities,
                                                        const std::string& key) {
  for (const auto& k : keys) {
    if (k.Key != key) continue;
    for (const auto& e : entities)
      if (e && e->name == k.EntityName && e->group == k.EntityGroup) return e;
    // The first reference with the key decides. If its entity is not in the list, later references
    // with the same key are not tried.
    return nullptr;
  }
  return nullptr;
}
