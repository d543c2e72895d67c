/*
 * Ranks accounts by one resource per board and remembers, per board name, the top rows last shown
 * in the current period and in the one before. Get drives it: it resolves the board's
 * configuration, ranks the accounts afresh, rolls the stored board over if the period has changed,
 * then builds the reply. A period therefore closes at the first request after its end, not at the
 * end itself. State and Load carry the remembered rows to and from the backend's store, and
 * changed_ marks when they need saving.
 */
#include "server/detail/leaderboards.h"

#include <algorithm>
#include <system_error>

#include "core/time_span_text.h"
#include "core/util.h"

namespace korvask::server {

using nlohmann::json;
using Velmo::Core::DateTime;
using Velmo::Core::DateTimeKind;
using Velmo::Core::TimeSpan;

namespace {

// Reads a resource stored either as a bare number or as an object with a numeric "Value".
// `present` tells a real score of 0 from a missing or non-numeric resource, so an account at 0 is
// ranked while one without the resource is left out.
double ResourceOf(const json& account, const std::string& name, bool* present) {
  const auto resources = account.find("Resources");
  *present = false;
  if (resources == account.end() || !resources->is_object()) return 0;
  const auto r = resources->find(name);
  if (r == resources->end()) return 0;
  const json& value = r->is_object() ? r->value("Value", json()) : *r;
  if (!value.is_number()) return 0;
  *present = true;
  return value.get<double>();
}

json PublicResources(const json& account) {
  json out = json::object();
  const auto resources = account.find("Resources");
  if (resources == account.end() || !resources->is_object()) return out;
  for (const auto& [name, r] : resources->items()) {
    const json& value = r.is_object() ? r.value("Value", json()) : r;
    if (value.is_number()) out[name] = value;
  }
  return out;
}

// Missing or null gives an empty text, and a value of another type gives its JSON form, so an id
// stored as the number 12 reads "12".
std::string Text(const json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// `account` points into the accounts map of Sources, so entries must not outlive that map or a
// change to it.
struct RankEntry {
  std::string id;
  double score;
  const json* account;
};

// Every account that holds the board's resource, best first (ties by account id).
std::vector<RankEntry> RankAccounts(const LeaderboardConfig& config, const Leaderboards::Sources& sources) {
  std::vector<RankEntry> entries;
  if (sources.accounts)
    for (const auto& [id, account] : *sources.accounts) {
      bool present = false;
      const double score = ResourceOf(account, config.resourceName, &present);
      if (present) entries.push_back({id, score, &account});
    }
  // Ids are unique map keys, so the tie-break gives a total order and equal scores keep their
  // ranks between requests.
  std::stable_sort(entries.begin(), entries.end(), [&](const RankEntry& a, const RankEntry& b) {
    if (a.score != b.score) return config.ascending ? a.score < b.score : a.score > b.score;
    return a.id < b.id;
  });
  return entries;
}

json RankRow(const std::vector<RankEntry>& entries, size_t index, const std::map<std::string, int64_t>& prevRanks,
             const Leaderboards::Sources& sources) {
  const RankEntry& e = entries[index];
  const int64_t rank = static_cast<int64_t>(index) + 1;
  const auto prev = prevRanks.find(e.id);
  const json& a = *e.account;
  // Delta is positive for a climb: rank 5 before and 2 now gives 3. An account absent from
  // prevRanks, which covers just the earlier top rows, gets 0. Without an isOnline callback
  // everyone shows as offline.
  return json{{"Rank", rank},
              {"Info",
               {{"AccountId", e.id},
                {"UniqueId", Text(a, "UniqueId")},
                {"IsOnline", sources.isOnline && sources.isOnline(e.id)},
                {"Nickname", Text(a, "Nickname")},
                {"Avatar", a.contains("Avatar") ? Text(a, "Avatar") : "{}"},
                {"Resources", PublicResources(a)}}},
              {"ClanInfo", json::object()},
              {"Score", e.score},
              {"Delta", prev == prevRanks.end() ? 0 : prev->second - rank}};
}

// [first, last) of the rows around the account's own, `nears` of them where there are enough.
std::pair<size_t, size_t> NearWindow(size_t at, size_t count, int nears) {
  // With nears 5 and 10 rows, index 4 gives [2, 7) and index 0 gives [0, 5). Index 9 first gives
  // [7, 10), which is too short, so the start moves back to make [5, 10). With fewer rows than
  // nears the whole list is returned.
  const size_t before = static_cast<size_t>(nears) / 2;
  size_t first = at > before ? at - before : 0;
  const size_t last = std::min(count, first + static_cast<size_t>(nears));
  if (last - first < static_cast<size_t>(nears)) first = last > static_cast<size_t>(nears) ? last - nears : 0;
  return {first, last};
}

// The board's key entities, each once, as the catalog finds them.
json KeyEntities(const LeaderboardConfig& config, const Leaderboards::Sources& sources) {
  json entities = json::array();
  for (const auto& k : config.keyEntitys) {
    if (!k.is_object() || !sources.findEntity) continue;
    json e = sources.findEntity(Text(k, "EntityGroup"), Text(k, "EntityName"));
    if (!e.is_null() && std::find(entities.begin(), entities.end(), e) == entities.end())
      entities.push_back(std::move(e));
  }
  return entities;
}

}  // namespace

Leaderboards::Leaderboards(const json& configs, std::string* error) {
  std::string problems;
  if (configs.is_array()) {
    for (const auto& c : configs) {
      LeaderboardConfig config;
      if (!c.is_object()) {
        problems += "a leaderboard entry is no object; ";
        continue;
      }
      config.name = c.value("LeaderboardName", "");
      config.prefix = c.value("Prefix", "");
      config.resourceName = c.value("ResourceName", "");
      config.timeLife = c.value("TimeLife", "Permanent");
      config.tops = std::clamp(c.value("Tops", 50), 0, 1000);
      config.nears = std::clamp(c.value("Nears", 5), 0, 1000);
      config.ascending = c.value("Order", "Descending") == "Ascending";
      if (const auto k = c.find("KeyEntitys"); k != c.end() && k->is_array()) config.keyEntitys = *k;
      // Exactly one of name and prefix must be set: the first comparison rejects both and neither.
      // A named board also needs its resource, whereas a prefix board takes it from the requested
      // name in Find.
      if (config.name.empty() == config.prefix.empty() || (!config.name.empty() && config.resourceName.empty())) {
        problems += "leaderboard entry without a name and resource (or prefix); ";
        continue;
      }
      configs_.push_back(std::move(config));
    }
  } else if (!configs.is_null()) {
    problems += "Leaderboards is no array; ";
  }
  if (error) *error = problems;
}

std::optional<LeaderboardConfig> Leaderboards::Find(const std::string& name) const {
  for (const auto& c : configs_)
    if (!c.name.empty() && c.name == name) return c;
  for (const auto& c : configs_) {
    // Reached when no exact name matched; the first fitting prefix in catalog order wins. The name
    // must be longer than the prefix: "TimeScore." alone matches nothing, while "TimeScore.A"
    // becomes a board ranking the resource "TimeScore.A".
    if (c.prefix.empty() || name.size() <= c.prefix.size() || name.compare(0, c.prefix.size(), c.prefix) != 0) continue;
    LeaderboardConfig board = c;
    board.name = name;
    board.resourceName = name;
    return board;
  }
  return std::nullopt;
}

DateTime Leaderboards::PeriodStart(const std::string& timeLife, DateTime now) {
  const DateTime day = now.Date();
  if (timeLife == "Daily") return day;
  if (timeLife == "Weekly") {
    // Days since the last Saturday, counting Sunday as 0: Saturday gives (6 + 1) % 7 = 0, Sunday 1
    // and Friday 6.
    const int sinceSaturday = (static_cast<int>(day.DayOfWeek()) + 1) % 7;
    return day.AddDays(-sinceSaturday);
  }
  if (timeLife == "Monthly") return DateTime(now.Year(), now.Month(), 1, DateTimeKind::Utc);
  return DateTime::MinValue();
}

std::optional<DateTime> Leaderboards::NextReset(const std::string& timeLife, DateTime now) {
  // Built on PeriodStart so that the two agree: the reset falls where PeriodStart moves on and Get
  // rolls the board over.
  const DateTime start = PeriodStart(timeLife, now);
  if (timeLife == "Daily") return start.AddDays(1);
  if (timeLife == "Weekly") return start.AddDays(7);
  if (timeLife == "Monthly") return start.AddMonths(1);
  return std::nullopt;
}

json Leaderboards::Get(const std::string& name, const std::string& accountId, const Sources& sources, DateTime now) {
  json data = {
      {"Status", false},           {"Config", json::object()}, {"Tops", json::array()},        {"Nears", json::array()},
      {"PrevTops", json::array()}, {"ResetAfter", "00:00:00"}, {"DataEntities", json::array()}};
  const auto config = Find(name);
  if (!config) {
    data["Error"] = "NotFoundLeaderboard";
    return data;
  }
  const std::vector<RankEntry> entries = RankAccounts(*config, sources);
  Board& board = boards_[name];
  // RollOver is static and cannot set changed_, so the period is compared before and after the
  // call.
  const int64_t seenPeriod = board.periodStart;
  // Must come before any row is built, because RankRow reads the prevRanks that this may replace.
  RollOver(board, PeriodStart(config->timeLife, now).Ticks());
  if (board.periodStart != seenPeriod) changed_ = true;

  auto row = [&](size_t index) { return RankRow(entries, index, board.prevRanks, sources); };
  json tops = json::array();
  for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(config->tops); ++i) tops.push_back(row(i));
  json nears = json::array();
  const auto me = std::find_if(entries.begin(), entries.end(), [&](const RankEntry& e) { return e.id == accountId; });
  if (me != entries.end() && config->nears > 0) {
    const auto [first, last] = NearWindow(static_cast<size_t>(me - entries.begin()), entries.size(), config->nears);
    for (size_t i = first; i < last; ++i) nears.push_back(row(i));
  }
  // Repeated requests for unchanged rows do not set changed_. The rows also hold nickname, online
  // state and resources, so a change in those counts as well.
  if (board.lastTops != tops) {
    board.lastTops = tops;
    changed_ = true;
  }

