#pragma once
// The leaderboard screens' request: one board by name, flattened into LeaderboardData (the
// merged current rows, the previous period's top rows, the league's prize rows and the time to
// the reset).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/date_time.h"
#include "network/game_network.h"
#include "network/shop_items.h"

namespace Zandrel::classes {

struct LeaderboardRowData {
  std::string userId;
  int64_t rank = 0;
  int32_t level = 1;
  int32_t trophy = 0;
  int32_t deltaChange = 0;
  std::string nickname;
  bool isOnline = false;
  std::string avatar;
  int32_t flag = 0;

  LeaderboardRowData() = default;
  // {"userId" (a 64-bit number), "rank", "level", "trophy", "deltaChange", "nickname",
  // "isOnline", "avatar", "flag"}.
  explicit LeaderboardRowData(const nlohmann::json& obj);
};

struct LeaderboardData {
  std::vector<LeaderboardRowData> current;
  std::vector<LeaderboardRowData> prev;
  std::vector<std::shared_ptr<GameNetwork::LeagueGiftClass>> gifts;
  Velmo::Core::TimeSpan remingTime;
};

class LeaderboardRequest {
 public:
  using Response = std::function<void(const LeaderboardData&)>;
  static void GetGlobal(Response responseAction) { Make("Global", std::move(responseAction)); }
  static void GetLeagueTrophy(Response responseAction) { Make("Global", std::move(responseAction)); }
  static void GetLeagueFlag(Response responseAction) { Make("Flag", std::move(responseAction)); }
  // "TimeScore.Chapter<c>.Level<l>", "TimeScoreSecondary.Chapter<c>.Level<l>", or any board name.
  static void GetByTag(const std::string& tag, Response responseAction) { Make(tag, std::move(responseAction)); }

  // Sends "Leaderboard.Get" for the board at once; the callback runs when the reply arrives.
  LeaderboardRequest(std::string leaderboardName, Response responseAction);

 private:
  static void Make(const std::string& name, Response responseAction);
};

}  // namespace Zandrel::classes
