#pragma once
// A multicast event whose handler list may be changed from any thread. Raising runs a snapshot
// of the handlers on the raising thread, so a handler may (un)subscribe while it runs.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Velmo {

template <class... Args>
class StaticEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = uint64_t;

  Id Subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    const Id id = ++nextId_;
    handlers_.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }
  Id operator+=(Handler handler) { return Subscribe(std::move(handler)); }
  void Unsubscribe(Id id) {
    std::lock_guard lock(mutex_);
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const Slot& s) { return s.id == id; }),
                    handlers_.end());
  }
  void operator-=(Id id) { Unsubscribe(id); }
  void Clear() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
  }
  bool HasSubscribers() const {
    std::lock_guard lock(mutex_);
    return !handlers_.empty();
  }

  // Runs every handler subscribed when the raise began and still subscribed when its turn comes.
  // Returns false when there was nobody to run.
  bool Raise(Args... args) const {
    std::vector<Slot> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = handlers_;
    }
    if (snapshot.empty()) return false;
    for (const auto& slot : snapshot) {
      if (!StillSubscribed(slot.id)) continue;
      (*slot.handler)(args...);
    }
    return true;
  }

 private:
  struct Slot {
    Id id;
    std::shared_ptr<Handler> handler;
  };
  bool StillSubscribed(Id id) const {
    std::lock_guard lock(mutex_);
    return std::any_of(handlers_.begin(), handlers_.end(), [id](const Slot& s) { return s.id == id; });
  }
  mutable std::mutex mutex_;
  std::vector<Slot> handlers_;
  Id nextId_ = 0;
};

}  // namespace Velmo
