#pragma once
// A step repeated after each wait of a period. The wait runs on a worker thread; the step runs
// on the main thread (through the main-thread queue), and the next wait starts once it ran.
// A step that throws ends the loop (logged). Stopping joins the worker.
#include <chrono>
#include <functional>
#include <memory>

namespace Velmo::Core {
class WorkerThread;
}

namespace Velmo::GameNetwork::General::Core {

class TimedLoop {
 public:
  // Starts at once; call on the main thread.
  TimedLoop(std::chrono::milliseconds period, std::function<void()> step);
  ~TimedLoop();
  TimedLoop(const TimedLoop&) = delete;
  TimedLoop& operator=(const TimedLoop&) = delete;

  void Stop();
  // False once stopped or ended by a failing step.
  bool running() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::shared_ptr<::Velmo::Core::WorkerThread> thread_;
};

}  // namespace Velmo::GameNetwork::General::Core
