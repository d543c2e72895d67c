/*
 * Pairs waiting players into sessions of two, or gives a player who has waited long enough a bot.
 * Enqueue, Tick and FormNow all end in Form, which builds the session, records it and answers the
 * players through their replies. Enqueue and Tick take a waiting player out of the queue before
 * they call Form. sessions_ and members_ share their keys, and a session stays recorded until its
 * last human has gone through Leave.
 */
#include "server/detail/match_maker.h"

#include <algorithm>

namespace korvask::server {
namespace {

constexpr const char* kScenes[] = {"City-logic", "1", "4", "5"};

// A duel request (its kind by name or by number) pairs only with another duel request.
bool IsDuel(const MatchMaker::Entrant& entrant) {
  const auto flex = entrant.member.find("FlexData");
  if (flex == entrant.member.end() || !flex->is_object()) return false;
  const auto kind = flex->find("matchType");
  if (kind == flex->end()) return false;
  return (kind->is_string() && *kind == "Duel") || (kind->is_number_integer() && *kind == 1);
}

}  // namespace

MatchMaker::MatchMaker(std::chrono::milliseconds botWait, uint64_t seed) : botWait_(botWait), random_(seed) {}

void MatchMaker::Enqueue(const std::string& matchName, Entrant entrant, Clock::time_point now) {
  // An account waits at most once: an earlier request, in whichever queue, is answered "Cancelled"
  // first.
  Cancel(entrant.accountId);
  auto& queue = queues_[matchName];
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (it->entrant.accountId == entrant.accountId || IsDuel(it->entrant) != IsDuel(entrant)) continue;
    Waiter partner = std::move(*it);
    queue.erase(it);
    // The player who was waiting goes first and so becomes PlayerId 1, whose FlexData carries the
    // seed and scene.
    Form(matchName, {std::move(partner), Waiter{std::move(entrant), now}}, false);
    return;
  }
  queue.push_back(Waiter{std::move(entrant), now});
}

bool MatchMaker::Cancel(const std::string& accountId) {
  for (auto& [name, queue] : queues_) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      if (it->entrant.accountId != accountId) continue;
      // The reply is moved out because erasing destroys the entry that holds it; by the time it
      // runs, the account is no longer queued.
      const Reply reply = std::move(it->entrant.reply);
      queue.erase(it);
      if (reply) reply({{"Status", "Cancelled"}, {"error", "Cancelled"}});
      return true;
    }
  }
  return false;
}

void MatchMaker::Tick(Clock::time_point now) {
  for (auto& [name, queue] : queues_) {
    // Entries are appended as they arrive, so the front has waited longest and the loop can stop
    // at the first one still within botWait_.
    while (!queue.empty() && now - queue.front().since >= botWait_) {
      Waiter alone = std::move(queue.front());
      queue.pop_front();
      Form(name, {std::move(alone)}, true);
    }
  }
}

std::pair<int32_t, std::string> MatchMaker::DrawRace() {
  // The mask keeps 31 bits, so the seed is never negative as an int32_t.
  const int32_t seed = static_cast<int32_t>(random_() & 0x7FFFFFFF);
  return {seed, kScenes[random_() % std::size(kScenes)]};
}

void MatchMaker::FormNow(const std::string& matchName, std::vector<Entrant> entrants, int32_t seed,
                         const std::string& scene) {
  // Form reads members[0] and so needs at least one player.
  if (entrants.empty()) return;
  std::vector<Waiter> players;
  for (auto& e : entrants) players.push_back(Waiter{std::move(e), Clock::now()});
  Form(matchName, std::move(players), false, std::make_pair(seed, scene));
}

void MatchMaker::Form(const std::string& matchName, std::vector<Waiter> players, bool withBot,
                      std::optional<std::pair<int32_t, std::string>> race) {
  const std::string id = "S" + std::to_string(nextSession_++) + "-" + std::to_string(random_() % 1000000);
  nlohmann::json members = nlohmann::json::array();
  int32_t playerId = 1, team = 0;
  std::vector<std::string> humans;
  if (!race) race = DrawRace();
  const int32_t seed = race->first;
  const std::string scene = race->second;
  for (auto& w : players) {
    // Works on a copy of the member and makes each one a team of its own: two players get PlayerId
    // 1 and 2, TeamId 0 and 1.
    nlohmann::json m = w.entrant.member;
    m["PlayerId"] = playerId++;
    m["TeamId"] = team++;
    m["Type"] = 1;
    m["Left"] = false;
    m["Giveup"] = false;
    humans.push_back(w.entrant.accountId);
    members.push_back(std::move(m));
  }
  if (withBot) {
    // The bot takes over the first player's input and resource. It is not added to `humans`, so it
    // does not keep a session recorded once the players have left.
    nlohmann::json input = players.front().entrant.member.value("FlexData", nlohmann::json::object());
    members.push_back({{"Nickname", "Bot" + std::to_string(random_() % 1000)},
                       {"Avatar", "{}"},
                       {"PlayerId", playerId++},
                       {"TeamId", team++},
                       {"AccountId", "BOT-" + id},
                       {"Type", 2},
                       {"FlexData", std::move(input)},
                       {"Left", false},
                       {"Giveup", false},
                       {"Resource", players.front().entrant.member.value("Resource", nlohmann::json::object())}});
  }
  // The first member's input tree carries what every client needs to start the same race.
  auto& first = members[0];
  if (!first.contains("FlexData") || !first["FlexData"].is_object()) first["FlexData"] = nlohmann::json::object();
  first["FlexData"]["seed"] = seed;
  first["FlexData"]["scene"] = {{"name", scene}};
  const nlohmann::json config = {
      {"Name", matchName}, {"Teams", static_cast<int>(members.size())}, {"TeamMembers", 1}, {"NetworkMode", 2}};
  // Copies the members, so it must come after the seed and scene are set, or the clients would not
  // receive them.
  const nlohmann::json session = {{"Id", id}, {"Config", config}, {"Members", members}};
  // Stored without the members, and ahead of onSession and the replies, so ActiveSessionOf already
  // finds the session when those run.
  sessions_[id] = {{"Id", id}, {"Config", config}};
  members_[id] = humans;
  if (onSession) onSession(session, matchName);
  const nlohmann::json reply = {{"Status", "Success"}, {"GameSession", session}};
  for (auto& w : players)
    if (w.entrant.reply) w.entrant.reply(reply);
}

std::optional<nlohmann::json> MatchMaker::ActiveSessionOf(const std::string& accountId) const {
  for (const auto& [id, accounts] : members_)
    if (std::find(accounts.begin(), accounts.end(), accountId) != accounts.end()) return sessions_.at(id);
  return std::nullopt;
}

void MatchMaker::Leave(const std::string& accountId) {
  for (auto it = members_.begin(); it != members_.end();) {
    auto& accounts = it->second;
    accounts.erase(std::remove(accounts.begin(), accounts.end(), accountId), accounts.end());
    if (accounts.empty()) {
      // sessions_ goes first because its key is read from the members_ entry that is erased next.
      sessions_.erase(it->first);
      it = members_.erase(it);
    } else {
      ++it;
    }
  }
}

size_t MatchMaker::Waiting() const {
  size_t n = 0;
  for (const auto& [name, queue] : queues_) n += queue.size();
  return n;
}

}  // namespace korvask::server
