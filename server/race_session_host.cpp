/*
 * Runs one race session as a state machine driven from outside: Start() opens it, Advance() moves
 * it on, OnBytes() takes members' frames and MemberDropped() their departures. Whatever goes out
 * passes through Broadcast(), which sends at once or queues per member until Advance() finds it
 * due. Stamp() gives outgoing frames one session time that never runs backwards. CheckFinished()
 * closes the session once no connected player is still racing; queued frames are still delivered
 * after that. The class takes no locks, so its caller must serialize the calls.
 */
#include "server/race_session_host.h"

#include <algorithm>
#include <stdexcept>

#include "core/byte_codec.h"
#include "core/util.h"
#include "engine/json_reader.h"

namespace korvask::server {

namespace {

constexpr uint8_t kSessionFrame = 10;
// Largest inner frame accepted from a member: 1,048,576 bytes.
constexpr size_t kMaxInner = size_t{1} << 20;

// Wraps an inner frame as kind byte, session hash, inner length, inner bytes, the same layout that
// OnBytes() unpacks.
std::vector<uint8_t> Outer(int32_t hash, const std::vector<uint8_t>& inner) {
  Velmo::Core::ByteWriter w;
  w.WriteByte(kSessionFrame);
  w.WriteInt32(hash);
  w.WriteInt32(static_cast<int32_t>(inner.size()));
  w.WriteBytes(inner);
  return w.Take();
}

// Start() uses it with kind 5 for the loading time and CheckFinished() with kind 6 as the last
// frame of a session.
std::vector<uint8_t> TimeFrame(uint8_t kind, float t) {
  Velmo::Core::ByteWriter w;
  w.WriteByte(kind);
  w.WriteFloat(t);
  return w.Take();
}

}  // namespace

// The hash is computed from sessionId_, not from the parameter, which has been moved from by then;
// this needs sessionId_ to stay declared before idHash_.
RaceSessionHost::RaceSessionHost(std::string sessionId, nlohmann::json config, std::vector<nlohmann::json> members,
                                 RaceSessionSettings settings, Send send)
    : sessionId_(std::move(sessionId)),
      idHash_(Velmo::Core::Util::CalculateHash(sessionId_)),
      config_(std::move(config)),
      settings_(settings),
      send_(std::move(send)),
      jitterRng_(settings.jitterSeed) {
  for (auto& json : members) {
    Member m;
    m.playerId = Velmo::Core::Util::AsIntDef(json, "PlayerId", 0);
    m.teamId = Velmo::Core::Util::AsIntDef(json, "TeamId", 0);
    m.accountId = Velmo::Core::Util::AsStringDef(json, "AccountId", "");
    // A member without a "Type" counts as a player.
    m.bot = Velmo::Core::Util::AsIntDef(json, "Type", 1) != 1;
    // Bots are never connected, so Broadcast() passes them over and CheckFinished() does not wait
    // for them.
    m.connected = !m.bot;
    // Moved only after the fields above have been read from it.
    m.json = std::move(json);
    members_.push_back(std::move(m));
  }
}

float RaceSessionHost::SessionTime(double now) const { return started_ ? static_cast<float>(now - start_) : 0.0f; }

// The time put on outgoing frames. If the clock gives 5.2 after a stamp of 5.5, the stamp stays
// 5.5, so receivers never see time go back.
float RaceSessionHost::Stamp(double now) {
  lastStamp_ = std::max(lastStamp_, SessionTime(now));
  return lastStamp_;
}

// Bots are skipped even if they carry an account id. The pointer stays valid because members_ does
// not change after construction.
RaceSessionHost::Member* RaceSessionHost::Find(const std::string& accountId) {
  for (auto& m : members_)
    if (!m.bot && m.accountId == accountId) return &m;
  return nullptr;
}

bool RaceSessionHost::IsMember(const std::string& accountId) const {
  return std::any_of(members_.begin(), members_.end(),
                     [&](const Member& m) { return !m.bot && m.accountId == accountId; });
}

std::vector<std::string> RaceSessionHost::HumanAccounts() const {
  std::vector<std::string> out;
  for (const auto& m : members_)
    if (!m.bot) out.push_back(m.accountId);
  return out;
}

// RaceSessionService keeps a closed session until this reaches zero, so the final frames are not
// lost.
size_t RaceSessionHost::PendingDeliveries() const {
  size_t n = 0;
  for (const auto& m : members_) n += m.outbox.size();
  return n;
}

void RaceSessionHost::Broadcast(const std::vector<uint8_t>& inner, double now) {
  const auto message = Outer(idHash_, inner);
  std::uniform_real_distribution<double> jitter(0.0, settings_.jitter);
  for (auto& m : members_) {
    if (!m.connected) continue;
    // Sending directly is right only with an empty outbox; otherwise this message would overtake
    // those still queued.
    if (settings_.delay <= 0 && settings_.jitter <= 0 && m.outbox.empty()) {
      send_(m.accountId, message);
      continue;
    }
    // Each member gets a jitter of its own, and the due time never falls below the one before.
    // With delay 0.2, a message at 1.00 that draws 0.09 is due at 1.29; one at 1.05 that draws
    // 0.01 would be due at 1.26 and is raised to 1.29.
    const double due = std::max(m.lastDue, now + settings_.delay + (settings_.jitter > 0 ? jitter(jitterRng_) : 0.0));
    m.lastDue = due;
    m.outbox.emplace_back(due, message);
  }
}

// Outgoing control frames carry a stamp between the kind and the length; the incoming ones read in
// OnBytes() have none.
void RaceSessionHost::BroadcastControl(const nlohmann::json& message, double now) {
  const std::string text = message.dump();
  Velmo::Core::ByteWriter w;
  w.WriteByte(2);
  w.WriteFloat(Stamp(now));
  w.WriteInt32(static_cast<int32_t>(text.size()));
  w.WriteBytes(text);
  Broadcast(w.Take(), now);
}

void RaceSessionHost::Start(double now) {
  if (started_) return;
  // Set before the first broadcast, because SessionTime() gives 0 until then and Advance() below
  // would send no tick.
  started_ = true;
  start_ = now;
  // Makes the first tick due at once; the Advance() at the end sends it behind the set-up
  // messages.
  nextTick_ = now;
  if (settings_.loadingTime > 0) Broadcast(TimeFrame(5, static_cast<float>(settings_.loadingTime)), now);
  nlohmann::json data = {
      {"Type", "SessionData"},
      {"Seed", settings_.seed},
      {"GameSession", {{"Config", config_}, {"KeyEntities", "[]"}, {"DataEntities", "[]"}}},
      {"ClientFlexData", {{"winTrophy", settings_.winTrophy}, {"loseTrophy", settings_.loseTrophy}}},
  };
  BroadcastControl(data, now);
  for (const auto& m : members_) BroadcastControl({{"Type", "EnterMember"}, {"Member", m.json}}, now);
  BroadcastControl({{"Type", "OnSessionStart"}}, now);
  Advance(now);
}

void RaceSessionHost::Advance(double now) {
  if (started_ && !closed_) {
    // Ticks missed by a late turn (or a clock moved ahead) would all carry this one time: one goes.
    if (nextTick_ + settings_.tickPeriod < now) nextTick_ = now;
    // A delay shorter than one period keeps the rhythm: with a period of 0.1 and a tick due at
    // 2.0, a turn at 2.05 sends it and the next stays due at 2.1. After a longer gap, say a turn
    // at 5.0, one tick goes and the next is due at 5.1. The period must be above zero or the loop
    // would not end.
    while (nextTick_ <= now) {
      nextTick_ += settings_.tickPeriod;
      Velmo::Core::ByteWriter w;
      w.WriteByte(0);
      w.WriteByte(1);
      w.WriteFloat(Stamp(now));
      Broadcast(w.Take(), now);
    }
  }
  // Runs for a closed session too, so that the result and the close frame still reach delayed
  // members. Due times never fall within an outbox, so looking at the front is enough.
  for (auto& m : members_) {
    while (!m.outbox.empty() && m.outbox.front().first <= now) {
      auto message = std::move(m.outbox.front().second);
      m.outbox.pop_front();
      if (m.connected) send_(m.accountId, std::move(message));
    }
  }
}

// Counts the frame and keeps only the latest reason; the session itself goes on.
void RaceSessionHost::Drop(std::string reason) {
  ++droppedFrames_;
  lastError_ = std::move(reason);
}

void RaceSessionHost::OnBytes(const std::string& accountId, std::span<const uint8_t> message, double now) {
  Member* from = Find(accountId);
  if (from == nullptr) return Drop("not a member of the session");
  if (!started_ || closed_) {
    ++lateFrames_;  // what was on its way when the session closed, or sent before it opened
    return;
  }
  try {
    Velmo::Core::ByteReader r(message);
    if (r.ReadByte() != kSessionFrame) return Drop("not a session frame");
    if (r.ReadInt32() != idHash_) return Drop("wrong session hash");
    const int32_t length = r.ReadInt32();
    // The lower bound leaves room for the kind byte read next, and it is tested before the casts,
    // which would turn a negative length into a huge one.
    if (length < 1 || static_cast<size_t>(length) > kMaxInner || static_cast<size_t>(length) > r.Remaining())
      return Drop("bad frame length");
    const uint8_t kind = r.ReadByte();
    // A remote call is rebuilt rather than passed on: the stamp and the player id come from the
    // host, so a member cannot speak for another. The object id, the sender's time and the payload
    // are kept as they came.
    if (kind == 1) {
      const int32_t objectId = r.ReadInt32();
      const float senderTime = r.ReadFloat();
      const int32_t n = r.ReadInt32();
      if (n < 0 || static_cast<size_t>(n) > r.Remaining()) return Drop("bad call length");
      Velmo::Core::ByteWriter w;
      w.WriteByte(1);
      w.WriteFloat(Stamp(now));
      w.WriteInt32(from->playerId);
      w.WriteInt32(objectId);
      w.WriteFloat(senderTime);
      w.WriteInt32(n);
      w.WriteBytes(r.ReadBytes(n));
      ++relayedCalls_;
      Broadcast(w.Take(), now);
    } else if (kind == 2) {
      const int32_t n = r.ReadInt32();
      if (n < 0 || static_cast<size_t>(n) > r.Remaining()) return Drop("bad control length");
      const auto bytes = r.ReadBytes(n);
      HandleControl(*from, std::string(bytes.begin(), bytes.end()), now);
    } else {
      Drop("unknown frame kind " + std::to_string(kind));
    }
  } catch (const std::exception& e) {
    Drop(std::string("truncated frame: ") + e.what());
  }
}

void RaceSessionHost::HandleControl(Member& from, const std::string& text, double now) {
  const auto message = engine::ReadJson(text);
  if (!message.is_object()) return Drop("control message is no JSON object");
  const std::string type = Velmo::Core::Util::AsStringDef(message, "Type", "");
  if (type == "Finish") {
    // Repeats are ignored without being counted as dropped frames.
    if (from.finished) return;  // one report per member
    from.finished = true;
    const auto info = message.find("Info");
    if (info != message.end() && info->is_object()) {
      const auto scores = info->find("TeamsScore");
      if (scores != info->end() && scores->is_array())
        for (const auto& s : *scores) {
          const int32_t team = Velmo::Core::Util::AsIntDef(s, "TeamId", 0);
          const float score = static_cast<float>(Velmo::Core::Util::AsDoubleDef(s, "Score", -1.0));
          const auto known = teamScores_.find(team);
          // The first score of zero or more for a team stands, and a negative one only holds the
          // place. If reports give -1, then 42.5, then 40, the result is 42.5. A missing "Score"
          // reads as -1.
          if (known == teamScores_.end() || (known->second < 0 && score >= 0)) teamScores_[team] = score;
        }
    }
    CheckFinished(now);
  } else if (type == "Giveup") {
    if (from.gaveUp) return;
    from.gaveUp = true;
    BroadcastControl({{"Type", "GiveupMember"}, {"PlayerId", from.playerId}}, now);
    CheckFinished(now);
  } else {
    Drop("unknown control message " + type);
  }
}

void RaceSessionHost::MemberDropped(const std::string& accountId, double now) {
  Member* m = Find(accountId);
  if (m == nullptr || !m->connected) return;
  // Cleared before the broadcast, so "ExitMember" goes only to those who remain, and
  // CheckFinished() no longer waits for this member.
  m->connected = false;
  m->outbox.clear();
  if (!started_ || closed_) return;
  BroadcastControl({{"Type", "ExitMember"}, {"PlayerId", m->playerId}}, now);
  CheckFinished(now);
}

// Called after each finish, give-up or departure. With two players, one finished and one still
// racing, it returns; when the second gives up or drops, the session closes. It also closes when
// no player is connected any more.
void RaceSessionHost::CheckFinished(double now) {
  if (closed_) return;
  for (const auto& m : members_)
    if (!m.bot && m.connected && !m.finished && !m.gaveUp) return;
  nlohmann::json teams = nlohmann::json::array();
  // Ordered by team id, since teamScores_ is a map. A team that no report named does not appear.
  for (const auto& [team, score] : teamScores_)
    teams.push_back({{"TeamId", team}, {"Score", score}, {"ClientFlexData", nlohmann::json::object()}});
  nlohmann::json membersInfo = nlohmann::json::array();
  for (const auto& m : members_) {
    auto j = m.json;
    j["Left"] = !m.bot && !m.connected;
    j["Giveup"] = m.gaveUp;
    membersInfo.push_back(std::move(j));
  }
  const float t = Stamp(now);
  finishResult_ = {{"KeyEntities", "[]"},
                   {"DataEntities", "[]"},
                   {"ClientFlexData", {{"winTrophy", settings_.winTrophy}, {"loseTrophy", settings_.loseTrophy}}},
                   {"SessionId", sessionId_},
                   {"SessionTime", t},
                   {"TeamsInfo", teams},
                   {"MembersInfo", membersInfo}};
  BroadcastControl({{"Type", "FinishedGame"}, {"FinishResult", finishResult_}}, now);
  Broadcast(TimeFrame(6, Stamp(now)), now);
  // From here on ticks stop and members' frames count as late. Setting it last does not hold back
  // the two broadcasts above, which do not look at it.
  closed_ = true;
}

}  // namespace korvask::server
