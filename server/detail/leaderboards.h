#pragma once
// The local backend's leaderboards: boards by name, each ranking one resource of the accounts
// over its own period ("Permanent", "Monthly", "Weekly" from Saturday, "Daily", all in UTC).
// A board is named in the catalog's "Leaderboards", either exactly ("LeaderboardName") or by a
// name prefix ("Prefix", e.g. "TimeScore."), whose boards rank the resource of their own name.
// A reply carries the top rows, the rows around the asking player, the top rows of the
// period before, the time to the next reset, the board's configuration and its entities.
// Not thread-safe: used on the backend's io thread.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"

namespace korvask::server {

struct LeaderboardConfig {
  std::string name;          // exact board name, or
  std::string prefix;        // a name prefix
  std::string resourceName;  // empty for prefix boards: the board's own name
  std::string timeLife = "Permanent";
  int tops = 50;
  int nears = 5;
  bool ascending = false;  // lower values rank first (times)
  nlohmann::json keyEntitys = nlohmann::json::array();
};

class Leaderboards {
 public:
  struct Sources {
    const std::map<std::string, nlohmann::json>* accounts = nullptr;  // by account id
    std::function<bool(const std::string& accountId)> isOnline;
    std::function<nlohmann::json(const std::string& group, const std::string& name)> findEntity;
  };

  // `configs`: the catalog's "Leaderboards" array; malformed entries are skipped and named in
  // `error`.
  explicit Leaderboards(const nlohmann::json& configs, std::string* error = nullptr);

  // The rows of the periods seen, by board name, for the backend's store; Load takes them back
  // (malformed boards are skipped).
  nlohmann::json State() const;
  void Load(const nlohmann::json& state);
  // True once after the state changed.
  bool TakeChanged() { return std::exchange(changed_, false); }

  // The reply's "Data" for the board, seen by `accountId` at `nowUtc`: {"Status": true, ...}, or
  // {"Status": false, "Error": "NotFoundLeaderboard"} (with empty lists) for an unknown name.
  nlohmann::json Get(const std::string& name, const std::string& accountId, const Sources& sources,
                     Velmo::Core::DateTime nowUtc);

  std::optional<LeaderboardConfig> Find(const std::string& name) const;
  // Start of the period holding `now`; the minimum date for "Permanent" (or an unknown life).
  static Velmo::Core::DateTime PeriodStart(const std::string& timeLife, Velmo::Core::DateTime now);
  // Start of the next period; none for "Permanent".
  static std::optional<Velmo::Core::DateTime> NextReset(const std::string& timeLife, Velmo::Core::DateTime now);

 private:
  struct Board {
    int64_t periodStart = 0;  // ticks of the period the rows below were seen in
    nlohmann::json lastTops = nlohmann::json::array();
    nlohmann::json prevTops = nlohmann::json::array();
    std::map<std::string, int64_t> prevRanks;  // by account id
  };
  static void RollOver(Board& board, int64_t periodStart);
  std::vector<LeaderboardConfig> configs_;
  bool changed_ = false;
  std::map<std::string, Board> boards_;
};

}  // namespace korvask::server
