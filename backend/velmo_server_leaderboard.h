#pragma once
// VelmoServer::Leaderboard: one named board fetched with "Leaderboard.Get": its top rows, the
// rows around the player, the previous period's top rows, the time to the next reset, its
// configuration and the content entities attached to it. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/entity.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_account.h"
#include "backend/velmo_server_resource.h"
#include "core/date_time.h"

namespace backend {

class VelmoServer::Leaderboard {
 public:
  class LeaderboardConfig {
   public:
    std::string LeaderboardName;
    std::string ResourceName;
    Resource::TimeLife TimeLife = Resource::TimeLife::Permanent;
    int32_t Tops = 0;
    int32_t Nears = 0;
    std::vector<Velmo::KeyEntityData> KeyEntitys;
    static LeaderboardConfig Parse(const nlohmann::json& obj);
    // An enumeration name (exact case) or a number's digits; none for anything else.
    static std::optional<Resource::TimeLife> TimeLifeFromText(const std::string& text);
  };

  class Result {
   public:
    class Row {
     public:
      int32_t Rank = 0;
      std::shared_ptr<AccountInfo> Info;  // none unless "Info" is an object with content
      nlohmann::json ClanInfo;            // the club summary as sent; null unless it has content
      float Score = 0.0f;
      int32_t Delta = 0;
      static Row Parse(const nlohmann::json& obj);
    };

    bool Status = false;  // the server's flag, passed on unchanged
    LeaderboardConfig Config;
    std::vector<Row> Tops;
    std::vector<Row> Nears;
    std::vector<Row> PrevTops;
    Velmo::Core::TimeSpan ResetAfter;
    std::vector<std::shared_ptr<Velmo::Entity>> DataEntities;

    // Tops, then the near rows not already listed (by account id), sorted by rank (stable).
    std::vector<Row> TopAndNear() const;
    // The entity the configuration's key entry names; none without either.
    std::shared_ptr<Velmo::Entity> GetEntity(const std::string& Key) const;
    static Result Parse(const nlohmann::json& data);
  };

  // "Leaderboard.Get" {"LeaderboardName"}; OnResult (when given) gets the reply's "Data".
  static void Get(const std::string& LeaderboardName, std::function<void(const Result&)> OnResult,
                  engine::Object* Target = nullptr);
};

}  // namespace backend
