/*
 * Feeds single frames to the link's dispatcher and checks what they do to its cache, its events
 * and its queue of outgoing frames. Nothing connects to a server: a test either dispatches a frame
 * it built or calls an operation on the link and then reads the pending queue. The CONTENT frame
 * comes first wherever preferences, timers, the inbox or the server clock must already be filled.
 * A frame that throws counts as refused, which the fixture reports as false.
 */
#include "legacy/game_network_old.h"
#include "legacy/legacy_token.h"
#include "test_support.h"

using namespace Zandrel;
using testing_support::EngineTest;

namespace {

DataFrame Frame(const std::string& type, const std::map<std::string, std::string>& payload = {}) {
  DataFrame f(type);
  for (const auto& [k, v] : payload) f.SetValue(k, v);
  return f;
}

// A full CONTENT payload in which lists and objects are JSON written as text. Several entries are
// edge cases the tests rely on: the timer "done" has elapsed as much as its time, object "b" holds
// data that cannot be parsed, and the one public inbox message is already read. The keys must
// match the spelling the link reads, "prefrences" included.
std::map<std::string, std::string> Content() {
  return {
      {"networkFrameRate", "4"},
      {"lastUpdateVersion", "2"},
      {"nickname", "n"},
      {"avatar", "a"},
      {"level", "3"},
      {"experience", "40"},
      {"accountId", "77"},
      {"coins", "9"},
      {"gems", "2"},
      {"trophy", "5"},
      {"league_trophy", "1"},
      {"league_flag", "3"},
      {"fireBaseToken", ""},
      {"udpHeaderId", "8"},
      {"connectionToken", "ct"},
      {"dateTime", "12/25/2023 3:04:05 PM"},
      {"registerDateTime", "1/1/2020 1:00:00 AM"},
      {"fuelCount", "5"},
      {"prefrences", R"([{"type":"int","key":"coins","value":"5"}])"},
      {"timers", R"([{"key":"done","time":"60","elapsedTime":"60"},{"key":"run","time":"60","elapsedTime":"10"}])"},
      {"publicObjects", R"([{"tag":"CAR","name":"a","data":"{\"x\":1}"},{"tag":"CAR","name":"b","data":"not json"}])"},
      {"storeData", "[]"},
      {"promotionData", "[]"},
      {"publicInboxMessages",
       R"([{"id":1,"title":"t","description":"d","link":"","imgLink":"","timeSpan":"1.00:00:00","isDone":false,"isRead":true}])"},
      {"privateInboxMessages", "[]"},
      {"gambles", "[]"},
      {"RemoteParams",
       R"({"remoteLineValues":[{"name":"c","keys":[{"time":0,"value":10},{"time":10,"value":20}]}],"keyValueParams":[{"key":"k","value":"2"}]})"},
      {"max2XPerDay", "1"},
      {"maxUpgradeVideoPerDay", "2"},
      {"prizeVideoInterval_min", "3"},
      {"maxFuelVideoPerDay", "4"},
      {"purchases", "[]"}};
}

class LegacyDispatchTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    link = GameNetworkOld::instance();
  }
  // The dispatch runs on the main thread as the hand-over does: an error ends that frame only.
  bool Dispatch(DataFrame f) {
    try {
      link->OnReceivedFrame(f);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  // Reads the queue without emptying it, so the types add up over a test. A frame without a type
  // is listed as an empty text.
  std::vector<std::string> PendingTypes() const {
    std::vector<std::string> out;
    for (const auto& f : link->pending().frames) out.push_back(f.type().value_or(""));
    return out;
  }
  GameNetworkOld* link = nullptr;
};

}  // namespace

