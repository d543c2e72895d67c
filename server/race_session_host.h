#pragma once
// One race session as the local backend hosts it: the session's clock, time ticks, the
// session's set-up ("SessionData" with the seed and the trophy amounts, one "EnterMember" per
// member, "OnSessionStart"), every remote call sent back to all connected members (its sender
// included) stamped with the session time in one order, "Finish" and "Giveup", then
// "FinishedGame" and the close frame; "ExitMember" when a member drops. Deliveries can be
// delayed and jittered (in order, as over one connection). A plain object: fed with the
// clients' binary messages and the time; what it sends goes through the send callback.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvask::server {

struct RaceSessionSettings {
  int32_t seed = 1;
  int32_t winTrophy = 10;
  int32_t loseTrophy = 5;
  double tickPeriod = 0.1;   // flagged time ticks
  double loadingTime = 0.5;  // session seconds during which clients send no remote calls
  // Delivery to each member: `delay` plus up to `jitter` seconds, never overtaking.
  double delay = 0.0;
  double jitter = 0.0;
  uint32_t jitterSeed = 7;
};

class RaceSessionHost {
 public:
  // (the member's account id, one binary message of kind 10).
  using Send = std::function<void(const std::string& accountId, std::vector<uint8_t> message)>;

  // `members`: the members' JSON objects as the match reply gives them ("PlayerId", "TeamId",
  // "AccountId", "Type" 1 player / 2 bot, ...). Bots have no connection.
  RaceSessionHost(std::string sessionId, nlohmann::json config, std::vector<nlohmann::json> members,
                  RaceSessionSettings settings, Send send);

  const std::string& SessionId() const { return sessionId_; }
  int32_t IdHash() const { return idHash_; }
  // Sends the loading frame, "SessionData", the members and "OnSessionStart".
  void Start(double now);
  // Ticks and due deliveries.
  void Advance(double now);
  // One binary message from a member; a bad one is dropped with a reason in `LastError`.
  void OnBytes(const std::string& accountId, std::span<const uint8_t> message, double now);
  // The member's connection ended: "ExitMember" to the others.
  void MemberDropped(const std::string& accountId, double now);

  float SessionTime(double now) const;
  bool Started() const { return started_; }
  bool Closed() const { return closed_; }
  // The members that race with a connection of their own.
  std::vector<std::string> HumanAccounts() const;
  bool IsMember(const std::string& accountId) const;
  // Remote calls relayed so far, and deliveries not yet made.
  size_t RelayedCalls() const { return relayedCalls_; }
  size_t PendingDeliveries() const;
  const std::string& LastError() const { return lastError_; }
  size_t DroppedFrames() const { return droppedFrames_; }
  // Frames of members that came while the session was not running (ignored).
  size_t LateFrames() const { return lateFrames_; }
  // The server's result, once sent.
  const nlohmann::json& FinishResult() const { return finishResult_; }

 private:
  struct Member {
    nlohmann::json json;
    int32_t playerId = 0;
    int32_t teamId = 0;
    std::string accountId;
    bool bot = false;
    bool connected = true;
    bool finished = false;
    bool gaveUp = false;
    std::deque<std::pair<double, std::vector<uint8_t>>> outbox;
    double lastDue = 0;
  };
  float Stamp(double now);
  void Broadcast(const std::vector<uint8_t>& inner, double now);
  void BroadcastControl(const nlohmann::json& message, double now);
  void HandleControl(Member& from, const std::string& text, double now);
  void CheckFinished(double now);
  void Drop(std::string reason);
  Member* Find(const std::string& accountId);

  std::string sessionId_;
  int32_t idHash_;
  nlohmann::json config_;
  std::vector<Member> members_;
  RaceSessionSettings settings_;
  Send send_;
  std::mt19937 jitterRng_;
  double start_ = 0;
  bool started_ = false;
  bool closed_ = false;
  float lastStamp_ = 0;
  double nextTick_ = 0;
  size_t relayedCalls_ = 0;
  size_t droppedFrames_ = 0;
  size_t lateFrames_ = 0;
  std::string lastError_;
  std::map<int32_t, float> teamScores_;
  nlohmann::json finishResult_;
};

}  // namespace korvask::server
