#pragma once
// Friendly club races on the local backend. A member offers a race in the club chat: the offer
// becomes a club line of kind "MatchRequest" whose "MetaData" carries the match configuration,
// the offering member's input, the race's seed and scene and the status "InMatching", and the
// offering member's request stays unanswered. When another member of the same club accepts,
// one session of the two is formed with that seed and scene, both requests are answered with
// it and the line turns "InGame". An offer withdrawn, left behind (its member gone from the
// club or offline) or not accepted within the wait is answered "Faild" and matches nobody; the
// line then reads "TimeOut". When the race's session has finished, the line turns "Result"
// with the session's finish result. Offers and races live in memory only. Not thread-safe: the io thread's.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/detail/match_maker.h"

namespace korvask::server {

struct FriendlyRaceOptions {
  std::chrono::milliseconds wait{120000};  // an offer not accepted by then expires
  size_t maxInputBytes = 16384;            // JSON of a member's match input
  size_t maxNameLength = 32;               // characters of the match name and the line's tag
  std::chrono::milliseconds raceWait{1800000};  // a race without a result by then is forgotten
};

class FriendlyRaces {
 public:
  using Clock = std::chrono::steady_clock;
  using Reply = std::function<void(const nlohmann::json& result)>;
  struct Context {
    // The club the account is a full member of.
    std::function<std::optional<std::string>(const std::string& accountId)> clubOf;
    // Posts a line into the club and returns it as stored (with its "Id"); null when the club is gone.
    std::function<nlohmann::json(const std::string& clanId, nlohmann::json line)> post;
    std::function<void(const std::string& clanId, const nlohmann::json& line)> update;
    // The finish result of a hosted session: null while it runs, none for an unknown session.
    std::function<std::optional<nlohmann::json>(const std::string& sessionId)> finishResult;
    MatchMaker* matches = nullptr;
  };

  FriendlyRaces(FriendlyRaceOptions options, Context context);

  // "Clan.CreateMatchRequest": the reply waits for an accept; refusals are answered at once.
  void Offer(const nlohmann::json& account, const nlohmann::json& input, Reply reply,
             Clock::time_point now = Clock::now());
  // "Clan.AcceptMatchRequest" {"MessageId", "MatchInputFlexData"}.
  void Accept(const nlohmann::json& account, const nlohmann::json& input, Reply reply,
              Clock::time_point now = Clock::now());
  // "Clan.CancelMatchRequest": the result's "Data" {"Success", "Error"}.
  nlohmann::json Cancel(const std::string& accountId);
  // The account left its club or went offline: its offer ends.
  void Drop(const std::string& accountId);
  // Ends the offers older than the wait; writes the results of finished races on their lines.
  void Tick(Clock::time_point now = Clock::now());
  size_t Open() const { return offers_.size(); }
  size_t Racing() const { return racing_.size(); }

 private:
  struct Pending {
    std::string accountId;
    std::string clanId;
    std::string matchName;
    nlohmann::json line;  // the club line as stored
    nlohmann::json meta;  // the line's "MetaData" as an object
    MatchMaker::Entrant entrant;
    int32_t seed = 0;
    std::string scene;
    Clock::time_point since;
  };
  struct Race {
    std::string clanId;
    nlohmann::json line, meta;
    Clock::time_point since;
  };
  // Ends the offer with a failure; its line shows "TimeOut".
  void End(std::map<std::string, Pending>::iterator it, const std::string& error);
  static nlohmann::json Failure(const std::string& error);
  nlohmann::json Member(const nlohmann::json& account, const nlohmann::json& input) const;

  FriendlyRaceOptions options_;
  Context context_;
  std::map<std::string, Pending> offers_;  // by the line's id
  std::map<std::string, Race> racing_;     // by the session's id
};

}  // namespace korvask::server
