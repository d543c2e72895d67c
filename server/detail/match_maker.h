#pragma once
// Matchmaking on the local backend: players asking "Match.Make" under one match name are paired
// two by two into a game session; a player left alone for the bot wait gets a bot member. Every
// member of a session has its own player id and team. Runs on the server's io thread.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvask::server {

class MatchMaker {
 public:
  using Clock = std::chrono::steady_clock;
  // The match reply for this entrant: {"Status": "Success", "GameSession": {...}} or a failure.
  using Reply = std::function<void(const nlohmann::json& result)>;

  struct Entrant {
    std::string accountId;
    // The member as the session lists it, without "PlayerId" and "TeamId" (given at pairing).
    nlohmann::json member;
    Reply reply;
  };

  explicit MatchMaker(std::chrono::milliseconds botWait = std::chrono::seconds(10),
                      uint64_t seed = std::random_device{}());

  // Queues the entrant (replacing an earlier wait of the same account, whose request is answered
  // as cancelled); pairs at once when another player waits under the same name.
  void Enqueue(const std::string& matchName, Entrant entrant, Clock::time_point now = Clock::now());
  // Takes the account out of every queue; false when it was not waiting.
  bool Cancel(const std::string& accountId);
  // Gives a bot to every entrant that waited longer than the bot wait.
  void Tick(Clock::time_point now = Clock::now());
  // The running session the account is a member of: {"Id", "Config"}; none otherwise.
  std::optional<nlohmann::json> ActiveSessionOf(const std::string& accountId) const;
  // The account left: it no longer counts for running sessions.
  void Leave(const std::string& accountId);
  size_t Waiting() const;
  // A race's seed and scene, drawn as a formed session draws them.
  std::pair<int32_t, std::string> DrawRace();
  // Forms one session of these entrants at once (no queue, no bot), with the given seed and
  // scene in the first member's input tree; each entrant's reply gets the session.
  void FormNow(const std::string& matchName, std::vector<Entrant> entrants, int32_t seed, const std::string& scene);
  void SetBotWait(std::chrono::milliseconds wait) { botWait_ = wait; }

  // Called with every session formed (for the accounts' match histories).
  std::function<void(const nlohmann::json& session, const std::string& matchName)> onSession;

 private:
  struct Waiter {
    Entrant entrant;
    Clock::time_point since;
  };
  void Form(const std::string& matchName, std::vector<Waiter> players, bool withBot,
            std::optional<std::pair<int32_t, std::string>> race = std::nullopt);

  std::chrono::milliseconds botWait_;
  std::mt19937_64 random_;
  std::map<std::string, std::deque<Waiter>> queues_;
  std::map<std::string, nlohmann::json> sessions_;           // by session id
  std::map<std::string, std::vector<std::string>> members_;  // session id -> human account ids
  uint64_t nextSession_ = 1;
};

}  // namespace korvask::server
