// Leaderboards, profiles and gift codes from the local backend, parsed into the facade's records.
#include "facade_fixture.h"

#include "backend/velmo_server_account_link.h"
#include "backend/velmo_server_leaderboard.h"
#include "network/leaderboard_request.h"
#include "network/profile_request.h"

using backend::VelmoServer;

using namespace facade_test;
using nlohmann::json;
using Zandrel::classes::LeaderboardData;
using Zandrel::classes::LeaderboardRequest;
using Zandrel::classes::ProfileData;
using Zandrel::classes::ProfileRequest;
using Resource = VelmoServer::Resource;

namespace {

class FacadeBoardsTest : public FacadeTest {
 protected:
  // Two accounts: "first" with trophies, a level, wins and two published cars; then the
  // logged-in "second" with fewer trophies and no level.
  void SetUp() override {
    FacadeTest::SetUp();
    ASSERT_TRUE(Login());
    first = VelmoServer::AccountId();
    Resource::Set("Trophy", 120.9f);
    Resource::Set("Level", 7);
    Resource::Set("Flag", 3);
    GameNetwork::SetNickname("First");
    GameNetwork::SetAvatar("img-first");
    (*VelmoServer::ProfileFlexData())["win"].asInt(4);
    GameNetwork::SetPublicObject("CAR", "Hornet", json{{"name", "Hornet"}, {"score", 310}});
    GameNetwork::SetPublicObject("CAR", "Viper", json{{"name", "Viper"}, {"score", 280}});
    GameNetwork::SetPublicObject("ProfileData", "allProfileAnalysis", json{{"maxTrophy", 10}, {"other", 1}});
    ASSERT_TRUE(testing_support::PumpUntil([&] {
      const auto a = service().AccountById(first);
      return a && (*a)["Profile"].contains("PublicObject") && (*a)["Resources"].contains("Flag") &&
             a->value("Avatar", "") != "{}";
    }));
    // Closed with its close packet: a link that just drops is kept online for its resume.
    VelmoServer::Disconnect(true);
    ASSERT_TRUE(testing_support::PumpUntil([&] { return service().OnlineClients(first) == 0; }));
    Restart();
    VelmoServer::SetLoginToken("");  // a new player on this device
    ASSERT_TRUE(Login());
    second = VelmoServer::AccountId();
    ASSERT_NE(first, second);
    Resource::Set("Trophy", 50);
    ASSERT_TRUE(testing_support::PumpUntil([&] {
      const auto a = service().AccountById(second);
      return a && (*a)["Resources"].contains("Trophy");
    }));
  }

  LeaderboardData Board(void (*get)(LeaderboardRequest::Response)) {
    std::optional<LeaderboardData> got;
    get([&](const LeaderboardData& d) { got = d; });
    EXPECT_TRUE(testing_support::PumpUntil([&] { return got.has_value(); }));
    return got.value_or(LeaderboardData{});
  }
  LeaderboardData Board(const std::string& name) {
    std::optional<LeaderboardData> got;
    LeaderboardRequest::GetByTag(name, [&](const LeaderboardData& d) { got = d; });
    EXPECT_TRUE(testing_support::PumpUntil([&] { return got.has_value(); }));
    return got.value_or(LeaderboardData{});
  }
  ProfileData Profile(const std::string& accountId) {
    std::optional<ProfileData> got;
    ProfileRequest::Make(accountId, [&](const ProfileData& d) { got = d; });
    EXPECT_TRUE(testing_support::PumpUntil([&] { return got.has_value(); }));
    return got.value_or(ProfileData{});
  }

