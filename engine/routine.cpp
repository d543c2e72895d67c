/*
 * Keeps each started routine in a record keyed by id and resumes it in the phase its wait names.
 * Awaiting a wait type ends in Suspend, which stores the wait and the handle to resume in the
 * record; the phase functions at the end walk the records and resume those due. Nested routines
 * share the root's record, so a record holds one pending wait at a time.
 */
#include "engine/routine.h"

#include <array>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "engine/detail/world.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/time.h"

namespace engine {

struct RoutineRecord {
  uint64_t id = 0;
  Component* owner = nullptr;
  std::string name;
  Routine root;
  WaitKind kind = WaitKind::None;
  double until = 0.0;
  int64_t registeredFrame = 0;
  uint64_t registeredPhase = 0;
  std::function<bool()> pred;
  // The frame that suspended last, which may be a nested routine's and not the root's.
  std::coroutine_handle<> resume;
  bool done = false;
  // True while the coroutine is executing; its frame must not be destroyed then.
  bool running = false;
  bool stopRequested = false;
};

namespace {

struct Scheduler {
  std::map<uint64_t, std::unique_ptr<RoutineRecord>> records;
  uint64_t nextId = 1;
  uint64_t physicsPhase = 0;  // counts after-step phases
  uint64_t endPhase = 0;      // counts end-of-frame phases
};

Scheduler& S() { return State<Scheduler>(); }

void Finish(uint64_t id) {
  auto& records = S().records;
  auto it = records.find(id);
  if (it == records.end()) return;
  // Destroying the frame may run destructors that start or stop routines: detach first.
  std::unique_ptr<RoutineRecord> record = std::move(it->second);
  records.erase(it);
  record.reset();
}

// Clears the wait before resuming, so a kind that is still None afterwards means no new wait was
// registered and the record can go. The handle is copied first because the record's own is cleared
// too.
void ResumeRecord(RoutineRecord& r) {
  const uint64_t id = r.id;
  const auto handle = r.resume;
  r.kind = WaitKind::None;
  r.resume = {};
  r.pred = {};
  r.running = true;
  handle.resume();
  auto it = S().records.find(id);
  if (it == S().records.end()) return;
  RoutineRecord& after = *it->second;
  after.running = false;
  if (after.done || after.stopRequested || after.kind == WaitKind::None) Finish(id);
}

// Visits the routines there were when the phase began, in the order they were started. Ids only
// grow, so those started meanwhile come after `last`; after anything that may have started or
// stopped routines, the walk goes on from the next id.
template <class Due>
void RunPhase(Due&& due) {
  auto& records = S().records;
  if (records.empty()) return;
  const uint64_t last = records.rbegin()->first;
  for (auto it = records.begin(); it != records.end() && it->first <= last;) {
    const uint64_t id = it->first;
    RoutineRecord& r = *it->second;
    if (r.running || r.kind == WaitKind::None || !r.resume) {
      ++it;
      continue;
    }
    const bool callsOut = r.kind == WaitKind::Until;  // its condition is the game's code
    if (due(r))
      ResumeRecord(r);
    else if (!callsOut) {
      ++it;
      continue;
    }
    // The iterator may point at an erased record by now, but the id is still good. With records 3,
    // 5 and 8, if resuming 3 stops 5, the walk goes on at 8.
    it = records.upper_bound(id);
  }
}

// Freed routine frames of up to 1 KiB by size class (64 bytes apart), at most 256 of each, for
// this thread. Under AddressSanitizer every frame is its own allocation, so that a use after
// free stays visible.
#if defined(__SANITIZE_ADDRESS__)
#define KORVASK_FRAME_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVASK_FRAME_POOL 0
#endif
#endif
#ifndef KORVASK_FRAME_POOL
#define KORVASK_FRAME_POOL 1
#endif

constexpr size_t kFrameGrain = 64;
constexpr size_t kFrameClasses = 16;
constexpr size_t kFramesKept = 256;

struct FramePool {
  std::array<std::vector<void*>, kFrameClasses> free;
  ~FramePool();
};

// A plain bool needs no destructor, so it can still be read when a frame is freed after the pool
// is gone.
thread_local bool framePoolGone = false;  // the pool was destroyed at the thread's end
thread_local FramePool framePool;

FramePool::~FramePool() {
  framePoolGone = true;
  for (auto& frames : free)
    for (void* f : frames) ::operator delete(f);
}

// Rounds up: 64 bytes give class 1, 65 give 2, 1024 give 16, and 1025 give 17, which is not
// pooled.
size_t FrameClass(size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }  // 1.. for size > 0

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const size_t c = FrameClass(size);
  if (!KORVASK_FRAME_POOL || c == 0 || c > kFrameClasses) return ::operator new(size);
  if (!framePoolGone) {
    auto& frames = framePool.free[c - 1];
    if (!frames.empty()) {
      void* f = frames.back();
      frames.pop_back();
      return f;
    }
  }
  // Allocates the full class size, not just the requested one, so the block can later serve any
  // frame of its class: 100 bytes take 128.
  return ::operator new(c * kFrameGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const size_t c = FrameClass(size);
  if (KORVASK_FRAME_POOL && c > 0 && c <= kFrameClasses && !framePoolGone) {
    auto& frames = framePool.free[c - 1];
    if (frames.size() < kFramesKept) {
      try {
        // Growing the list can throw, and this function is noexcept; the block is then freed below
        // instead of kept.
        frames.push_back(frame);
        return;
      } catch (const std::bad_alloc&) {
      }
    }
  }
  ::operator delete(frame);
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  // A nested routine hands control straight back to the one awaiting it. A root has no
  // continuation, so it marks its record done and control returns to ResumeRecord.
  if (p.continuation) return p.continuation;
  if (p.record) p.record->done = true;
  return std::noop_coroutine();
}

// The exception ends here: after a nested routine fails, the awaiting one goes on as if it had
// returned normally.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine failed: ") + e.what());
  } catch (...) {
    Log::Error("Routine failed");
  }
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  // Passing the record down lets a wait at any nesting depth reach the scheduler.
  handle_.promise().record = parent.promise().record;
  handle_.promise().continuation = parent;
  return handle_;
}

