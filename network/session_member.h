#pragma once
// Who takes part in a race session and how it ended: members, teams, the team scores a client
// reports with "Finish", and the server's result of "FinishedGame".
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/entity.h"
#include "backend/member_type.h"
#include "backend/velmo_server_account.h"
#include "core/flex_data.h"

class GameSessionBase;

class SessionMember {
 public:
  using Ptr = std::shared_ptr<SessionMember>;

  std::string Nickname;
  Velmo::Data::FlexData::Ptr Avatar;
  int32_t PlayerId = 0;
  int32_t TeamId = 0;
  std::string AccountId;
  backend::MemberType Type = backend::MemberType::Viewer;
  Velmo::Data::FlexData::Ptr InputFlexData;
  Velmo::Data::FlexData::Ptr ClientFlexData;
  bool Left = false;
  bool Giveup = false;
  bool Owner = false;
  std::optional<nlohmann::json> Resource;
  nlohmann::json jObject;

  // From the JSON form of a member. "PlayerId", "TeamId", "Type", "Left" and "Giveup" must be
  // present with their types: std::invalid_argument otherwise. `Owner` is set when
  // `ownAccountId` is given and equals the member's "AccountId".
  static Ptr Parse(const nlohmann::json& obj, const std::string& ownAccountId = {});
  // The named resource as a float, or the fallback; an unset Resource becomes {} first.
  float GetReource(const std::string& name, float fallback);
  // The account summary made from Resource, with the member's nickname, avatar and account id.
  std::shared_ptr<backend::VelmoServer::AccountInfo> AccountInfo() const;
};

class SessionTeam {
 public:
  int32_t TeamId = 0;
  const ::GameSessionBase* GameSessionBase = nullptr;
  Velmo::Data::FlexData::Ptr ClientFlexData;
  // The session's members of this team, in member order (a new list on each read).
  std::vector<SessionMember::Ptr> Members() const;
};

class FinishInfo {
 public:
  // Replaces the team's score, or adds the team.
  void SetTeamScore(int32_t teamId, float score);
  // {"TeamsScore": [{"TeamId", "Score"}, ...]} in the order the teams were first added.
  nlohmann::ordered_json ToJObject() const;
  const std::vector<std::pair<int32_t, float>>& teams() const { return teams_; }
  // A float as the JSON number of its shortest text.
  static double JsonNumber(float value);

 private:
  std::vector<std::pair<int32_t, float>> teams_;
};

class FinishResult {
 public:
  struct Team {
    int32_t TeamId = 0;
    float Score = 0.0f;
    Velmo::Data::FlexData::Ptr ClientFlexData;
  };
  std::vector<Velmo::KeyEntityData> keyEntityDatas;
  std::vector<std::shared_ptr<Velmo::Entity>> valueEntity;
  std::string SessionId;
  std::vector<Team> Teams;
  std::vector<SessionMember::Ptr> Memebers;
  Velmo::Data::FlexData::Ptr ClientFlexData;
  float SessionTime = 0.0f;

  // None for a missing (non-object) or empty object. Throws std::invalid_argument for members
  // of the wrong type.
  static std::shared_ptr<FinishResult> Parse(const nlohmann::json* obj, const std::string& ownAccountId = {});
  // The entity the key names (through keyEntityDatas), or none.
  std::shared_ptr<Velmo::Entity> GetEntity(const std::string& key) const {
    return FindEntity(keyEntityDatas, valueEntity, key);
  }

  // The key-entity references and the entities of a JSON array text (empty text: none). Throws
  // std::invalid_argument when the text holds no array or an element cannot be read.
  static std::vector<Velmo::KeyEntityData> ReadKeys(const std::string& jsonArrayText);
  static std::vector<std::shared_ptr<Velmo::Entity>> ReadEntities(const std::string& jsonArrayText);
  static std::shared_ptr<Velmo::Entity> FindEntity(const std::vector<Velmo::KeyEntityData>& keys,
                                                   const std::vector<std::shared_ptr<Velmo::Entity>>& entities,
                                                   const std::string& key);
};