TEST_F(LegacyDispatchTest, ContentFillsTheCache) {
  ASSERT_TRUE(Dispatch(Frame("CONTENT", Content())));
  EXPECT_EQ(link->networkFramerate, 4);
  EXPECT_EQ(link->GetAccountId(), 77);
  EXPECT_EQ(link->GetLeagueFlag(), 3);
  // 3:04:05 PM is hour 15 on the 24-hour clock.
  EXPECT_EQ(link->serverDateTime.Hour(), 15);
  EXPECT_TRUE(link->GetTimer("done")->finished);  // time equals elapsed: finished while read
  EXPECT_FALSE(link->GetTimer("run")->finished);
  EXPECT_TRUE(link->GetPublicObject("CAR", "a"));
  EXPECT_FALSE(link->GetPublicObject("CAR", "b"));  // data that is not JSON is skipped
  // Time 5 is halfway between the keys (0, 10) and (10, 20), so the value is 10 + 0.5 * 10 = 15.
  EXPECT_FLOAT_EQ(link->RemoteEvalulateLineValue("c", 5), 15.0f);
  EXPECT_FLOAT_EQ(link->RemoteKeyValueInt("k"), 2.0f);
  EXPECT_THROW(link->RemoteKeyValueString("missing"), std::out_of_range);
  EXPECT_EQ(link->GetAdsSetting(GameNetworkOld::AdsSetting::MaxFuelVideoPerDay), 4);
  // A value with no setting behind it answers -1 instead of throwing.
  EXPECT_EQ(link->GetAdsSetting(static_cast<GameNetworkOld::AdsSetting>(9)), -1);
}

TEST_F(LegacyDispatchTest, TwoContentPreferencesUnderOneKeyEndTheContentFrame) {
  auto content = Content();
  // Type and key are the same in both entries. The second is not taken as a replacement for the
  // first: the exception ends the whole frame.
  content["prefrences"] = R"([{"type":"int","key":"a","value":"1"},{"type":"int","key":"a","value":"2"}])";
  EXPECT_FALSE(Dispatch(Frame("CONTENT", content)));
}

TEST_F(LegacyDispatchTest, FramesOfTheTable) {
  int coinEvents = 0;
  GameNetworkOld::onChangeCoins.Subscribe([&] { ++coinEvents; });
  EXPECT_TRUE(Dispatch(Frame("UPDATE_COINS", {{"newCoins", "12"}})));
  EXPECT_EQ(link->GetCoins(), 12);
  EXPECT_EQ(coinEvents, 1);
  // The largest 32-bit value is 2147483647, so the conversion fails before the balance is written
  // and the earlier 12 stays.
  EXPECT_FALSE(Dispatch(Frame("UPDATE_COINS", {{"newCoins", "99999999999"}})));  // beyond 32 bits
  EXPECT_EQ(link->GetCoins(), 12);
  // The event is static and outlives this test, while the subscriber holds a reference to the
  // local counter. It must be removed before the function returns.
  GameNetworkOld::onChangeCoins.Clear();

  // An unknown type is no error. It is logged and otherwise ignored.
  EXPECT_TRUE(Dispatch(Frame("SOMETHING_NEW")));
  EXPECT_TRUE(log->Contains("R:SOMETHING_NEW"));

  ASSERT_TRUE(Dispatch(Frame("CONTENT", Content())));
  // An editor change applies to a preference that already exists, here "coins" from the content.
  // For an absent key the frame is accepted but no entry is created.
  EXPECT_TRUE(Dispatch(Frame("EDITOR_SET_PREFS", {{"type", "int"}, {"key", "coins"}, {"value", "8"}})));
  EXPECT_TRUE(Dispatch(Frame("EDITOR_SET_PREFS", {{"type", "int"}, {"key", "nothere"}, {"value", "8"}})));
  EXPECT_EQ(link->GetInteger("coins"), 8);
  EXPECT_FALSE(link->HasKey("int", "nothere"));
  EXPECT_TRUE(PendingTypes().empty());  // editor changes are not sent back

  EXPECT_TRUE(Dispatch(Frame(
      "INBOX_ADD_PRIVATE",
      {{"msg",
        R"({"id":5,"title":"p","description":"","link":"","imgLink":"","timeSpan":"00:00:00","isDone":false,"isRead":false})"}})));
  // One message came with the content and one was just added, and the new one goes to the front.
  // The older one is already read, which leaves a single unread message.
  ASSERT_EQ(link->inbox.size(), 2u);
  EXPECT_EQ(link->inbox.front().id, 5);
  EXPECT_EQ(link->inbox.front().type, legacy::InboxMessage::Type::Private);
  EXPECT_EQ(link->GetUnreadInboxCount(), 1);
}

TEST_F(LegacyDispatchTest, DisconnectFrameLogsTheReasonName) {
  // The reason travels as a number in text form and is logged under its name.
  EXPECT_TRUE(Dispatch(Frame("DISCONNECT", {{"reason", "9"}})));
  EXPECT_EQ(log->Count("DISCONNECT FROM SERVER:OtherDevice : NONE", engine::LogLevel::Error), 1u);
}

