#include "engine/event.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::Event;
using engine::SubscriptionId;

TEST(Event, CallsInOrderAndUnsubscribes) {
  Event<int> event;
  std::vector<std::string> calls;
  const SubscriptionId a = event += [&](int v) { calls.push_back("a" + std::to_string(v)); };
  event += [&](int v) { calls.push_back("b" + std::to_string(v)); };
  EXPECT_EQ(event.SubscriberCount(), 2u);
  event.Raise(1);
  event -= a;
  event -= a;  // twice: nothing
  event.Unsubscribe(0);
  event(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
  EXPECT_EQ(event.SubscriberCount(), 1u);
  event.Clear();
  EXPECT_FALSE(event.HasSubscribers());
  event(3);
  EXPECT_EQ(calls.size(), 3u);
}

// What a handler does to the list while the event is raised: the raise calls the handlers
// subscribed when it began, except those unsubscribed before their turn.
TEST(Event, ChangesDuringARaise) {
  Event<> event;
  std::vector<std::string> calls;
  SubscriptionId b = 0, c = 0, self = 0;
  size_t countInFirstRaise = 0;
  event += [&] {
    calls.push_back("a");
    event -= c;                                          // later in the list: not called
    event += [&] { calls.push_back("new"); };            // added: from the next raise on
    if (countInFirstRaise == 0) countInFirstRaise = event.SubscriberCount();
  };
  b = event += [&] { calls.push_back("b"); };
  c = event += [&] { calls.push_back("c"); };
  // Unsubscribes itself while it runs; what it captured must stay alive to the end of its call.
  auto owned = std::make_shared<std::string>("self");
  self = event += [&, owned] {
    event -= self;
    calls.push_back(*owned);
  };
  owned.reset();
  event();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "self"}));
  EXPECT_EQ(countInFirstRaise, 4u);  // counts follow at once: c gone, the new one in
  EXPECT_EQ(event.SubscriberCount(), 3u);  // a, b and the one added

  calls.clear();
  event -= b;
  event();  // adds another "new" during the raise, not called in it
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "new"}));
}

TEST(Event, NestedRaiseClearAndAThrowingHandler) {
  Event<int> event;
  std::vector<std::string> calls;
  event += [&](int depth) {
    calls.push_back("outer" + std::to_string(depth));
    if (depth == 0) event(1);  // the nested raise sees the list as it is now
  };
  const SubscriptionId second = event += [&](int depth) { calls.push_back("second" + std::to_string(depth)); };
  event += [&](int depth) {
    calls.push_back("third" + std::to_string(depth));
    if (depth == 1) event -= second;  // inside the nested raise: the outer one skips it too
  };
  event(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer0", "outer1", "second1", "third1", "third0"}));
  EXPECT_EQ(event.SubscriberCount(), 2u);

  // Clear from a handler stops the raise; a throwing handler leaves the event usable.
  Event<> other;
  int after = 0;
  other += [&] { other.Clear(); };
  other += [&] { ++after; };
  other();
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(other.HasSubscribers());
  SubscriptionId thrower = 0;
  thrower = other += [&] {
    other -= thrower;
    throw std::runtime_error("handler failed");
  };
  other += [&] { ++after; };
  EXPECT_THROW(other(), std::runtime_error);
  other();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(other.SubscriberCount(), 1u);
}

// Replacing the event from one of its own handlers ends that raise; the running handler is kept
// alive until it returns.
TEST(Event, AssignedDuringARaise) {
  Event<> event;
  int calls = 0;
  auto owned = std::make_shared<int>(7);
  event += [&, owned] {
    event = Event<>{};
    calls += *owned;
  };
  event += [&] { calls += 100; };
  owned.reset();
  event();
  EXPECT_EQ(calls, 7);
  EXPECT_FALSE(event.HasSubscribers());

  Event<> copy;
  copy += [&] { ++calls; };
  Event<> shared = copy;
  shared();
  copy();
  EXPECT_EQ(calls, 9);
}

}  // namespace
