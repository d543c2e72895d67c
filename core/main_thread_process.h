#pragma once
// The hidden persistent object "VELMO_PROCESS" that runs, late in every frame, the actions
// posted from worker threads.
#include <deque>
#include <functional>
#include <mutex>

#include "engine/event.h"
#include "engine/object.h"

namespace Velmo::Core {

class MainThreadProcess : public engine::Component {
 public:
  // Raised once in every late-frame step, after the queued actions.
  engine::Event<> onUpdate;
  // Raised when the application quits.
  engine::Event<> onApplicationQuit;

  // Enqueues the action; callable from any thread.
  void RegisterTask(std::function<void()> action);
  size_t PendingCount() const;

  void LateUpdate() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  std::deque<std::function<void()>> actions_;
  mutable std::mutex sync_;
};

}  // namespace Velmo::Core