  const auto next = NextReset(config->timeLife, now);
  data["Status"] = true;
  data["Config"] = {{"LeaderboardName", config->name}, {"ResourceName", config->resourceName},
                    {"TimeLife", config->timeLife},    {"Tops", config->tops},
                    {"Nears", config->nears},          {"KeyEntitys", config->keyEntitys}};
  data["Tops"] = std::move(tops);
  data["Nears"] = std::move(nears);
  data["PrevTops"] = board.prevTops;
  data["ResetAfter"] = Velmo::Core::TimeSpanToString(next ? *next - now : TimeSpan::MaxValue());
  data["DataEntities"] = KeyEntities(*config, sources);
  return data;
}

// Rolls the period over: the rows last seen in the finished period become its top rows.
void Leaderboards::RollOver(Board& board, int64_t periodStart) {
  if (board.periodStart == periodStart) return;
  // A fresh board has period 0 and no rows, so nothing has finished and it just takes the new
  // start. Otherwise the rows last seen become the previous ones, even if several periods passed
  // without a request.
  if (board.periodStart != 0 || !board.lastTops.empty()) {
    board.prevTops = board.lastTops;
    board.prevRanks.clear();
    for (const auto& row : board.prevTops)
      if (row.contains("Info")) board.prevRanks[Text(row["Info"], "AccountId")] = row.value("Rank", int64_t{0});
  }
  board.periodStart = periodStart;
  board.lastTops = json::array();
}

// Replaces all boards. Each field is checked by type and keeps its default when it does not fit,
// so a partly malformed board still loads. changed_ stays as it was, so loading asks for no save.
void Leaderboards::Load(const json& state) {
  boards_.clear();
  if (!state.is_object()) return;
  for (const auto& [name, b] : state.items()) {
    if (!b.is_object()) continue;
    Board board;
    if (const auto it = b.find("PeriodStart"); it != b.end() && it->is_number_integer())
      board.periodStart = it->get<int64_t>();
    if (const auto it = b.find("LastTops"); it != b.end() && it->is_array()) board.lastTops = *it;
    if (const auto it = b.find("PrevTops"); it != b.end() && it->is_array()) board.prevTops = *it;
    if (const auto it = b.find("PrevRanks"); it != b.end() && it->is_object())
      for (const auto& [id, rank] : it->items())
        if (rank.is_number_integer()) board.prevRanks[id] = rank.get<int64_t>();
    boards_[name] = std::move(board);
  }
}

// Load reads these same keys, so a key renamed here alone would lose its field on the next load.
// changed_ is left for TakeChanged to clear.
json Leaderboards::State() const {
  json state = json::object();
  for (const auto& [name, b] : boards_)
    state[name] = {
        {"PeriodStart", b.periodStart}, {"LastTops", b.lastTops}, {"PrevTops", b.prevTops}, {"PrevRanks", b.prevRanks}};
  return state;
}

}  // namespace korvask::server
