// The session's records (members, teams, finish info and result), the facade's race record and
// players, and the relay's car-sample send.
#include <gtest/gtest.h>

#include "core/util.h"
#include "engine/engine.h"
#include "network/game_session_relay.h"
#include "network/online_game_session_handler.h"
#include "session_fixture.h"
#include "test_support.h"

using backend::MemberType;

namespace {

using namespace session_test;
using Zandrel::ZandrelPlayer;

// The account is passed to Parse directly, so this test needs no engine fixture and no shared
// account id.
TEST(SessionMember, ReadsTheMemberFormAndItsDefaults) {
  auto json = MemberJson(4, 2, "acc-9", "Nima", 0);
  json["Avatar"] = R"({"data":"av-3"})";
  // The level arrives as a floating-point 12.0. GetReource returns it as a float, and the player's
  // level below is the integer 12.
  json["Resource"] = {{"Level", 12.0}};
  json["FlexData"] = {{"carData", R"({"name":"r8"})"}, {"carPower", 77}};
  const auto m = SessionMember::Parse(json, "acc-9");
  EXPECT_TRUE(m->Owner);
  EXPECT_EQ(m->Type, MemberType::Viewer);
  EXPECT_EQ(m->GetReource("Level", 1), 12.0f);
  // Coins is not among the resources, so the caller's default of 5 comes back.
  EXPECT_EQ(m->GetReource("Coins", 5), 5.0f);
  EXPECT_EQ(m->AccountInfo()->Nickname, "Nima");
  EXPECT_EQ(m->AccountInfo()->GetResource("Level"), 12.0f);
  // A viewer races as a bot; level, avatar and car come from the member's documents.
  const auto p = ZandrelPlayer::FromMember(m);
  EXPECT_EQ(p->type(), Zandrel::PlayerType::Bot);
  EXPECT_EQ(p->level(), 12);
  EXPECT_EQ(p->avatar(), "av-3");
  EXPECT_EQ(p->car()["name"], "r8");
  EXPECT_EQ(p->carPower(), 77);
  // Minus one in both finish fields marks a player who has not finished yet.
  EXPECT_EQ(p->finishOrder, -1);
  EXPECT_EQ(p->finishTime, -1.0f);

  // Without "Resource" the level is 1 and an empty Resource is left behind; unreadable avatar text.
  auto bare = MemberJson(1, 1, "x", "y");
  // Avatar text that cannot be parsed gives an empty document, unlike the required keys below,
  // whose absence makes Parse throw.
  bare["Avatar"] = "not json";
  const auto b = SessionMember::Parse(bare);
  EXPECT_FALSE(b->Owner);
  EXPECT_EQ(ZandrelPlayer::FromMember(b)->level(), 1);
  ASSERT_TRUE(b->Resource);
  EXPECT_TRUE(b->Resource->empty());
  EXPECT_TRUE(b->Avatar->Children().empty());
  EXPECT_TRUE(b->InputFlexData->Children().empty());

  for (const char* key : {"PlayerId", "TeamId", "Type", "Left", "Giveup"}) {
    auto missing = MemberJson(1, 1, "x", "y");
    missing.erase(key);
    EXPECT_THROW(SessionMember::Parse(missing), std::invalid_argument) << key;
  }
  auto wrong = MemberJson(1, 1, "x", "y");
  // A number written as text is refused and not converted, even though "1" would read as a valid
  // id.
  wrong["PlayerId"] = "1";
  EXPECT_THROW(SessionMember::Parse(wrong), std::invalid_argument);
}

TEST(FinishInfo, KeepsOneScorePerTeamInFirstAddedOrder) {
  FinishInfo info;
  info.SetTeamScore(2, 10.0f);
  info.SetTeamScore(1, 35.2f);
  info.SetTeamScore(2, 12.5f);
  // Comparing text also pins the key order and the number format. 35.2f widened to a double would
  // print as 35.20000076293945, so the score has to be written in its short float form.
  EXPECT_EQ(info.ToJObject().dump(), R"({"TeamsScore":[{"TeamId":2,"Score":12.5},{"TeamId":1,"Score":35.2}]})");
}

TEST(FinishResult, ParsesTeamsMembersAndEntities) {
  EXPECT_EQ(FinishResult::Parse(nullptr), nullptr);
  const nlohmann::json empty = nlohmann::json::object();
  EXPECT_EQ(FinishResult::Parse(&empty), nullptr);
  const nlohmann::json obj = {
      {"KeyEntities", R"([{"Key":"prize","EntityGroup":"Rewards","EntityName":"gold"}])"},
      {"DataEntities", R"([{"name":"gold","group":"Rewards"},{"name":"gold","group":"Other"}])"},
      {"ClientFlexData", {{"a", 1}}},
      {"SessionId", "S-5"},
      {"SessionTime", 61.5},
      {"TeamsInfo", {{{"TeamId", 2}, {"Score", 30.5}, {"ClientFlexData", nlohmann::json::object()}}}},
      {"MembersInfo", {MemberJson(1, 1, "me", "A"), MemberJson(2, 2, "you", "B")}}};
  // The account given here is handed on to the members, so the second one, with account "you",
  // becomes the owner.
  const auto r = FinishResult::Parse(&obj, "you");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->SessionId, "S-5");
  EXPECT_FLOAT_EQ(r->SessionTime, 61.5f);
  ASSERT_EQ(r->Teams.size(), 1u);
  EXPECT_EQ(r->Teams[0].TeamId, 2);
  EXPECT_FLOAT_EQ(r->Teams[0].Score, 30.5f);
  ASSERT_EQ(r->Memebers.size(), 2u);
  EXPECT_TRUE(r->Memebers[1]->Owner);
  ASSERT_TRUE(r->GetEntity("prize"));
  EXPECT_EQ(r->GetEntity("prize")->group, "Rewards");
  EXPECT_FALSE(r->GetEntity("nothing"));
  nlohmann::json bad = obj;
  bad["TeamsInfo"] = "x";
  EXPECT_THROW(FinishResult::Parse(&bad), std::invalid_argument);
}

