#include "core/single_thread_pool.h"

#include "core/transport_threads.h"
#include "core/util.h"

namespace Velmo::Core {

struct SingleThreadPool::Shared {
  std::mutex lockObject;
  std::condition_variable wake;
  std::deque<std::function<void()>> actions;
  std::chrono::steady_clock::time_point expireTime;
  std::chrono::nanoseconds idle;
  bool threadIsAlive = false;
  bool busy = false;            // a task runs, on the thread or on a caller
  bool waitsForCaller = false;  // the thread waits for a caller's task to finish
  bool disposed = false;
  int started = 0;
};

SingleThreadPool::SingleThreadPool(double idleSeconds) : shared_(std::make_shared<Shared>()) {
  shared_->idle = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(idleSeconds));
}

SingleThreadPool::~SingleThreadPool() {
  // Tasks already queued still run; the thread ends once idle.
  std::lock_guard lock(shared_->lockObject);
  shared_->wake.notify_all();
}

namespace {

void RunTask(std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    Util::LogError(e);
  } catch (...) {
    Util::LogError(std::string_view("sender task failed"));
  }
  task = nullptr;
}

}  // namespace

void SingleThreadPool::QueueLocked(std::function<void()> task) {
  shared_->expireTime = std::chrono::steady_clock::now() + shared_->idle;
  shared_->actions.push_back(std::move(task));
  if (!shared_->threadIsAlive) {
    shared_->threadIsAlive = true;
    ++shared_->started;
    TransportThreads::Start([shared = shared_] { Worker(shared); });
  } else {
    shared_->wake.notify_one();
  }
}

void SingleThreadPool::TaskQueue(std::function<void()> task) {
  std::lock_guard lock(shared_->lockObject);
  if (shared_->disposed) return;
  QueueLocked(std::move(task));
}

void SingleThreadPool::TaskRunOrQueue(std::function<void()> task) {
  {
    std::lock_guard lock(shared_->lockObject);
    if (shared_->disposed) return;
    if (!shared_->threadIsAlive || shared_->busy || !shared_->actions.empty()) return QueueLocked(std::move(task));
    shared_->busy = true;
  }
  RunTask(task);
  std::lock_guard lock(shared_->lockObject);
  shared_->busy = false;
  shared_->expireTime = std::chrono::steady_clock::now() + shared_->idle;
  if (shared_->waitsForCaller) shared_->wake.notify_one();
}

void SingleThreadPool::Worker(const std::shared_ptr<Shared>& shared) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(shared->lockObject);
      for (;;) {
        if (shared->disposed) {
          shared->threadIsAlive = false;
          return;
        }
        if (shared->busy) {  // a caller runs a task: the thread waits for it to finish
          shared->waitsForCaller = true;
          shared->wake.wait(lock);
          shared->waitsForCaller = false;
          continue;
        }
        if (!shared->actions.empty()) break;
        // Ends in the same locked step that finds the queue empty past the expiry, so a task
        // queued at any moment either finds the thread running or starts a new one.
        if (std::chrono::steady_clock::now() >= shared->expireTime) {
          shared->threadIsAlive = false;
          return;
        }
        shared->wake.wait_until(lock, shared->expireTime);
      }
      task = std::move(shared->actions.front());
      shared->actions.pop_front();
      shared->busy = true;
    }
    RunTask(task);
    std::lock_guard lock(shared->lockObject);
    shared->busy = false;
    shared->expireTime = std::chrono::steady_clock::now() + shared->idle;
  }
}

void SingleThreadPool::Dispose() {
  std::lock_guard lock(shared_->lockObject);
  shared_->disposed = true;
  shared_->actions.clear();
  shared_->wake.notify_all();
}

bool SingleThreadPool::ThreadIsAlive() const {
  std::lock_guard lock(shared_->lockObject);
  return shared_->threadIsAlive;
}

int SingleThreadPool::ThreadsStarted() const {
  std::lock_guard lock(shared_->lockObject);
  return shared_->started;
}

}  // namespace Velmo::Core
