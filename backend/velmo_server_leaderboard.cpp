/*
 * Fetches one named leaderboard and turns the reply into a Result. Get sends the name, and its
 * callback passes the reply's Data through Result::Parse, which builds the configuration, three
 * row lists, the reset time and the entities. Missing parts fall back to defaults, so a partial
 * reply still gives a Result. TopAndNear and GetEntity then work on that parsed copy without
 * another request.
 */
#include "backend/velmo_server_leaderboard.h"

#include <algorithm>

#include "core/time_span_text.h"
#include "core/util.h"
#include "engine/log.h"
#include "engine/json_reader.h"

namespace backend {

using nlohmann::json;
using Velmo::Core::Util;

namespace {

// The static empty array lets a missing or mistyped member be returned by reference like a real
// one. Otherwise the reference points into obj, which must outlive it.
const json& Array(const json& obj, const char* key) {
  static const json empty = json::array();
  if (!obj.is_object()) return empty;
  const auto it = obj.find(key);
  return it != obj.end() && it->is_array() ? *it : empty;
}

}  // namespace

std::optional<VelmoServer::Resource::TimeLife> VelmoServer::Leaderboard::LeaderboardConfig::TimeLifeFromText(
    const std::string& text) {
  // The position is the enumeration value: "Weekly" sits at index 2 and becomes value 2, so the
  // order here must follow Resource::TimeLife.
  static const char* names[] = {"Permanent", "Monthly", "Weekly", "Daily"};
  for (int i = 0; i < 4; ++i)
    if (text == names[i]) return static_cast<Resource::TimeLife>(i);
  // At most nine digits pass, so std::stoi sees 999999999 at the highest and can't overflow a
  // 32-bit int. "2" gives value 2, while "7" passes this test but not the range check.
  if (!text.empty() && text.size() < 10 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int v = std::stoi(text);
    if (v >= 0 && v <= 3) return static_cast<Resource::TimeLife>(v);
  }
  return std::nullopt;
}

VelmoServer::Leaderboard::LeaderboardConfig VelmoServer::Leaderboard::LeaderboardConfig::Parse(const json& obj) {
  LeaderboardConfig c;
  c.LeaderboardName = Util::AsStringDef(obj, "LeaderboardName", "");
  c.ResourceName = Util::AsStringDef(obj, "ResourceName", "");
  // A period that names none stays Permanent.
  c.TimeLife = TimeLifeFromText(Util::AsStringDef(obj, "TimeLife", "")).value_or(Resource::TimeLife::Permanent);
  c.Tops = Util::AsIntDef(obj, "Tops", 0);
  c.Nears = Util::AsIntDef(obj, "Nears", 0);
  for (const auto& k : Array(obj, "KeyEntitys"))
    if (k.is_object()) c.KeyEntitys.push_back(Velmo::KeyEntityData::Parse(k));
  return c;
}

VelmoServer::Leaderboard::Result::Row VelmoServer::Leaderboard::Result::Row::Parse(const json& obj) {
  Row r;
  r.Rank = Util::AsIntDef(obj, "Rank", 0);
  if (obj.is_object()) {
    if (const auto it = obj.find("Info"); it != obj.end() && it->is_object() && !it->empty())
      r.Info = AccountInfo::Parse(*it);
    if (const auto it = obj.find("ClanInfo"); it != obj.end() && it->is_object() && !it->empty()) r.ClanInfo = *it;
  }
  r.Score = static_cast<float>(Util::AsDoubleDef(obj, "Score", 0.0));
  r.Delta = Util::AsIntDef(obj, "Delta", 0);
  return r;
}

VelmoServer::Leaderboard::Result VelmoServer::Leaderboard::Result::Parse(const json& data) {
  Result r;
  r.Status = Util::AsBoolDef(data, "Status", false);
  if (data.is_object())
    if (const auto it = data.find("Config"); it != data.end() && it->is_object())
      r.Config = LeaderboardConfig::Parse(*it);
  for (const auto& row : Array(data, "Tops")) r.Tops.push_back(Row::Parse(row));
  for (const auto& row : Array(data, "Nears")) r.Nears.push_back(Row::Parse(row));
  for (const auto& row : Array(data, "PrevTops")) r.PrevTops.push_back(Row::Parse(row));
  r.ResetAfter =
      Velmo::Core::TryParseTimeSpan(Util::AsStringDef(data, "ResetAfter", "")).value_or(Velmo::Core::TimeSpan());
  for (const auto& e : Array(data, "DataEntities")) {
    // One unreadable entity costs only itself: it is logged and the loop goes on, so the rows and
    // the other entities survive.
    try {
      r.DataEntities.push_back(e.is_string() ? Velmo::Entity::Parse(engine::ParseJsonOrThrow(e.get<std::string>()))
                                             : Velmo::Entity::Parse(e));
    } catch (const std::exception& ex) {
      engine::Log::Warning(std::string("Leaderboard entity skipped: ") + ex.what());
    }
  }
  return r;
}

std::vector<VelmoServer::Leaderboard::Result::Row> VelmoServer::Leaderboard::Result::TopAndNear() const {
  // rows grows during the loop, so a near row is compared with earlier near rows too. With A at
  // rank 1 and B at 2 in Tops, and B at 2 and C at 7 in Nears, the result is A, B, C.
  std::vector<Row> rows = Tops;
  for (const Row& near : Nears) {
    // A row without account info can name no listed account: it is kept.
    const bool listed = near.Info && std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
                          return r.Info && r.Info->AccountId == near.Info->AccountId;
                        });
    if (!listed) rows.push_back(near);
  }
  // Stable, so rows of equal rank keep their order, top rows before near ones.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.Rank < b.Rank; });
  return rows;
}

std::shared_ptr<Velmo::Entity> VelmoServer::Leaderboard::Result::GetEntity(const std::string& Key) const {
  // Key selects the first matching configuration entry; that entry's name and group must then both
  // match an entity.
  const auto key = std::find_if(Config.KeyEntitys.begin(), Config.KeyEntitys.end(),
                                [&](const Velmo::KeyEntityData& k) { return k.Key == Key; });
  if (key == Config.KeyEntitys.end()) return nullptr;
  for (const auto& e : DataEntities)
    if (e && e->name == key->EntityName && e->group == key->EntityGroup) return e;
  return nullptr;
}

void VelmoServer::Leaderboard::Get(const std::string& LeaderboardName, std::function<void(const Result&)> OnResult,
                                   engine::Object* Target) {
  nlohmann::ordered_json input = {{"LeaderboardName", LeaderboardName}};
  Request(
      "Leaderboard.Get", std::move(input),
      [OnResult = std::move(OnResult)](const ResponseClass& response) {
        if (!OnResult) return;
        // The contains test must come before the index: operator[] on a const json has undefined
        // behaviour for a missing key. Without Data, OnResult still runs, with a Result of
        // defaults.
        const json* data =
            response.result.is_object() && response.result.contains("Data") ? &response.result["Data"] : nullptr;
        OnResult(Result::Parse(data ? *data : json::object()));
      },
      Target);
}

}  // namespace backend