TEST_F(LegacyDispatchTest, OperationsQueueTheirFramesOnlyWhenSomethingChanges) {
  link->SetInteger("count", 5);
  EXPECT_EQ(link->GetInteger("count", 0), 5);
  // Setting the value that is already stored queues nothing, so the two calls leave one frame.
  link->SetInteger("count", 5);
  EXPECT_EQ(PendingTypes(), (std::vector<std::string>{"UPDATE_PREFRENCES"}));

  EXPECT_EQ(link->GetVector3("v", {1, 2, 3}), engine::Vector3(1, 2, 3));
  link->SetVector3("v", {4, 5, 6});
  EXPECT_EQ(link->GetVector3("v"), engine::Vector3(4, 5, 6));

  // A second timer under the same key returns the existing one and queues no further ADD_TIMER.
  auto first = link->AddTimer("t", 60);
  auto second = link->AddTimer("t", 90);
  EXPECT_EQ(first, second);
  const auto queued = PendingTypes();
  EXPECT_EQ(std::count(queued.begin(), queued.end(), "ADD_TIMER"), 1);

  // A balance of 9 cannot pay 10 and the refused call queues nothing; exactly 10 can, leaving 0.
  // That is why one USE_COINS frame is expected for two calls.
  link->coins = 9;
  EXPECT_FALSE(link->UseCoins(10));
  link->coins = 10;
  EXPECT_TRUE(link->UseCoins(10));
  EXPECT_EQ(link->GetCoins(), 0);
  link->league_flag = 3;
  // 3 - 5 would be -2, but the count stops at 0. The frame is queued all the same.
  link->EarnLeagueFlag(-5);
  EXPECT_EQ(link->GetLeagueFlag(), 0);
  const auto types = PendingTypes();
  EXPECT_EQ(types.back(), "EARN_LEAGUE_FLAG");
  EXPECT_EQ(std::count(types.begin(), types.end(), "USE_COINS"), 1);
}

TEST_F(LegacyDispatchTest, InboxIsOrderedByAgeWithReadMessagesADayOlder) {
  auto message = [](int id, double days, bool read) {
    legacy::InboxMessage m;
    m.id = id;
    m.timeSpanSeconds = days * 86400;
    m.isRead = read;
    return m;
  };
  // The sort key is the age in days plus 1 for an unread message and plus 2 for a read one: 2.0 +
  // 2 = 4, 2.5 + 1 = 3.5 and 1.0 + 2 = 3. By age alone message 1 would come before message 2.
  link->inbox = {message(1, 2.0, true), message(2, 2.5, false), message(3, 1.0, true)};
  const auto sorted = link->GetInboxMessages();
  EXPECT_EQ(sorted[0].id, 3);  // key 3
  EXPECT_EQ(sorted[1].id, 2);  // key 3.5
  EXPECT_EQ(sorted[2].id, 1);  // key 4
}

TEST_F(LegacyDispatchTest, ServerClockRunsOnUnscaledTimeAfterTheContent) {
  ASSERT_TRUE(Dispatch(Frame("CONTENT", Content())));
  const auto start = link->GetServerDateTime();
  // With the scale at 0, scaled time stands still. The 900 frames of 0.1 s still have to move the
  // server clock on by 90 s.
  engine::Time::set_timeScale(0.0f);
  engine::Loop::RunFrames(90 * 10, 0.1f);
  const auto later = link->GetServerDateTime();
  EXPECT_NEAR((later - start).TotalSeconds(), 90.0, 0.01);
}

TEST_F(LegacyDispatchTest, RepliesMatchTheirPendingRequestOnce) {
  int calls = 0;
  // The request list is static and may hold entries from elsewhere, so it is emptied to make at(0)
  // the request created here.
  legacy::RequestFrame::requests().clear();
  legacy::RequestFrame::make(DataFrame(), [&](DataFrame&) { ++calls; });
  const auto id = legacy::RequestFrame::requests().at(0).id;
  DataFrame reply("REQUEST_RESPONSE");
  reply.set_id(id);
  EXPECT_TRUE(Dispatch(reply));
  // The first reply removed the request, so the same id finds no match the second time. That is
  // neither an error nor another call.
  EXPECT_TRUE(Dispatch(reply));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(legacy::RequestFrame::requests().empty());
}