// Joins a capturing channel and a relay for the race tests. The channel is declared first, so it
// is destroyed after the relay. Both use the session id "S-1", which lets frames for the channel's
// session belong to the match as well.
class RaceRecordTest : public testing_support::EngineTest {
 protected:
  // Both members are parsed against acc-1, so player 1 is the local one and player 2 the rival.
  // Tests that need a race record call this before anything that reads the relay's session.
  void Match() {
    relay.OnMatchSucceeded("S-1", {SessionMember::Parse(MemberJson(1, 1, "acc-1", "me"), "acc-1"),
                                   SessionMember::Parse(MemberJson(2, 2, "acc-2", "rival"), "acc-1")});
  }
  CaptureChannel net;
  Zandrel::GameSessionRelay relay;
};

TEST_F(RaceRecordTest, TheRecordOfAMatch) {
  // A record without players counts as all finished, since nobody is left racing, and has no local
  // player. Finish must cope with that, and Close still takes effect.
  Zandrel::GameSession none;
  EXPECT_TRUE(none.isAllFinished());
  EXPECT_TRUE(none.otherPlayers().empty());
  EXPECT_FALSE(none.me());
  none.Finish(3.0f);  // nothing without a local player
  none.Close();
  EXPECT_TRUE(none.isClosed());

  std::shared_ptr<Zandrel::GameSession> matched;
  // The callback has to be in place before Match, which triggers it.
  relay.handler.OnMatched = [&](const std::shared_ptr<Zandrel::GameSession>& s) { matched = s; };
  Match();
  ASSERT_EQ(matched, relay.GetSession());
  // The owner id comes from the member whose account matched, here player 1.
  EXPECT_EQ(matched->ownerPlayerId, 1);
  EXPECT_EQ(matched->id2, Velmo::Core::Util::CalculateHash("S-1"));
  EXPECT_TRUE(matched->isInSession);
  ASSERT_EQ(matched->otherPlayers().size(), 1u);
  EXPECT_EQ(matched->otherPlayers()[0]->nickname(), "rival");
  EXPECT_FALSE(matched->isAllFinished());
  // A failed match leaves the record in place (the request itself is the backend client's).
  const auto input = Zandrel::GameSessionRelay::BuildMatchInput(120, 40, {{"name", "car"}}, Zandrel::MatchType::Duel);
  // The car document is embedded as escaped text and not as a nested object, and the keys keep a
  // fixed order.
  EXPECT_EQ(input->ToOrderedJObject().dump(),
            R"({"Coins":120,"carScore":40,"carData":"{\"name\":\"car\"}","matchType":"Duel"})");
  // A match without members is refused before the current record is replaced, so the check below
  // still finds the first one.
  EXPECT_THROW(relay.OnMatchSucceeded("S-2", {}), std::invalid_argument);
  EXPECT_EQ(relay.GetSession(), matched);

  Zandrel::SessionResult result;
  result.session = matched;
  EXPECT_EQ(result.deltaTrophy(), 0);  // no race session: no document
}

