#pragma once
// The sender thread of a message connection: tasks run one at a time, in order, on one
// "VELMO" thread that starts when there is work and ends after an idle period (10 s).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace Velmo::Core {

class SingleThreadPool {
 public:
  explicit SingleThreadPool(double idleSeconds = 10.0);
  ~SingleThreadPool();
  SingleThreadPool(const SingleThreadPool&) = delete;
  SingleThreadPool& operator=(const SingleThreadPool&) = delete;

  // Queues a task; starts the thread when none is alive. A failing task is logged as an error.
  void TaskQueue(std::function<void()> task);
  // Runs the task on the calling thread, sparing the hop, when the thread is alive with nothing
  // queued or running; queues it (as TaskQueue) otherwise. Order is kept either way: queued
  // tasks wait for a task run here.
  void TaskRunOrQueue(std::function<void()> task);
  // Stops the thread when it is alive; queued tasks are dropped.
  void Dispose();
  bool ThreadIsAlive() const;
  // How many threads this pool has started so far.
  int ThreadsStarted() const;

 private:
  struct Shared;
  void QueueLocked(std::function<void()> task);
  static void Worker(const std::shared_ptr<Shared>& shared);
  std::shared_ptr<Shared> shared_;
};

}  // namespace Velmo::Core
