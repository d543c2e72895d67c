#pragma once
// A multicast event: handlers subscribe and get an id to unsubscribe with.
// Raising iterates a snapshot, so a handler may (un)subscribe while it runs.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  SubscriptionId Subscribe(Handler handler) {
    const SubscriptionId id = ++nextId_;
    handlers_.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }
  SubscriptionId operator+=(Handler handler) { return Subscribe(std::move(handler)); }
  void Unsubscribe(SubscriptionId id) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const Slot& s) { return s.id == id; }),
                    handlers_.end());
  }
  void operator-=(SubscriptionId id) { Unsubscribe(id); }
  void Clear() { handlers_.clear(); }
  bool HasSubscribers() const { return !handlers_.empty(); }
  size_t SubscriberCount() const { return handlers_.size(); }

  void Raise(Args... args) const {
    if (handlers_.empty()) return;
    const auto snapshot = handlers_;
    for (const auto& slot : snapshot) {
      const bool still =
          std::any_of(handlers_.begin(), handlers_.end(), [&](const Slot& s) { return s.id == slot.id; });
      if (still) (*slot.handler)(args...);
    }
  }
  void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

 private:
  struct Slot {
    SubscriptionId id;
    std::shared_ptr<Handler> handler;
  };
  std::vector<Slot> handlers_;
  SubscriptionId nextId_ = 0;
};

}  // namespace engine
