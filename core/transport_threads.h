#pragma once
// The transport's threads: "VELMO" worker threads counted while they run, and the shared pool
// that runs socket writes and the asynchronous socket work (side channel, WebSocket).
#include <functional>
#include <memory>

#include "core/util.h"

namespace Velmo::Core {

class TransportThreads {
 public:
  // A "VELMO" worker thread (Util::Run_newThread) counted until its action returns.
  static std::shared_ptr<WorkerThread> Start(std::function<void()> action);
  // Runs the action on a pool thread (counted until it returns).
  static void Post(std::function<void()> action);
  // Transport worker threads and pool items still running.
  static int Active();
  // Waits until nothing of the transport runs any more; false when `seconds` passed first.
  static bool WaitIdle(double seconds);
};

}  // namespace Velmo::Core
