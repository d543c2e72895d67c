/*
 * Keeps a countdown in two places: a live OnlineTimer in the list and a node in the client
 * document. Add and Reset write both, Rebuild recreates the live timers from the nodes, and
 * FrameCheck turns expiry into a Finish call. Nothing ticks down; the time left is worked out from
 * the start time and the list's clock whenever it is asked for. A timer holds its list weakly, so
 * its methods lock that pointer first and cope with a list that has gone.
 */
#include "network/online_timer.h"

#include <algorithm>
#include <climits>

namespace Zandrel {

using Velmo::Core::CTime;
using Velmo::Core::DateTime;
using Velmo::Core::TimeSpan;
using Velmo::Data::FlexData;

// --- OnlineTimer --------------------------------------------------------------------------------

OnlineTimer::OnlineTimer(std::weak_ptr<OnlineTimerList> list, std::string normalisedKey)
    : key(std::move(normalisedKey)), list_(std::move(list)) {}

FlexData& OnlineTimer::flexData() const {
  const auto list = list_.lock();
  if (!list) {
    // The list went with its facade; the timer keeps a node of its own.
    static thread_local FlexData::Ptr orphan = FlexData::New();
    return (*orphan)[key];
  }
  return list->Node(key);
}

double OnlineTimer::elapsedTime() const {
  const auto list = list_.lock();
  const DateTime now = list ? list->Now() : DateTime::UtcNow();
  return (now - startDateTime).TotalSeconds();
}

CTime OnlineTimer::RemainTime() const { return CTime::FromSeconds(static_cast<double>(time) - elapsedTime()); }

int64_t OnlineTimer::RemainSeconds() const {
  const double left = static_cast<double>(time) - elapsedTime();
  // Casting a double outside the 64-bit range is undefined, hence the floor first. The cast cuts
  // toward zero: 0.6 s left gives 0, which Rebuild and FrameCheck count as due.
  return left <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(left);
}

void OnlineTimer::Reset() { Reset(CTime::FromSeconds(static_cast<double>(time))); }

void OnlineTimer::Reset(TimeSpan span) { Reset(CTime::FromSeconds(span.TotalSeconds())); }

void OnlineTimer::Reset(const CTime& newTime) {
  finished = false;
  const auto list = list_.lock();
  if (!list || !list->Has(key)) return;
  FlexData& node = flexData();
  node["exist"].asBool(true);
  node["time"].asFloat(static_cast<float>(newTime.TotalSecondes()));
  node["startTime"].asDatetime(list->Now());
  // Reading the node back gives the timer the same values a later Rebuild would load: a stored
  // 90.7 makes time 90.
  Load(node);
}

void OnlineTimer::Remove() {
  if (const auto list = list_.lock()) list->Remove(key);
}

void OnlineTimer::Finish() {
  // Marked before the listeners run, so a listener may Reset the timer and the cleared mark
  // survives. The document is not written, so a Rebuild lists the timer again as finished until it
  // is reset or removed.
  finished = true;
  onFinished.Raise(*this);
}

void OnlineTimer::SetOnFinished(OnFinishOnlineTimer::Handler handler, bool add) {
  if (!add) onFinished.Clear();
  onFinished.Subscribe(std::move(handler));
}

void OnlineTimer::Load(FlexData& node) {
  time = static_cast<int64_t>(node["time"].asFloat());
  startDateTime = node["startTime"].asDatetime();
}

// --- OnlineTimerList ----------------------------------------------------------------------------

std::shared_ptr<OnlineTimerList> OnlineTimerList::Make(DocumentSource document, Clock now) {
  // The constructor is private, so make_shared cannot be used; the list must live in a shared_ptr
  // because Add and Rebuild hand weak_from_this to their timers.
  return std::shared_ptr<OnlineTimerList>(new OnlineTimerList(std::move(document), std::move(now)));
}

// "shop/box.1" becomes "shop_box_1". Normalising twice changes nothing, so a timer's own key can
// be passed back in.
std::string OnlineTimerList::NormaliseKey(std::string_view key) {
  std::string out(key);
  std::replace(out.begin(), out.end(), '/', '_');
  std::replace(out.begin(), out.end(), '.', '_');
  return out;
}

FlexData& OnlineTimerList::Timers() const {
  // Asked for on each call, so a newly supplied document is used from then on. The source must
  // keep it alive, since the returned reference outlives this local pointer.
  FlexData::Ptr doc = document_ ? document_() : nullptr;
  if (!doc) {
    auto& self = const_cast<OnlineTimerList&>(*this);
    if (!self.fallback_) self.fallback_ = FlexData::New();
    doc = self.fallback_;
  }
  return (*doc)["Timers"];
}

FlexData& OnlineTimerList::Node(std::string_view normalisedKey) const { return Timers()[normalisedKey]; }

void OnlineTimerList::Write(FlexData& node, int64_t seconds, DateTime start) {
  node["exist"].asBool(true);
  // A float holds whole seconds exactly up to 16,777,216, about 194 days; longer durations may be
  // rounded.
  node["time"].asFloat(static_cast<float>(seconds));
  node["startTime"].asDatetime(start);
}

std::shared_ptr<OnlineTimer> OnlineTimerList::Add(std::string_view rawKey, int64_t seconds) {
  const std::string key = NormaliseKey(rawKey);
  // A listed timer also keeps its start time and finished mark, so adding it again does not
  // restart it.
  if (auto listed = Get(key)) return listed;
  auto timer = std::make_shared<OnlineTimer>(weak_from_this(), key);
  timer->time = seconds;
  timer->startDateTime = Now();
  Write(Node(key), seconds, timer->startDateTime);
  timers_.emplace_back(key, timer);
  return timer;
}

std::shared_ptr<OnlineTimer> OnlineTimerList::Get(std::string_view rawKey) const {
  const std::string key = NormaliseKey(rawKey);
  for (const auto& [k, t] : timers_)
    if (k == key) return t;
  return nullptr;
}

std::vector<std::shared_ptr<OnlineTimer>> OnlineTimerList::All() const {
  std::vector<std::shared_ptr<OnlineTimer>> out;
  out.reserve(timers_.size());
  for (const auto& entry : timers_) out.push_back(entry.second);
  return out;
}

void OnlineTimerList::Remove(std::string_view rawKey) {
  // This copy must come before the erase: a timer passes a view of its own key, which may be freed
  // with it, and the key is still needed for the node.
  const std::string key = NormaliseKey(rawKey);
  const auto it = std::find_if(timers_.begin(), timers_.end(), [&](const auto& e) { return e.first == key; });
  if (it == timers_.end()) return;
  timers_.erase(it);
  Node(key)["exist"].asBool(false);
}

void OnlineTimerList::Reset(std::string_view key, const CTime& newTime) {
  if (auto timer = Get(key)) timer->Reset(newTime);
}

void OnlineTimerList::Rebuild() {
  std::lock_guard lock(mutex_);
  // New timer objects replace the old ones and listeners are not carried over, so code holding a
  // timer must fetch it and subscribe again.
  timers_.clear();
  FlexData& timers = Timers();
  for (const std::string& name : timers.GetProperties()) {
    FlexData& node = timers[name];
    if (!node["exist"].asBool()) continue;
    const std::string key = NormaliseKey(name);
    // Two stored names that normalise alike: the first one is kept.
    if (std::any_of(timers_.begin(), timers_.end(), [&](const auto& e) { return e.first == key; })) continue;
    auto timer = std::make_shared<OnlineTimer>(weak_from_this(), key);
    timer->Load(node);
    if (timer->RemainSeconds() <= 0) timer->Finish();
    timers_.emplace_back(key, std::move(timer));
  }
}

void OnlineTimerList::FrameCheck() {
  if (TimerOptimizer < kCheckEvery) {
    ++TimerOptimizer;
    return;
  }
  TimerOptimizer = 0;
  // A copy: a listener may add or remove timers while it runs.
  for (const auto& timer : All()) {
    if (timer->finished) continue;
    if (timer->RemainSeconds() <= 0) {
      timer->Finish();
      // One finish per check spreads the work: three due timers take three checks, 63 calls.
      // Finished ones stay listed and are skipped by their mark.
      return;
    }
  }
}

}  // namespace Zandrel
