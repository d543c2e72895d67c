#pragma once
// A multicast event: handlers subscribe and get an id to unsubscribe with.
// A raise calls the handlers subscribed when it began, except those unsubscribed before their
// turn, so a handler may (un)subscribe while it runs. Slots unsubscribed during a raise are only
// marked and are dropped when the outermost raise ends, so the list is never copied.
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

  Event() = default;
  // A copy shares the handlers; a raise under way on either side stays with its own event.
  Event(const Event& other) { Assign(other.handlers_, other.live_, other.nextId_); }
  Event(Event&& other) noexcept {
    Assign(std::move(other.handlers_), other.live_, other.nextId_);
    other.Emptied();
  }
  Event& operator=(const Event& other) {
    if (this != &other) Assign(other.handlers_, other.live_, other.nextId_);
    return *this;
  }
  Event& operator=(Event&& other) noexcept {
    if (this != &other) {
      Assign(std::move(other.handlers_), other.live_, other.nextId_);
      other.Emptied();
    }
    return *this;
  }

  SubscriptionId Subscribe(Handler handler) {
    const SubscriptionId id = ++nextId_;
    handlers_.push_back({id, std::make_shared<Handler>(std::move(handler))});
    ++live_;
    return id;
  }
  SubscriptionId operator+=(Handler handler) { return Subscribe(std::move(handler)); }
  void Unsubscribe(SubscriptionId id) {
    if (id == 0) return;
    for (Slot& s : handlers_) {
      if (s.id != id) continue;
      s.id = 0;
      --live_;
    }
    if (raising_ == 0) Compact();
  }
  void operator-=(SubscriptionId id) { Unsubscribe(id); }
  void Clear() {
    for (Slot& s : handlers_) s.id = 0;
    live_ = 0;
    if (raising_ == 0) Compact();
  }
  bool HasSubscribers() const { return live_ != 0; }
  size_t SubscriberCount() const { return live_; }

  void Raise(Args... args) const {
    if (live_ == 0) return;
    // Slots are not removed while raising_ is set, so places stay put; those appended during
    // the raise lie beyond count.
    const size_t count = handlers_.size();
    struct Guard {
      const Event* event;
      ~Guard() {
        if (--event->raising_ != 0) return;
        event->Compact();
        event->retired_.clear();
      }
    };
    ++raising_;
    const Guard guard{this};
    for (size_t i = 0; i < count && i < handlers_.size(); ++i) {  // shorter after an assignment
      if (handlers_[i].id == 0) continue;
      Handler* const handler = handlers_[i].handler.get();  // stays alive until the raise ends
      (*handler)(args...);
    }
  }
  void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

 private:
  struct Slot {
    SubscriptionId id;  // 0 once unsubscribed
    std::shared_ptr<Handler> handler;
  };
  template <class List>
  void Assign(List&& handlers, size_t live, SubscriptionId nextId) {
    std::vector<Slot> old = std::exchange(handlers_, std::vector<Slot>(std::forward<List>(handlers)));
    live_ = live;
    nextId_ = nextId;
    if (raising_ == 0) {
      Compact();
    } else {  // a handler of the old list may be running
      for (Slot& s : old) retired_.push_back(std::move(s));
    }
  }
  void Emptied() {
    handlers_.clear();
    live_ = 0;
  }
  void Compact() const {
    if (handlers_.size() == live_) return;
    std::erase_if(handlers_, [](const Slot& s) { return s.id == 0; });
  }
  mutable std::vector<Slot> handlers_;
  mutable std::vector<Slot> retired_;  // lists replaced during a raise
  size_t live_ = 0;
  mutable int raising_ = 0;
  SubscriptionId nextId_ = 0;
};

}  // namespace engine
