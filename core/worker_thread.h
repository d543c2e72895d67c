#pragma once
// Velmo::Core::WorkerThread: the handle of a thread started by Util::Run_newThread.
#include <thread>
#include <utility>

namespace Velmo::Core {

// A worker thread started by Util::Run_newThread. Keep it to join the thread; letting the last
// handle go detaches it (a background thread does not keep the process alive).
class WorkerThread {
 public:
  explicit WorkerThread(std::thread t) : thread_(std::move(t)) {}
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  std::thread::id id() const { return id_; }
  bool joinable() const { return thread_.joinable(); }
  // Waits for the thread (not from the thread itself, where it is a no-op).
  void Join();

 private:
  std::thread thread_;
  std::thread::id id_ = thread_.get_id();
};

}  // namespace Velmo::Core