TEST_F(RaceRecordTest, CarSamplesLeaveEveryEighthFrameWhileTheRaceRuns) {
  Match();
  // Without a race session the counter still restarts.
  for (int i = 0; i < 9; ++i) relay.AfterFrame(true);
  // Nine steps of 0.02 would add up to 0.18. The counter reads 0.02 because the ninth call
  // restarted it and then added its own step.
  EXPECT_FLOAT_EQ(relay.timerUdpStream, 0.02f);
  relay.AfterFrame(false);  // not connected: nothing moves
  EXPECT_FLOAT_EQ(relay.timerUdpStream, 0.02f);

  net.channel.IsOnline = true;
  auto* handler = engine::Object::Create("Session")->AddComponent<OnlineGameSessionHandler>();
  handler->SetChannel(net.channel);
  handler->SetRelay(relay);
  // The tick goes in before the frames run, so that the handler has server data to finish loading
  // with. The loop gives up after 40 frames, so a handler that never gets ready fails the
  // assertion and does not hang the test.
  net.Deliver(Tick(1.0f));
  for (int i = 0; i < 40 && handler->IsLoading(); ++i) engine::Loop::Frame(0.02f);
  ASSERT_FALSE(handler->IsLoading());
  // The frames spent loading may have moved the counter and sent messages. Clearing both makes the
  // frame numbers below count from zero.
  relay.timerUdpStream = 0;
  net.sent.clear();
  std::vector<int> sentAt;
  for (int frame = 1; frame <= 25; ++frame) {
    const size_t before = net.sent.size();
    relay.AfterFrame(true);
    if (net.sent.size() > before) sentAt.push_back(frame);
  }
  // From zero, eight frames bring the counter to 0.16 and the ninth sends and restarts it at 0.02.
  // It is back at 0.16 after frame 16, so the next sends fall on 17 and 25.
  EXPECT_EQ(sentAt, (std::vector<int>{9, 17, 25}));
  // A sent call has 13 bytes ahead of the remote call, fewer than the 21 that Call writes for the
  // server's direction.
  const auto call = SessionRemoteCall::Read(std::span(net.sent[0].payload).subspan(13));
  ASSERT_TRUE(call);
  EXPECT_EQ(call->methodId, SessionRemoteCall::MethodId("NetGetCarStreamData"));
  EXPECT_EQ(call->arguments.size(), 11u);
  // A closed record sends nothing more.
  relay.GetSession()->Close();
  net.sent.clear();
  // Twenty more frames would cover two further sends, on the 8th and 16th, if the record were
  // still open.
  for (int i = 0; i < 20; ++i) relay.AfterFrame(true);
  EXPECT_TRUE(net.sent.empty());
}

TEST_F(RaceRecordTest, FinishAndGiveupControlMessages) {
  net.channel.IsOnline = true;
  auto* handler = engine::Object::Create("Session")->AddComponent<OnlineGameSessionHandler>();
  handler->SetChannel(net.channel);
  // One frame runs first, so the newly added handler gets its start-up before it is asked to send.
  engine::Loop::Frame(0.02f);
  FinishInfo info;
  info.SetTeamScore(1, 35.2f);
  handler->FinishGame(&info);
  // Finishing without any info is allowed and sends an explicit null, so the Info key is there in
  // both forms.
  handler->FinishGame(nullptr);
  handler->Giveup();
  std::vector<std::string> texts;
  // The first five bytes are the control frame's header. The rest is compared as raw text, which
  // fixes the key order too.
  for (const auto& f : net.sent) texts.emplace_back(f.payload.begin() + 5, f.payload.end());
  EXPECT_EQ(texts, (std::vector<std::string>{R"({"Type":"Finish","Info":{"TeamsScore":[{"TeamId":1,"Score":35.2}]}})",
                                             R"({"Type":"Finish","Info":null})", R"({"Type":"Giveup"})"}));
  // The outer frame carries the hash of the session id and not the id itself.
  EXPECT_EQ(net.sent[0].idHash, Velmo::Core::Util::CalculateHash("S-1"));
}

TEST_F(RaceRecordTest, ALongFrameRunsOneStepCallPerSlice) {
  Match();
  auto* handler = engine::Object::Create("Session")->AddComponent<OnlineGameSessionHandler>();
  handler->SetRelay(relay);
  // The sandbox drives the handler without a channel, so no server tick can shift the clock being
  // measured.
  handler->InitSandBox({});
  // Two ordinary frames go by before the first reading, which keeps start-up out of the measured
  // span.
  engine::Loop::Frame(0.02f);
  engine::Loop::Frame(0.02f);
  const float before = handler->RowServerTime();
  engine::Loop::Frame(0.1f);  // five 0.02 s slices: five step calls, each moving the local clock 0.02 s
  // Five steps of 0.02 give 0.1, where a single step for the whole frame would give 0.02. The
  // tolerance absorbs float rounding.
  EXPECT_NEAR(handler->RowServerTime() - before, 0.1f, 1e-5f);
}

}  // namespace