void WaitBase::Suspend(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> pred) const {
  RoutineRecord* r = h.promise().record;
  if (!r) return;  // a routine resumed outside the scheduler; never happens through Routines::Start
  r->kind = kind;
  r->resume = h;
  r->pred = std::move(pred);
  r->registeredFrame = Time::frameCount();
  switch (kind) {
    case WaitKind::GameSeconds: r->until = Time::timeAsDouble() + seconds; break;
    case WaitKind::RealSeconds: r->until = Time::unscaledTimeAsDouble() + seconds; break;
    case WaitKind::PhysicsStep: r->registeredPhase = S().physicsPhase; break;
    case WaitKind::EndOfFrame: r->registeredPhase = S().endPhase; break;
    default: break;
  }
}

RoutineHandle Routines::Start(Routine routine, Component* owner, std::string name) {
  if (!routine.valid() || routine.done()) return {};
  auto record = std::make_unique<RoutineRecord>();
  RoutineRecord& r = *record;
  r.id = S().nextId++;
  r.owner = owner;
  r.name = std::move(name);
  r.root = std::move(routine);
  r.root.handle().promise().record = &r;
  r.resume = r.root.handle();
  r.kind = WaitKind::NextFrame;  // placeholder until the first resume
  const uint64_t id = r.id;
  // Moving the unique_ptr does not move the record, so r and the promise's pointer to it stay
  // valid.
  S().records.emplace(id, std::move(record));
  ResumeRecord(r);
  return S().records.count(id) ? RoutineHandle{id} : RoutineHandle{};
}

void Routines::Stop(RoutineHandle handle) {
  auto it = S().records.find(handle.id);
  if (it == S().records.end()) return;
  // A routine that stops itself is still executing, so it is only flagged; ResumeRecord removes it
  // once control comes back.
  if (it->second->running)
    it->second->stopRequested = true;
  else
    Finish(handle.id);
}

void Routines::Stop(Component* owner, const std::string& name) {
  // Ids are gathered first because stopping erases records from the map being walked. An id that
  // has gone meanwhile is ignored.
  std::vector<uint64_t> ids;
  for (const auto& [id, r] : S().records)
    if (r->owner == owner && (name.empty() || r->name == name)) ids.push_back(id);
  for (uint64_t id : ids) Stop(RoutineHandle{id});
}

void Routines::StopAll(Component* owner) {
  // Without this check a null owner would match every routine that belongs to no one.
  if (owner) Stop(owner, {});
}

bool Routines::IsRunning(RoutineHandle handle) {
  auto it = S().records.find(handle.id);
  return it != S().records.end() && !it->second->stopRequested && !it->second->done;
}

size_t Routines::Count() { return S().records.size(); }

namespace detail {

void RunPhysicsStepRoutines() {
  // Counts up before the walk: a wait registered during phase 7 stores 7, fails 7 < 7 and resumes
  // in phase 8.
  const uint64_t phase = ++S().physicsPhase;
  RunPhase([phase](const RoutineRecord& r) { return r.kind == WaitKind::PhysicsStep && r.registeredPhase < phase; });
}

void RunFrameRoutines() {
  const int64_t frame = Time::frameCount();
  const double now = Time::timeAsDouble(), real = Time::unscaledTimeAsDouble();
  RunPhase([=](const RoutineRecord& r) {
    // Even a wait of zero seconds lasts until the next frame.
    if (r.registeredFrame >= frame) return false;
    switch (r.kind) {
      case WaitKind::NextFrame: return true;
      // The margin absorbs rounding in summed frame times: ten steps of 0.1 add up to just under
      // 1.0 and still meet a deadline of 1.0.
      case WaitKind::GameSeconds: return now + 1e-9 >= r.until;
      case WaitKind::RealSeconds: return real + 1e-9 >= r.until;
      case WaitKind::Until: {
        try {
          return !r.pred || r.pred();
        } catch (...) {
          Log::Error("Routine wait condition failed");
          // A condition that throws ends the wait, so it is not asked again, and logged again,
          // every frame.
          return true;
        }
      }
      default: return false;
    }
  });
}

void RunEndOfFrameRoutines() {
  const uint64_t phase = ++S().endPhase;
  RunPhase([phase](const RoutineRecord& r) { return r.kind == WaitKind::EndOfFrame && r.registeredPhase < phase; });
}

void ResetRoutines() {
  // Frames are destroyed outside the shared map, so destructors that stop routines find it empty.
  auto records = std::move(S().records);
  S().records.clear();
  records.clear();
}

}  // namespace detail
}  // namespace engine
