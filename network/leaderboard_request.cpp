/*
 * Fetches one leaderboard by name and flattens the reply into plain rows for the screens. The
 * constructor sends the request and leaves all further work to the reply callback, which converts
 * both row lists, adds the prize entities where the board has them and hands the result to the
 * caller's action. A row can also be read from a JSON object.
 */
#include "network/leaderboard_request.h"

#include "backend/velmo_server_leaderboard.h"
#include "backend/velmo_server_services.h"
#include "core/util.h"
#include "network/detail/whole_number.h"

using backend::VelmoServer;

namespace Zandrel::classes {

using nlohmann::json;
using Velmo::Core::Util;

namespace {

int32_t Truncate(float v) { return detail::Truncate<int32_t>(v); }

// A row without account info keeps its rank and change; the rest stays empty.
// `scoreAsTrophy`: a board of its own resource (a level's times) carries the row's score in the
// trophy field.
LeaderboardRowData Row(const VelmoServer::Leaderboard::Result::Row& row, bool scoreAsTrophy = false) {
  LeaderboardRowData r;
  r.rank = row.Rank;
  r.deltaChange = row.Delta;
  if (const auto& info = row.Info) {
    r.userId = info->AccountId;
    r.level = Truncate(info->GetResource("Level", 1));
    r.trophy = Truncate(info->GetResource("Trophy", 0));
    r.flag = Truncate(info->GetResource("Flag", 0));
    r.nickname = info->Nickname;
    r.isOnline = info->IsOnline;
    r.avatar = info->Avatar ? (*info->Avatar)["data"].asString() : std::string();
  }
  // Comes after the account block so that the score replaces the Trophy resource, and also fills
  // the field of a row without account info.
  if (scoreAsTrophy) r.trophy = Truncate(row.Score);
  return r;
}

}  // namespace

LeaderboardRowData::LeaderboardRowData(const json& obj) {
  if (obj.is_object())
    if (const auto it = obj.find("userId"); it != obj.end())
      userId = it->is_number_integer() ? std::to_string(it->get<int64_t>()) : Util::AsStringDef(obj, "userId", "");
  rank = static_cast<int64_t>(Util::AsDoubleDef(obj, "rank", 0));
  level = Util::AsIntDef(obj, "level", 1);
  trophy = Util::AsIntDef(obj, "trophy", 0);
  deltaChange = Util::AsIntDef(obj, "deltaChange", 0);
  nickname = Util::AsStringDef(obj, "nickname", "");
  isOnline = Util::AsBoolDef(obj, "isOnline", false);
  avatar = Util::AsStringDef(obj, "avatar", "");
  flag = Util::AsIntDef(obj, "flag", 0);
}

void LeaderboardRequest::Make(const std::string& name, Response responseAction) {
  // The request object dies when this returns; the reply callback therefore captures the name and
  // action by value and nothing of the object.
  LeaderboardRequest request(name, std::move(responseAction));
}

LeaderboardRequest::LeaderboardRequest(std::string leaderboardName, Response responseAction) {
  VelmoServer::Leaderboard::Get(leaderboardName, [name = leaderboardName, action = std::move(responseAction)](
                                                     const VelmoServer::Leaderboard::Result& board) {
    LeaderboardData data;
    // The name decides two things at once: "Global" and "Flag" have a prize list and show the
    // Trophy resource, while a name such as "TimeScore.Chapter1.Level2" gives null, so it has no
    // gifts and shows its scores.
    const char* prizes = name == "Global" ? "TrophyLeagueGits" : name == "Flag" ? "FlagLeagueGits" : nullptr;
    const bool scoreAsTrophy = prizes == nullptr;
    for (const auto& row : board.PrevTops) data.prev.push_back(Row(row, scoreAsTrophy));
    data.remingTime = board.ResetAfter;
    for (const auto& row : board.TopAndNear()) data.current.push_back(Row(row, scoreAsTrophy));
    if (prizes)
      for (const auto& e : VelmoServer::EntityManager::GetEntities(prizes))
        data.gifts.push_back(GameNetwork::LeagueGiftClass::Parse(*e));
    // The data lives only for this call; an action that needs it later must copy it.
    if (action) action(data);
  });
}

}  // namespace Zandrel::classes
