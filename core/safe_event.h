#pragma once
// A multicast event whose subscribe, unsubscribe and raise are safe from any thread: the
// handler list is replaced as a whole under a small lock and raising runs a snapshot outside
// it. A handler removed while another thread raises may still run once for that raise.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Velmo::Core {

template <class... Args>
class SafeEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = uint64_t;

  Id Subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*list_);
    const Id id = ++nextId_;
    next->push_back({id, std::make_shared<Handler>(std::move(handler))});
    list_ = std::move(next);
    return id;
  }
  Id operator+=(Handler handler) { return Subscribe(std::move(handler)); }
  void Unsubscribe(Id id) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>();
    for (const auto& slot : *list_)
      if (slot.id != id) next->push_back(slot);
    list_ = std::move(next);
  }
  void operator-=(Id id) { Unsubscribe(id); }
  void Clear() {
    std::lock_guard lock(mutex_);
    list_ = std::make_shared<List>();
  }
  bool HasSubscribers() const { return !Snapshot()->empty(); }

  void Raise(Args... args) const {
    const auto snapshot = Snapshot();
    for (const auto& slot : *snapshot) (*slot.handler)(args...);
  }
  void operator()(Args... args) const { Raise(args...); }

 private:
  struct Slot {
    Id id;
    std::shared_ptr<Handler> handler;
  };
  using List = std::vector<Slot>;

 public:
  // The handlers of this moment, to raise many times in a row without the lock (a burst of
  // raises from one call; a handler removed meanwhile still runs for the rest of the burst).
  class Burst {
   public:
    void Raise(Args... args) const {
      for (const auto& slot : *list_) (*slot.handler)(args...);
    }
    // The burst's handler when it has exactly one (to call it without the loop), else none.
    const Handler* Single() const { return list_->size() == 1 ? list_->front().handler.get() : nullptr; }

   private:
    friend class SafeEvent;
    explicit Burst(std::shared_ptr<const List> list) : list_(std::move(list)) {}
    std::shared_ptr<const List> list_;
  };
  Burst Handlers() const { return Burst(Snapshot()); }

 private:
  std::shared_ptr<const List> Snapshot() const {
    std::lock_guard lock(mutex_);
    return list_;
  }
  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_ = std::make_shared<List>();
  Id nextId_ = 0;
};

}  // namespace Velmo::Core
