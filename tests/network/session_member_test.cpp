// Session members, teams and finish records as the backend describes them.
#include <nlohmann/json.hpp>

#include "backend/velmo_server.h"
#include "network/game_session_base.h"
#include "network/session_member.h"
#include "test_support.h"

using backend::VelmoServer;
using nlohmann::json;
using testing_support::EngineTest;

namespace {

// Avatar is JSON held as text while Resource is a nested object, so the two take different paths
// through Parse.
json Member(int player, int team, const std::string& account) {
  return {{"Nickname", "n" + std::to_string(player)},
          {"Avatar", R"({"skin": 2})"},
          {"PlayerId", player},
          {"TeamId", team},
          {"AccountId", account},
          {"Type", 1},
          {"Left", false},
          {"Giveup", false},
          {"Resource", {{"Level", 7}}}};
}

}  // namespace

TEST_F(EngineTest, MembersReadTheirFormAndKnowTheLocalPlayer) {
  // Parse gets no account argument in this test, so Owner depends on this shared account id, which
  // has to be set first.
  VelmoServer::AccountId() = "me";
  const auto mine = SessionMember::Parse(Member(1, 0, "me"));
  const auto theirs = SessionMember::Parse(Member(2, 1, "you"));
  EXPECT_TRUE(mine->Owner);
  EXPECT_FALSE(theirs->Owner);
  // Reading skin as a number shows that the avatar text was parsed into a document and not kept as
  // a string.
  EXPECT_EQ((*mine->Avatar)["skin"].asInt(), 2);
  EXPECT_EQ(mine->InputFlexData->ToJObject(), json::object());  // no "FlexData": an empty document
  const auto info = mine->AccountInfo();
  EXPECT_EQ(info->AccountId, "me");
  EXPECT_EQ(info->Nickname, "n1");
  EXPECT_EQ(info->GetResource("Level", 1), 7);
  EXPECT_TRUE(info->IsOwner());

  json noResource = Member(3, 0, "x");
  noResource.erase("Resource");
  noResource["Avatar"] = "";
  const auto bare = SessionMember::Parse(noResource);
  EXPECT_EQ(bare->Avatar->ToJObject(), json::object());
  // A member with no Resource at all and one that merely lacks the key both answer with the
  // default passed in, here 1.
  EXPECT_EQ(bare->GetReource("Level", 1), 1);
  EXPECT_EQ(bare->Resource, json::object());  // left behind empty
  EXPECT_EQ(mine->GetReource("Missing", 1), 1);
  // Each round starts from a fresh full member, so exactly one key is absent and the exception can
  // be put down to that key.
  for (const char* required : {"PlayerId", "TeamId", "Type", "Left", "Giveup"}) {
    json broken = Member(4, 0, "y");
    broken.erase(required);
    EXPECT_THROW(SessionMember::Parse(broken), std::invalid_argument) << required;
  }
}

TEST_F(EngineTest, TeamsListTheSessionsMembersOfTheirIdAtEachRead) {
  auto* session = engine::Object::Create("session")->AddComponent<GameSessionBase>();
  session->Members.push_back(SessionMember::Parse(Member(1, 0, "a")));
  SessionTeam team;
  team.TeamId = 1;
  team.GameSessionBase = session;
  // The only member so far is in team 0, so team 1 is empty. The members pushed below appear
  // without touching the team again, because the list is worked out from the session at each read
  // and keeps the session's order.
  EXPECT_TRUE(team.Members().empty());
  session->Members.push_back(SessionMember::Parse(Member(2, 1, "b")));
  session->Members.push_back(SessionMember::Parse(Member(3, 1, "c")));
  const auto members = team.Members();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0]->AccountId, "b");
  EXPECT_EQ(members[1]->AccountId, "c");
}

TEST(FinishRecordsTest, TeamScoresAndTheServersResult) {
  FinishInfo info;
  info.SetTeamScore(2, 10.5f);
  info.SetTeamScore(1, 3);
  info.SetTeamScore(2, 12);
  // Team 2 is scored twice: 12 replaces 10.5 and the team keeps its first place. Going through
  // text and back gives a plain json value, so key order does not matter, and 12.0 compares equal
  // to 12.
  EXPECT_EQ(json::parse(info.ToJObject().dump()),
            (json{{"TeamsScore", {{{"TeamId", 2}, {"Score", 12}}, {{"TeamId", 1}, {"Score", 3}}}}}));

  // A null pointer and an empty object both mean that there is no result, which is a null return
  // and not an error.
  EXPECT_EQ(FinishResult::Parse(nullptr), nullptr);
  const json empty = json::object();
  EXPECT_EQ(FinishResult::Parse(&empty), nullptr);

  const json entity = {
      {"name", "Prize1"}, {"group", "League"}, {"properties", {{{"name", "Coin"}, {"type", "Int"}, {"data", "300"}}}}};
  // The two entity lists travel as JSON text inside the document, hence the dump calls, while the
  // teams, members and flex data are ordinary nested values. The key "lost" points at an entity
  // that DataEntities does not hold.
  const json result = {
      {"KeyEntities", json::array({{{"Key", "prize"}, {"EntityGroup", "League"}, {"EntityName", "Prize1"}},
                                   {{"Key", "lost"}, {"EntityGroup", "League"}, {"EntityName", "Gone"}}})
                          .dump()},
      {"DataEntities", json::array({entity}).dump()},
      {"ClientFlexData", {{"winTrophy", 12}}},
      {"SessionId", "S1"},
      {"SessionTime", 61.5},
      {"TeamsInfo", {{{"TeamId", 0}, {"Score", 1}, {"ClientFlexData", json::object()}}, {{"TeamId", 1}, {"Score", 2}}}},
      {"MembersInfo", {Member(1, 0, "a"), Member(2, 1, "b")}}};
  const auto r = FinishResult::Parse(&result);
  // The checks below dereference r, so a null result has to end the test here.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->SessionId, "S1");
  EXPECT_FLOAT_EQ(r->SessionTime, 61.5f);
  ASSERT_EQ(r->Teams.size(), 2u);
  EXPECT_EQ(r->Teams[1].Score, 2);
  ASSERT_EQ(r->Memebers.size(), 2u);
  EXPECT_EQ(r->Memebers[1]->AccountId, "b");
  EXPECT_EQ((*r->ClientFlexData)["winTrophy"].asInt(), 12);
  ASSERT_TRUE(r->GetEntity("prize"));
  // The property's data is the text "300", and AsInt turns it into the number.
  EXPECT_EQ(r->GetEntity("prize")->Item("Coin")->AsInt(), 300);
  // Null covers two cases: a key whose entity is absent, and a key that was never listed.
  EXPECT_EQ(r->GetEntity("lost"), nullptr);
  EXPECT_EQ(r->GetEntity("nothing"), nullptr);
  json bad = result;
  // A list of the wrong type raises an error and is not read as an empty one.
  bad["MembersInfo"] = "nope";
  EXPECT_THROW(FinishResult::Parse(&bad), std::invalid_argument);
}
