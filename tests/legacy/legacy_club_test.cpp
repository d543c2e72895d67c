/*
 * Checks the legacy club cache without a server: the fixture parses a club from JSON, hands it to
 * the shared link and pushes CLUB frames straight into the link's frame handler. A recording event
 * handler turns callbacks into short words, so a test can compare the changed club as well as the
 * order of its events. The local player is account 1, an id that the permission and leaving checks
 * depend on. The last two tests use no club: one parses a profile, the other leaves a session and
 * resets a timer.
 */
#include "legacy/game_network_old.h"
#include "test_support.h"

using namespace Zandrel;
using testing_support::EngineTest;

namespace {

nlohmann::json Member(int64_t id, int type) {
  return {{"id", id},     {"level", 1},      {"nickname", "m" + std::to_string(id)}, {"type", type}, {"trophy", 0},
          {"avatar", ""}, {"isOnline", true}};
}

nlohmann::json Chat(int i, int64_t author) {
  return {{"id", std::to_string(i)},          {"accountId", author}, {"nickname", "x"}, {"type", 1}, {"data", "hi"},
          {"datetime", "1/1/2024 1:00:00 PM"}};
}

struct ClubEvents : legacy::ClubOldEventHandler {
  std::vector<std::string> seen;
  void OnAddMember(legacy::ClubUser&) override { seen.push_back("add"); }
  void OnAcceptMember(const legacy::ClubUser&) override { seen.push_back("accept"); }
  void OnLeftMember(legacy::ClubUser&) override { seen.push_back("left"); }
  void OnIgnoreMember(legacy::ClubUser&) override { seen.push_back("ignore"); }
  void OnChangeMemberData(legacy::ClubUser&) override { seen.push_back("change"); }
  void OnChangeClubInfo(legacy::Club&) override { seen.push_back("info"); }
  void OnRemoveMember(legacy::ClubUser&) override { seen.push_back("remove"); }
  void OnReceivedChatMessage(legacy::ClubChatMessage&) override { seen.push_back("chat"); }
  void OnRemoveChatMessage(legacy::ClubChatMessage&) override { seen.push_back("unchat"); }
};

class LegacyClubTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    link = GameNetworkOld::instance();
    link->accountId = 1;
    nlohmann::json club = {{"id", 42},
                           {"name", "c"},
                           {"desc", ""},
                           {"avatar", ""},
                           {"type", 1},
                           {"members", {Member(1, 3), Member(2, 1)}},
                           {"chats", nlohmann::json::array()}};
    // Odd ids are written by account 1 and even ids by account 2, so chats[1], which has id 2,
    // must be joined to account 2. The 25 entries make one full page of 20 and a rest of 5.
    for (int i = 1; i <= 25; ++i) club["chats"].push_back(Chat(i, i % 2 ? 1 : 2));
    link->club = legacy::Club::JObjectToClub(club);
    link->hasClub = true;
    link->SetClubEventHandler(&events);
  }
  // Payload values are texts, so a nested record such as a member goes in as dumped JSON. The club
  // id is added here and matches the fixture's club, 42.
  void Push(const std::map<std::string, std::string>& payload) {
    DataFrame f("CLUB");
    f.SetValue("clubId", int64_t{42});
    for (const auto& [k, v] : payload) f.SetValue(k, v);
    link->OnReceivedFrame(f);
  }
  GameNetworkOld* link = nullptr;
  ClubEvents events;
};

}  // namespace

TEST_F(LegacyClubTest, ChatPagesCountFromTheNewestEntry) {
  // Page 1 holds the newest 20 of 25, ids 6 to 25, still oldest first within the page. Page 2
  // holds what is left, ids 1 to 5. Page 3 lies past the oldest entry and page 0 is no page, so
  // both come back empty rather than failing.
  auto page1 = link->club->GetChats(1, 20);
  ASSERT_EQ(page1.size(), 20u);
  EXPECT_EQ(page1.front().id, "6");
  EXPECT_EQ(page1.back().id, "25");
  auto page2 = link->club->GetChats(2, 20);
  ASSERT_EQ(page2.size(), 5u);
  EXPECT_EQ(page2.front().id, "1");
  EXPECT_TRUE(link->club->GetChats(3, 20).empty());
  EXPECT_TRUE(link->club->GetChats(0, 20).empty());
  EXPECT_EQ(link->club->chats[1].user->account_id, 2);  // entries are joined to their authors
}

