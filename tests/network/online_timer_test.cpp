// Online timers on a clock of the test's own and a plain document.
#include <gtest/gtest.h>

#include "core/ctime.h"
#include "network/online_timer.h"
#include "test_support.h"

namespace {

using Velmo::Core::CTime;
using Velmo::Core::DateTime;
using Velmo::Core::TimeSpan;
using Velmo::Data::FlexData;
using Zandrel::OnlineTimer;
using Zandrel::OnlineTimerList;

// Drives OnlineTimerList with an in-memory document and a clock that moves only when a test calls
// Advance. The list reaches both through callbacks, so it sees the new time at its next read.
// Timers end either by a direct Finish or by FrameCheck, which Frames calls as often as a test
// asks. What the list writes under "Timers" stays in the document, so a second list over the same
// document can pick the timers up again.
class OnlineTimerTest : public testing_support::EngineTest {
 protected:
  FlexData::Ptr doc = FlexData::New();
  DateTime now{2024, 3, 1, 12, 0, 0, Velmo::Core::DateTimeKind::Utc};
  // Both lambdas read the fixture's members when called, not when the list is made. Declared after
  // doc and now, so the fixture lets go of the list before them.
  std::shared_ptr<OnlineTimerList> list = OnlineTimerList::Make([this] { return doc; }, [this] { return now; });

  void Advance(double seconds) { now = now.AddSeconds(seconds); }
  // Runs the per-frame check `frames` times.
  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) list->FrameCheck();
  }
};

TEST_F(OnlineTimerTest, KeysAreNormalisedAndStored) {
  auto t = list->Add("car/1.engine", 3600);
  EXPECT_EQ(t->key, "car_1_engine");
  EXPECT_TRUE(list->Has("car/1.engine"));
  EXPECT_TRUE(list->Has("car_1_engine"));
  FlexData& node = (*doc)["Timers"]["car_1_engine"];
  EXPECT_EQ(node["exist"].Data().value_or(""), "True");
  EXPECT_EQ(node["time"].Data().value_or(""), "3600");
  EXPECT_EQ(node["startTime"].asDatetime(), now);
  // The same key again keeps the first timer and its duration.
  EXPECT_EQ(list->Add("car_1/engine", 5), t);
  EXPECT_EQ(t->time, 3600);
  EXPECT_EQ(list->All().size(), 1u);
}

TEST_F(OnlineTimerTest, RemainingTimeFollowsTheClock) {
  auto t = list->Add("wait", 300);
  Advance(120);
  EXPECT_EQ(t->RemainTime(), CTime(0, 0, 3, 0));
  EXPECT_DOUBLE_EQ(t->elapsedTime(), 120);
  Advance(200);
  EXPECT_EQ(t->RemainTime().TotalSecondes(), -20);
}

TEST_F(OnlineTimerTest, ChecksFinishOneDueTimerEveryTwentyFirstFrame) {
  auto a = list->Add("a", 10);
  auto b = list->Add("b", 10);
  auto c = list->Add("c", 1000);
  std::vector<std::string> heard;
  // Called with one argument this sets the handler; each handler notes the key, so `heard` shows
  // the order too.
  for (auto& t : {a, b, c}) t->SetOnFinished([&](OnlineTimer& x) { heard.push_back(x.key); });
  Advance(11);
  // The check does its work on the 21st call, so 20 calls with a and b already overdue must do
  // nothing.
  Frames(20);  // skipped frames
  EXPECT_TRUE(heard.empty());
  Frames(1);
  EXPECT_EQ(heard, std::vector<std::string>{"a"});
  Frames(20);
  EXPECT_EQ(heard, std::vector<std::string>{"a"});
  Frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
  // 63 calls are three more working checks, enough to show up a repeated finish.
  Frames(21 * 3);  // finished timers are not finished again; c is not due
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_TRUE(a->finished && b->finished && !c->finished);
}

TEST_F(OnlineTimerTest, RebuildFinishesTimersThatRanOutWhileAway) {
  list->Add("ran_out", 30);
  list->Add("running", 600);
  list->Add("removed", 5);
  list->Remove("removed");
  EXPECT_EQ((*doc)["Timers"]["removed"]["exist"].Data().value_or(""), "False");
  Advance(60);
  auto fresh = OnlineTimerList::Make([this] { return doc; }, [this] { return now; });
  fresh->Rebuild();
  const auto all = fresh->All();
  // "removed" still has its node in the document, but its "exist" text is "False", so Rebuild
  // leaves it out.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->key, "ran_out");
  EXPECT_TRUE(all[0]->finished);
  EXPECT_EQ(all[1]->key, "running");
  EXPECT_FALSE(all[1]->finished);
  EXPECT_EQ(all[1]->RemainTime().TotalSecondes(), 540);
  EXPECT_FALSE(fresh->Has("removed"));
  // Removing what is not listed does nothing.
  fresh->Remove("never");
  EXPECT_FALSE((*doc)["Timers"].Exist("never"));
}

TEST_F(OnlineTimerTest, ResetRestartsOnlyListedTimers) {
  auto t = list->Add("r", 10);
  Advance(20);
  t->Finish();
  t->Reset(CTime(0, 0, 1, 0));
  EXPECT_FALSE(t->finished);
  EXPECT_EQ(t->time, 60);
  EXPECT_EQ(t->startDateTime, now);
  EXPECT_EQ((*doc)["Timers"]["r"]["time"].Data().value_or(""), "60");
  // Fractions of a second are cut, not rounded: 90.9 gives 90.
  t->Reset(TimeSpan::FromSeconds(90.9));
  EXPECT_EQ(t->time, 90);
  list->Remove("r");
  t->Finish();
  Advance(5);
  t->Reset();
  EXPECT_FALSE(t->finished);
  EXPECT_EQ((*doc)["Timers"]["r"]["exist"].Data().value_or(""), "False");
  // Once removed, Reset still clears `finished` but no longer writes to the document: the stored
  // start is that of the last Reset, 5 seconds back.
  EXPECT_EQ((*doc)["Timers"]["r"]["startTime"].asDatetime(), now.AddSeconds(-5));
}

TEST_F(OnlineTimerTest, SetOnFinishedReplacesOrAdds) {
  auto t = list->Add("h", 1);
  int first = 0, second = 0;
  t->SetOnFinished([&](OnlineTimer&) { ++first; });
  t->SetOnFinished([&](OnlineTimer&) { ++second; });
  t->Finish();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // With true the handler joins the one already set, so the next Finish raises both counters:
  // first to 1, second to 2.
  t->SetOnFinished([&](OnlineTimer&) { ++first; }, true);
  t->Finish();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST_F(OnlineTimerTest, BrokenStoredTimerReadsAsOver) {
  (*doc)["Timers"]["bad"]["exist"].asBool(true);
  (*doc)["Timers"]["bad"]["time"].asString("soon");
  (*doc)["Timers"]["bad"]["startTime"].asString("not a date");
  list->Rebuild();
  ASSERT_TRUE(list->Has("bad"));
  // "soon" is no number, so the duration falls to 0 and Rebuild finishes the timer at once.
  EXPECT_EQ(list->Get("bad")->time, 0);
  EXPECT_TRUE(list->Get("bad")->finished);
}

}  // namespace
