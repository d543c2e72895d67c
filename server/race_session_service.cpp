/*
 * Connects client sessions to the race sessions they belong to and drives those races from a
 * timer. Host() creates a race and BindAccount() ties a connection to an account; Tick() starts a
 * race when its players are all connected, advances it and removes it some time after it ended.
 * OnBytes() routes a frame by its session hash and the sender's account. The hosts and the account
 * maps are shared between threads and guarded by mutex_, while the clock offset is atomic.
 */
#include "server/race_session_service.h"

#include "core/byte_codec.h"

namespace korvask::server {

RaceSessionService::RaceSessionService() : RaceSessionService(Options{}) {}
RaceSessionService::RaceSessionService(Options options) : options_(options) {}

// Session time: the steady clock plus whatever AdvanceClock() has added. Races run on this, while
// the removal of finished ones uses RealNow().
double RaceSessionService::Now() const { return RealNow() + advanced_.load(std::memory_order_relaxed); }

double RaceSessionService::RealNow() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

void RaceSessionService::AdvanceClock(double seconds) {
  // Written as a negation so that NaN is refused along with zero and negative values; the clock
  // can only move ahead.
  if (!(seconds > 0.0)) return;
  double seen = advanced_.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen` and tries again, so no advance is lost: 5 and 10 added at
  // once from two threads end at 15.
  while (!advanced_.compare_exchange_weak(seen, seen + seconds, std::memory_order_relaxed)) {
  }
}

// Applies to races hosted afterwards; a RaceSessionHost works on its own copy of the settings.
void RaceSessionService::SetDelivery(double delay, double jitter) {
  std::lock_guard lock(mutex_);
  options_.settings.delay = delay;
  options_.settings.jitter = jitter;
}

void RaceSessionService::Host(std::string sessionId, nlohmann::json config, std::vector<nlohmann::json> members) {
  std::lock_guard lock(mutex_);
  // Hosting the same id again leaves the race that is already there untouched.
  if (hosts_.count(sessionId) != 0) return;
  // Capturing `this` is sound because the hosts that keep this callback are owned by the service.
  // A message to an account without an open session is discarded.
  auto send = [this](const std::string& account, std::vector<uint8_t> message) {
    // Called with mutex_ held, from the io thread or from Host's caller.
    const auto it = sessionOf_.find(account);
    if (it == sessionOf_.end()) return;
    if (const auto session = it->second.lock(); session && session->IsOpen())
      session->SendBytes(std::move(message), false);
  };
  // The race's seed is the one matchmaking gave the first member's input.
  RaceSessionSettings settings = options_.settings;
  if (!members.empty()) {
    const auto flex = members.front().find("FlexData");
    if (flex != members.front().end() && flex->is_object()) {
      const auto seed = flex->find("seed");
      // A missing seed, or one that is no integer, leaves the configured one in place.
      if (seed != flex->end() && seed->is_number_integer()) settings.seed = seed->get<int32_t>();
    }
  }
  // The key needs a copy of its own: sessionId is moved from in the same call, and the order in
  // which arguments are evaluated is not fixed.
  const std::string id = sessionId;
  hosts_.emplace(id, std::make_unique<RaceSessionHost>(std::move(sessionId), std::move(config), std::move(members),
                                                       settings, std::move(send)));
}

void RaceSessionService::BindAccount(const std::shared_ptr<ClientSession>& session, std::string accountId) {
  std::lock_guard lock(mutex_);
  // Keyed by the bare pointer, so OnClose() must erase the entry before another session can get
  // the same address.
  accountOf_[session.get()] = accountId;
  sessionOf_[accountId] = session;
}

// Copies the values out under the lock, so the caller holds nothing that a later tick could change
// or remove.
std::optional<RaceSessionService::Snapshot> RaceSessionService::Inspect(const std::string& sessionId) {
  std::lock_guard lock(mutex_);
  const auto it = hosts_.find(sessionId);
  if (it == hosts_.end()) return std::nullopt;
  const RaceSessionHost& h = *it->second;
  Snapshot s;
  s.sessionTime = h.SessionTime(Now());
  s.started = h.Started();
  s.closed = h.Closed();
  s.relayedCalls = h.RelayedCalls();
  s.droppedFrames = h.DroppedFrames();
  s.lastError = h.LastError();
  s.finishResult = h.FinishResult();
  return s;
}

size_t RaceSessionService::DroppedFrames() {
  std::lock_guard lock(mutex_);
  // Includes frames that found no race and those dropped by races already removed, so the total
  // does not fall when a race goes.
  size_t n = unrouted_ + removedDropped_;
  for (const auto& [id, h] : hosts_) n += h->DroppedFrames();
  return n;
}

void RaceSessionService::OnBytes(const std::shared_ptr<ClientSession>& session, const std::vector<uint8_t>& bytes) {
  // Frames too short to hold the kind byte and the hash, or of another kind, are left alone and
  // not counted.
  if (bytes.size() < 5 || bytes[0] != 10) return;
  std::lock_guard lock(mutex_);
  const auto account = accountOf_.find(session.get());
  if (account == accountOf_.end()) {
    ++unrouted_;
    return;
  }
  Velmo::Core::ByteReader r(bytes);
  r.ReadByte();
  const int32_t hash = r.ReadInt32();
  for (auto& [id, host] : hosts_) {
    // Two session ids can share a hash, so the sender must also be a member.
    if (host->IdHash() != hash || !host->IsMember(account->second)) continue;
    host->OnBytes(account->second, bytes, Now());
    return;
  }
  ++unrouted_;
}

void RaceSessionService::OnClose(const std::shared_ptr<ClientSession>& session, CloseReason) {
  std::lock_guard lock(mutex_);
  const auto account = accountOf_.find(session.get());
  if (account == accountOf_.end()) return;
  // Copied because the erase on the next line destroys the original.
  const std::string name = account->second;
  accountOf_.erase(account);
  // If the account has since been bound to a newer connection, that entry belongs to it and must
  // stay.
  if (const auto it = sessionOf_.find(name); it != sessionOf_.end() && it->second.lock() == session)
    sessionOf_.erase(it);
  // Races without this member ignore the call.
  for (auto& [id, host] : hosts_) host->MemberDropped(name, Now());
}

void RaceSessionService::Start(Server& server) {
  timer_ = std::make_unique<boost::asio::steady_timer>(server.io());
  Schedule();
}

void RaceSessionService::Stop() {
  // Set before the cancel, so that a Tick() whose timer has already fired does not arm it again.
  stopped_ = true;
  if (timer_) timer_->cancel();
}

// Arms the timer for a single turn, and Tick() calls it again when done, so turns never overlap
// and the period counts from the end of one to the next.
void RaceSessionService::Schedule() {
  if (stopped_) return;
  timer_->expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(options_.advancePeriod)));
  timer_->async_wait([weak = weak_from_this()](const boost::system::error_code& ec) {
    if (ec) return;
    if (const auto self = weak.lock()) self->Tick();
  });
}

void RaceSessionService::Tick() {
  {
    std::lock_guard lock(mutex_);
    const double now = Now();
    for (auto& [id, host] : hosts_) {
      if (!host->Started()) {
        bool ready = true;
        // Each player must be bound to a session that still exists. A race with only bots has
        // nobody to wait for and starts on its first turn.
        for (const auto& account : host->HumanAccounts()) {
          const auto it = sessionOf_.find(account);
          ready = ready && it != sessionOf_.end() && !it->second.expired();
        }
        if (ready) host->Start(now);
      }
      host->Advance(now);
    }
    RemoveFinished();
  }
  Schedule();
}

void RaceSessionService::RemoveFinished() {
  // On the real clock: moving the session clock ahead must not cut a test's look at the result.
  const double now = RealNow();
  for (auto it = hosts_.begin(); it != hosts_.end();) {
    const RaceSessionHost& host = *it->second;
    // A closed race with queued frames still needs Advance() to deliver them, so the grace period
    // starts only when none are left.
    if (!host.Closed() || host.PendingDeliveries() != 0) {
      ++it;
      continue;
    }
    // The first visit stores the time and later visits read the same one back. With a grace of 5
    // seconds, a race first seen done at 12.0 goes on the first turn at 17.0 or later.
    const double since = deliveredAt_.try_emplace(it->first, now).first->second;
    if (now - since < options_.finishedGrace) {
      ++it;
      continue;
    }
    // Saves the count before the host is destroyed, for DroppedFrames().
    removedDropped_ += host.DroppedFrames();
    // Must come before the erase below, which invalidates the key that `it` refers to.
    deliveredAt_.erase(it->first);
    it = hosts_.erase(it);
  }
}

}  // namespace korvask::server
