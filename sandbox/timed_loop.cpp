/*
 * Alternates a timed wait on a worker thread with a step queued to the main thread. Both sides
 * hold the shared State, so a step still queued after the loop object is gone finds the stopped
 * flag and does nothing. Stop sets that flag, wakes the worker and joins it.
 */
#include "sandbox/timed_loop.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>

#include "core/util.h"
#include "core/worker_thread.h"
#include "engine/log.h"

namespace Velmo::GameNetwork::General::Core {

struct TimedLoop::State {
  std::mutex sync;
  std::condition_variable changed;
  bool stopped = false;
  bool stepPending = false;
  std::chrono::milliseconds period;
  std::function<void()> step;  // main thread only
};

TimedLoop::TimedLoop(std::chrono::milliseconds period, std::function<void()> step) : state_(std::make_shared<State>()) {
  state_->period = period;
  state_->step = std::move(step);
  std::shared_ptr<State> s = state_;
  thread_ = ::Velmo::Core::Util::Run_newThread([s] {
    std::unique_lock lock(s->sync);
    for (;;) {
      // True means stopped, false means the period ran out, so the first step comes one period
      // after construction.
      if (s->changed.wait_for(lock, s->period, [&s] { return s->stopped; })) return;
      s->stepPending = true;
      lock.unlock();
      ::Velmo::Core::Util::Run_mainThread([s] {
        {
          // The lock covers just this check, so the step itself may call Stop() or running()
          // without deadlock.
          std::lock_guard guard(s->sync);
          if (s->stopped) return;
        }
        bool failed = false;
        try {
          s->step();
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("Timed loop ended: ") + e.what());
          failed = true;
        }
        std::lock_guard guard(s->sync);
        s->stepPending = false;
        if (failed) s->stopped = true;
        s->changed.notify_all();
      });
      lock.lock();
      // Must also wake on stopped: Stop() may block the main thread in Join, where the queued step
      // could never clear stepPending.
      s->changed.wait(lock, [&s] { return !s->stepPending || s->stopped; });
      if (s->stopped) return;
    }
  });
}

TimedLoop::~TimedLoop() { Stop(); }

void TimedLoop::Stop() {
  {
    std::lock_guard lock(state_->sync);
    state_->stopped = true;
  }
  state_->changed.notify_all();
  if (thread_) {
    thread_->Join();
    thread_.reset();
  }
}

bool TimedLoop::running() const {
  std::lock_guard lock(state_->sync);
  return !state_->stopped;
}

}  // namespace Velmo::GameNetwork::General::Core