TEST_F(LegacyClubTest, PushesChangeTheClubAndRaiseTheirEvents) {
  Push({{"type", "member.accept"}, {"member", Member(99, 3).dump()}});
  EXPECT_TRUE(events.seen.empty());  // nobody to accept
  // The join has to come before the accept: an accept for an id the club does not hold changes
  // nothing, as the push for 99 has just shown.
  Push({{"type", "member.join"}, {"member", Member(3, 2).dump()}});
  Push({{"type", "member.accept"}, {"member", Member(3, 2).dump()}});
  EXPECT_EQ(link->club->GetClubUserById(3)->type, legacy::ClubUser::Type::Member);
  Push({{"type", "removeMessage"}, {"messageId", "25"}});
  // An unknown message id is ignored: 25 chats less the one removed leaves 24, and "unchat" is
  // recorded once.
  Push({{"type", "removeMessage"}, {"messageId", "nope"}});
  EXPECT_EQ(link->club->chats.size(), 24u);
  // This record has neither members nor chats. The chats are empty afterwards, and the event list
  // below shows that the sync itself raised no event.
  Push({{"type", "sync.clubData"},
        {"data", nlohmann::json{{"id", 42}, {"name", "c"}, {"desc", ""}, {"avatar", ""}, {"type", 1}}.dump()}});
  EXPECT_TRUE(link->club->chats.empty());
  EXPECT_EQ(events.seen, (std::vector<std::string>{"add", "accept", "unchat"}));  // an empty new chat raises nothing
  // Id 1 equals the accountId set in SetUp, which is what makes this the player's own departure.
  // The handler is still told, although the club is gone afterwards.
  Push({{"type", "member.left"}, {"id", "1"}});  // the player leaves: the club is forgotten
  EXPECT_FALSE(link->HasClub());
  EXPECT_EQ(link->GetClub(), nullptr);
  EXPECT_EQ(events.seen.back(), "left");
}

TEST_F(LegacyClubTest, PermissionFailuresAnswerAtOnceAndNothingIsSent) {
  std::vector<ClubErrors> errors;
  auto onError = [&](ClubErrors e) { errors.push_back(e); };
  // Both errors are delivered inside the calls, with no frame run in between, so their order is
  // the order of the calls. The first fails because hasClub is set.
  link->CreateClub("n", "d", "a", 0, 1, nullptr, onError);
  link->club->AcceptUser(*link->club->GetClubUserById(2), nullptr, onError);  // the player is no admin
  EXPECT_EQ(errors, (std::vector<ClubErrors>{ClubErrors::YouAreJoinInClub, ClubErrors::YouDontHavePermision}));
  EXPECT_EQ(link->pending().Count(), 0);
}

TEST(LegacyRecordsTest, ProfileThatDoesNotExistReadsNothingElse) {
  // Without a profile no other field is required and the counts stay 0. With exist set to true the
  // same short record is an error, since the remaining fields are then read.
  const auto p = legacy::ProfileData::Parse(nlohmann::json{{"exist", false}});
  EXPECT_FALSE(p.exist);
  EXPECT_EQ(p.wons, 0);
  EXPECT_EQ(p.lose, 0);
  EXPECT_TRUE(p.publicObjects.empty());
  EXPECT_THROW(legacy::ProfileData::Parse(nlohmann::json{{"exist", true}}), std::invalid_argument);
}

TEST_F(EngineTest, SessionLeaveWithoutTheLocalParticipantSendsNothing) {
  auto* link = GameNetworkOld::instance();
  legacy::GameSession s;
  s.ownerPlayerId = 5;
  s.isInSession = true;
  // No participant was added to this session, so the local player is not found in it, and Leave
  // keeps isInSession as it was.
  s.Leave();
  EXPECT_TRUE(s.isInSession);
  legacy::OnlineTimer t("not-kept", 60, 30);
  t.finished = true;
  // Resetting clears the finished flag along with the elapsed time, and it queues no frame for a
  // timer that was not added to the link.
  t.Reset(90);
  EXPECT_EQ(t.elapsedTime, 0);
  EXPECT_FALSE(t.finished);
  EXPECT_EQ(link->pending().Count(), 0);
}
