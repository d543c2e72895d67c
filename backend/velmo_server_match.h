#pragma once
// Matchmaking: VelmoServer::Match is both the record of the current game session and the static
// entry of the match requests ("Match.Make", "Match.Cancel", "Match.History"). Parsing a
// successful match reply makes its session the backend client's current session. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/member_type.h"
#include "backend/velmo_server.h"
#include "backend/velmo_server_account.h"
#include "core/date_time.h"

namespace backend {

enum class NetworkMode {
  TurnBase_deterministic = 1,
  Rush_deterministic = 2,
  RealTime_override = 3,
  OpenWorld_override = 4
};

class VelmoServer::MatchConfig {
 public:
  std::string Name;
  int32_t Teams = 0;
  int32_t TeamMembers = 0;
  backend::NetworkMode NetworkMode = static_cast<backend::NetworkMode>(0);

  // {"Name", "Teams", "TeamMembers", "NetworkMode" (a number)}; missing members stay zero.
  static std::shared_ptr<MatchConfig> Parse(const nlohmann::json& obj);
  nlohmann::ordered_json ToJObject() const;
};

class VelmoServer::Match {
 public:
  struct Buffer {
    int32_t IdHash = 0;
    std::vector<uint8_t> bytes;
  };

  explicit Match(int32_t idHash = 0) : IdHash(idHash) {}

  bool IsBind = false;
  std::string Id = "NONE";
  int32_t IdHash = 0;
  std::shared_ptr<MatchConfig> Config;
  std::vector<Buffer> PacketBuffer;

  struct MatchItem {
    struct Member {
      std::shared_ptr<AccountInfo> Info;
      Velmo::Data::FlexData::Ptr InputFlexData;
      Velmo::Data::FlexData::Ptr ClientFlexData;
      MemberType Type = MemberType::Viewer;
    };
    std::string Id;
    std::string MatchName;
    Velmo::Data::FlexData::Ptr ClientFlexData;
    bool Live = false;
    Velmo::Core::DateTime DateTime;
    std::vector<Member> Members;
  };
  struct GameHistoryResult {
    bool Success = false;
    std::vector<MatchItem> Items;
    int32_t Total = 0;
    static GameHistoryResult Parse(const nlohmann::json& data);
  };

  // Starts matchmaking under the match name with the player's input tree (left out when none).
  // The current session becomes a fresh record and the current lobby is cleared; OnActiveLobby
  // runs once for the next lobby the server sets.
  static void Make(const std::string& MatchName, Velmo::Data::FlexData::Ptr InputFlexData,
                   std::function<void(const MatchResult&)> onResult = {},
                   std::function<void(const std::shared_ptr<Lobby>&)> OnActiveLobby = {});
  static void Cancel(std::function<void(const CancelledMatchResult&)> onResult = {});
  static void History(const std::string& MatchName, std::function<void(const GameHistoryResult&)> onResult = {},
                      int page = 1, int perPage = 20);
};

// VelmoServer::MatchResult (declared at namespace scope so that the facade can name it without
// the backend client's header).
class MatchResult {
 public:
  VelmoServer::Status Status = VelmoServer::Status::Faild;
  std::string Error;
  std::string Id;
  std::shared_ptr<VelmoServer::MatchConfig> Config;
  // The session's members as the reply gives them, in order: the objects from which the race
  // session builds its SessionMember records (network/session_member.h).
  std::vector<nlohmann::json> Members;

  // "Status" exactly "Success": reads "GameSession" and makes it the current session; otherwise
  // reads "error". Throws std::invalid_argument when a successful reply lacks its session.
  static MatchResult Parse(const nlohmann::json& result);
};

class VelmoServer::CancelledMatchResult {
 public:
  bool Success = false;
  std::string Error;
  static CancelledMatchResult Parse(const nlohmann::json& data);
};

}  // namespace backend