  std::string first, second;
};

TEST_F(FacadeBoardsTest, LeaderboardRowsAreParsedIntoRecords) {
  const LeaderboardData global = Board(&LeaderboardRequest::GetGlobal);
  ASSERT_EQ(global.current.size(), 2u);
  const auto& top = global.current[0];
  EXPECT_EQ(top.userId, first);
  EXPECT_EQ(top.rank, 1);
  EXPECT_EQ(top.trophy, 120);  // a trophy value of 120.9 shows 120
  EXPECT_EQ(top.level, 7);
  EXPECT_EQ(top.flag, 3);
  EXPECT_EQ(top.nickname, "First");
  EXPECT_EQ(top.avatar, "img-first");
  EXPECT_FALSE(top.isOnline);
  const auto& me = global.current[1];
  EXPECT_EQ(me.userId, second);
  EXPECT_EQ(me.rank, 2);
  EXPECT_EQ(me.level, 1);  // no "Level" resource
  EXPECT_TRUE(me.isOnline);
  // The weekly board resets within a week; its prizes are the trophy league's.
  EXPECT_GT(global.remingTime.Ticks(), 0);
  EXPECT_LE(global.remingTime.TotalDays(), 7.0);
  ASSERT_EQ(global.gifts.size(), 4u);
  EXPECT_EQ(global.gifts[0]->fromRank, 1);
  EXPECT_EQ(global.gifts[0]->toRank, 1);
  EXPECT_EQ(global.gifts[0]->gift.gem, 100);
  EXPECT_EQ(static_cast<int32_t>(global.gifts[0]->gift.coin), 20000);
  EXPECT_EQ(global.gifts[0]->gift.car, "Hornet");
  EXPECT_EQ(global.gifts[1]->gift.car, "");
  EXPECT_TRUE(global.prev.empty());

  const LeaderboardData league = Board(&LeaderboardRequest::GetLeagueTrophy);
  EXPECT_EQ(league.current.size(), global.current.size());
  EXPECT_EQ(league.gifts.size(), global.gifts.size());
  const LeaderboardData flags = Board(&LeaderboardRequest::GetLeagueFlag);
  ASSERT_EQ(flags.current.size(), 1u);  // only the first player holds flags
  EXPECT_EQ(flags.current[0].flag, 3);
  EXPECT_EQ(flags.gifts.size(), 3u);
  EXPECT_LE(flags.remingTime.TotalHours(), 24.0);
}

TEST_F(FacadeBoardsTest, LevelBoardsAndUnknownBoardsGivePlainResults) {
  Resource::Set("TimeScore.Chapter1.Level2", 41.5f);
  ASSERT_TRUE(testing_support::PumpUntil(
      [&] { return (*service().AccountById(second))["Resources"].contains("TimeScore.Chapter1.Level2"); }));
  const LeaderboardData level = Board("TimeScore.Chapter1.Level2");
  ASSERT_EQ(level.current.size(), 1u);
  EXPECT_EQ(level.current[0].userId, second);
  EXPECT_TRUE(level.gifts.empty());
  // No such board: the server says so in its status; the screen gets empty lists.
  std::optional<VelmoServer::Leaderboard::Result> raw;
  VelmoServer::Leaderboard::Get("NoSuchBoard", [&](const VelmoServer::Leaderboard::Result& r) { raw = r; });
  ASSERT_TRUE(testing_support::PumpUntil([&] { return raw.has_value(); }));
  EXPECT_FALSE(raw->Status);
  EXPECT_TRUE(raw->Tops.empty() && raw->Nears.empty() && raw->DataEntities.empty());
  const LeaderboardData none = Board("NoSuchBoard");
  EXPECT_TRUE(none.current.empty() && none.prev.empty() && none.gifts.empty());
  // "global" is not "Global": no prizes either.
  EXPECT_TRUE(Board("global").gifts.empty());
}

TEST_F(FacadeBoardsTest, TheBoardReplyKeepsItsConfigurationAndEntities) {
  std::optional<VelmoServer::Leaderboard::Result> board;
  VelmoServer::Leaderboard::Get("Global", [&](const VelmoServer::Leaderboard::Result& r) { board = r; });
  ASSERT_TRUE(testing_support::PumpUntil([&] { return board.has_value(); }));
  EXPECT_TRUE(board->Status);
  EXPECT_EQ(board->Config.LeaderboardName, "Global");
  EXPECT_EQ(board->Config.ResourceName, "Trophy");
  EXPECT_EQ(board->Config.TimeLife, Resource::TimeLife::Weekly);
  EXPECT_EQ(board->Config.Tops, 50);
  const auto prize = board->GetEntity("First");
  ASSERT_TRUE(prize);
  EXPECT_EQ(prize->group, "TrophyLeagueGits");
  EXPECT_EQ(board->GetEntity("Nope"), nullptr);
  // The player is both among the tops and the nears: listed once.
  EXPECT_EQ(board->Tops.size(), 2u);
  EXPECT_EQ(board->TopAndNear().size(), 2u);
}

TEST_F(FacadeBoardsTest, AProfileIsParsedIntoItsRecord) {
  const ProfileData other = Profile(first);
  ASSERT_TRUE(other.exist);
  EXPECT_EQ(other.userId, first);
  EXPECT_EQ(other.nikename, "First");
  EXPECT_EQ(other.avatar, "img-first");
  EXPECT_FALSE(other.uniqueId.empty());
  EXPECT_EQ(other.level, 7);
  EXPECT_EQ(other.experience, 0);
  EXPECT_EQ(other.trophy, 120);
  EXPECT_EQ(other.wons, 4);
  EXPECT_EQ(other.lose, 0);
  EXPECT_EQ(other.rank, 0);
  const auto cars = other.GetObjectsByTag("CAR");
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(cars[0]["name"], "Hornet");
  const auto analysis = other.GetObjectByName("allProfileAnalysis");
  ASSERT_TRUE(analysis);
  Zandrel::classes::ProfileDataObject stats(analysis);
  EXPECT_EQ(stats.maxTrophy, 10);
  // The logged-in player's own 50 trophies are higher than the stored maximum of the other.
  EXPECT_EQ(stats.GetMaxTrophy(), 50);
  EXPECT_EQ(stats.GetJson(), (json{{"maxTrophy", 50}}));

  // The player's own profile shows the local document, changes not yet sent included.
  (*VelmoServer::ProfileFlexData())["lose"].asInt(2);
  const ProfileData own = Profile(second);
  EXPECT_TRUE(own.exist);
  EXPECT_EQ(own.lose, 2);
  EXPECT_EQ(own.trophy, 50);
  EXPECT_EQ(own.level, 1);  // no "Level" resource
  EXPECT_TRUE(own.publicObjects.empty());
}

// Another player's published object that is no JSON: the reply is dropped with a logged error.
TEST_F(FacadeBoardsTest, AProfileWithADamagedPublishedObjectCallsNothingBack) {
  service().ChangeDocument(first, "Profile", {{"PublicObject", {{"CAR", {{"Broken", "{not json"}}}}}});
  bool called = false;
  ProfileRequest::Make(first, [&](const ProfileData&) { called = true; });
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(called);
  EXPECT_EQ(log->Count("published object CAR/Broken is not JSON", engine::LogLevel::Error), 1u);
  // The game goes on: the next profile still comes.
  EXPECT_TRUE(Profile(second).exist);
}

TEST_F(FacadeBoardsTest, GiftCodesAnswerWithTheirStatus) {
  using Redeem = VelmoServer::Redeem;
  auto use = [&](const std::string& code) {
    std::optional<Redeem::Result> got;
    Redeem::Use(code, [&](const Redeem::Result& r) { got = r; });
    EXPECT_TRUE(testing_support::PumpUntil([&] { return got.has_value(); }));
    return got.value_or(Redeem::Result{});
  };
  const auto welcome = use("KORVASK-WELCOME");
  ASSERT_EQ(welcome.Status, Redeem::Status::Success);
  ASSERT_TRUE(welcome.FlexData);
  EXPECT_EQ((*welcome.FlexData)["Coin"].asInt(), 1000);
  EXPECT_EQ((*welcome.FlexData)["Gem"].asInt(), 10);
  EXPECT_EQ(use("KORVASK-WELCOME").Status, Redeem::Status::Finished);  // already used
  EXPECT_EQ(use("KORVASK-NORUZ").Status, Redeem::Status::ExpiredTime);
  EXPECT_EQ(use("NO-SUCH-CODE").Status, Redeem::Status::UnValid);
  EXPECT_EQ(use("").Status, Redeem::Status::UnValid);
  EXPECT_FALSE(use("NO-SUCH-CODE").FlexData);
}

TEST(BoardRecords, RowsAndStatisticsFromJson) {
  using Zandrel::classes::LeaderboardRowData;
  const LeaderboardRowData row(json{{"userId", 9007199254740993LL},
                                    {"rank", 4},
                                    {"level", 9},
                                    {"trophy", 300},
                                    {"deltaChange", -2},
                                    {"nickname", "N"},
                                    {"isOnline", true},
                                    {"avatar", "img"},
                                    {"flag", 6}});
  EXPECT_EQ(row.userId, "9007199254740993");  // a 64-bit number kept whole as text
  EXPECT_EQ(row.rank, 4);
  EXPECT_EQ(row.deltaChange, -2);
  EXPECT_TRUE(row.isOnline);
  EXPECT_EQ(row.flag, 6);
  for (const json& bare : {json::object(), json("not an object"), json{{"userId", nullptr}, {"rank", "x"}}}) {
    const LeaderboardRowData empty(bare);
    EXPECT_EQ(empty.userId, "") << bare;
    EXPECT_EQ(empty.rank, 0) << bare;
    EXPECT_EQ(empty.nickname, "") << bare;
  }

  using Zandrel::classes::ProfileDataObject;
  ProfileDataObject none(std::nullopt);
  EXPECT_EQ(none.maxTrophy, 0);
  EXPECT_EQ(none.GetInteger("maxTrophy", 7), 7);
  none.SetMaxTrophy(40);  // makes the object it lacked
  EXPECT_EQ(none.GetInteger("maxTrophy", 0), 40);
  ProfileDataObject odd(json{{"maxTrophy", "many"}, {"speed", 1.5}});
  EXPECT_EQ(odd.maxTrophy, 0);  // not a number: absent
  EXPECT_FLOAT_EQ(odd.GetFloat("speed", 0), 1.5f);
  EXPECT_EQ(odd.GetJson(), (json{{"maxTrophy", 0}}));
}

TEST(RedeemResult, StatusFromTheReply) {
  using Redeem = VelmoServer::Redeem;
  const std::pair<json, Redeem::Status> cases[] = {
      {{{"Status", "Success"}, {"FlexData", {{"Gem", 1}}}}, Redeem::Status::Success},
      {{{"Status", "Faild"}, {"Error", "ExpiredTime"}}, Redeem::Status::ExpiredTime},
      {{{"Status", "Faild"}, {"Error", "Expired"}}, Redeem::Status::Faild},
      {{{"Status", "Faild"}, {"Error", "finished"}}, Redeem::Status::Faild},
      {{{"Status", "Faild"}, {"Error", "2"}}, Redeem::Status::Finished},
      {{{"Status", "Faild"}, {"Error", "99"}}, Redeem::Status::Faild},
      {json::object(), Redeem::Status::Faild},
      {json("not an object"), Redeem::Status::Faild},
  };
  for (const auto& [reply, status] : cases) EXPECT_EQ(Redeem::Result::Parse(reply).Status, status) << reply;
}

}  // namespace
