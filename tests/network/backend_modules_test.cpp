// The backend client's lobby, leaderboard replies, account link, phone number and A/B tests,
// against the local backend (pushes come from the server).
#include "facade_fixture.h"

#include "backend/velmo_server_account_link.h"
#include "backend/velmo_server_content.h"
#include "backend/velmo_server_leaderboard.h"
#include "backend/velmo_server_lobby.h"
#include "network/account_link.h"
#include "platform/android_bridge.h"
#include "platform/sign_in_proof.h"

using backend::VelmoServer;

using namespace facade_test;
using nlohmann::json;
using Lobby = VelmoServer::Lobby;

namespace {

json Member(const std::string& id, const std::string& nick) {
  return {{"AccountId", id}, {"Nickname", nick}, {"Avatar", "{\"data\":\"a\"}"}, {"FlexData", {{"car", "Hornet"}}}};
}

class BackendModulesTest : public FacadeTest {
 protected:
  void Push(const json& message) {
    const auto before = pushes_++;
    ASSERT_TRUE(service().PushTo(VelmoServer::AccountId(), message));
    // A marker push after it: once the marker's log line is seen, the push before was handled.
    ASSERT_TRUE(service().PushTo(VelmoServer::AccountId(),
                                 {{"type", "Timer.OnFinished"}, {"data", {{"id", "m" + std::to_string(before)}}}}));
    ASSERT_TRUE(
        testing_support::PumpUntil([&] { return log->Contains("On Finished timer : m" + std::to_string(before)); }));
  }
  std::shared_ptr<Lobby> Current() { return VelmoServer::Instance()->CurrentLobby; }
  int pushes_ = 0;
};

TEST_F(BackendModulesTest, LobbyPushesSetSwitchUpdateAndUnset) {
  ASSERT_TRUE(Login());
  const json data = {{"Id", "L1"}, {"UniqueId", "U1"}, {"MatchName", "MainMatch"}, {"Members", {Member("a", "A")}}};
  int actions = 0;
  VelmoServer::Instance()->OnActiveLobbyAction = [&](const std::shared_ptr<Lobby>& l) {
    ++actions;
    EXPECT_EQ(l->Id, "L1");
  };
  Push({{"type", "Lobby.Set"}, {"Data", data}});
  const auto lobby = Current();
  ASSERT_TRUE(lobby);
  EXPECT_EQ(actions, 1);
  EXPECT_FALSE(VelmoServer::Instance()->OnActiveLobbyAction);
  ASSERT_EQ(lobby->Members.size(), 1u);
  EXPECT_EQ(lobby->Members[0]->AccountInfo->Nickname, "A");
  EXPECT_EQ((*lobby->Members[0]->InputFlexData)["car"].asString(), "Hornet");

  std::vector<std::string> heard;
  lobby->OnEnterMember.Subscribe(
      [&](const std::shared_ptr<Lobby::Member>& m) { heard.push_back("enter " + m->AccountInfo->AccountId); });
  lobby->OnExitMember.Subscribe(
      [&](const std::shared_ptr<Lobby::Member>& m) { heard.push_back("exit " + m->AccountInfo->AccountId); });
  lobby->OnReceivedMessage.Subscribe([&](const std::shared_ptr<Lobby::Member>& m, const std::string& text) {
    heard.push_back(m->AccountInfo->Nickname + ": " + text);
  });
  lobby->OnSwitch.Subscribe([&] { heard.push_back("switch"); });
  const struct {
    json event;
    std::vector<std::string> expected;
  } steps[] = {
      {{{"Type", "OnEnterMember"}, {"Member", Member("b", "B")}}, {"enter b"}},
      {{{"Type", "OnEnterMember"}, {"Member", Member("b", "B2")}}, {"enter b"}},  // listed twice
      {{{"Type", "Message"}, {"AccountId", "b"}, {"Message", "hi"}}, {"B: hi"}},  // the first of the two
      {{{"Type", "Message"}, {"AccountId", "z"}, {"Message", "lost"}}, {}},       // not a member
      {{{"Type", "OnExitMember"}, {"AccountId", "b"}}, {"exit b"}},               // only the first goes
      {{{"Type", "OnExitMember"}, {"AccountId", "z"}}, {}},
      {{{"Type", "Something"}}, {}},
      {{{"Message", "no type"}}, {}},
  };
  for (const auto& step : steps) {
    heard.clear();
    Push({{"type", "Lobby"}, {"Data", step.event}});
    EXPECT_EQ(heard, step.expected) << step.event;
  }
  ASSERT_EQ(lobby->Members.size(), 2u);
  EXPECT_EQ(lobby->Members[1]->AccountInfo->Nickname, "B2");

  // A second set while one is current: the same object, new members, a switch, no action.
  VelmoServer::Instance()->OnActiveLobbyAction = [&](const std::shared_ptr<Lobby>&) { ++actions; };
  heard.clear();
  Push({{"type", "Lobby.Set"}, {"Data", {{"Id", "L2"}, {"Members", {Member("c", "C")}}}}});
  EXPECT_EQ(Current(), lobby);
  EXPECT_EQ(lobby->Id, "L2");
  EXPECT_EQ(lobby->Members.size(), 1u);
  EXPECT_EQ(heard, std::vector<std::string>{"switch"});
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(VelmoServer::Instance()->OnActiveLobbyAction);  // still waiting for the next lobby

  Push({{"type", "Lobby.UnSet"}});
  EXPECT_FALSE(Current());
  Push({{"type", "Lobby"}, {"Data", {{"Type", "OnEnterMember"}, {"Member", Member("d", "D")}}}});  // no lobby: ignored
  EXPECT_FALSE(Current());
  Push({{"type", "Lobby.Set"}, {"Data", data}});
  EXPECT_NE(Current(), lobby);
  EXPECT_EQ(actions, 2);
}

TEST(LeaderboardReply, ParsedAsTheBoardSays) {
  using Board = VelmoServer::Leaderboard;
  auto row = [](int rank, const std::string& id, double score) {
    return json{{"Rank", rank}, {"Info", {{"AccountId", id}, {"Nickname", id}}}, {"Score", score}, {"Delta", -1}};
  };
  const json data = {
      {"Status", false},
      {"Config",
       {{"LeaderboardName", "Global"}, {"ResourceName", "Trophy"}, {"TimeLife", "2"}, {"Tops", 3}, {"Nears", 3}}},
      {"Tops", {row(1, "a", 90), row(2, "b", 80), row(3, "me", 70)}},
      {"Nears", {row(3, "me", 70), row(2, "b", 80), row(4, "d", 60), {{"Rank", 5}, {"Info", json::object()}}}},
      {"ResetAfter", "1.02:03:04"},
  };
  const auto r = Board::Result::Parse(data);
  EXPECT_FALSE(r.Status);  // passed on as it came
  EXPECT_EQ(r.Config.TimeLife, VelmoServer::Resource::TimeLife::Weekly);
  EXPECT_EQ(r.ResetAfter, Velmo::Core::TimeSpan(1, 2, 3, 4));
  EXPECT_TRUE(r.PrevTops.empty() && r.DataEntities.empty());  // missing arrays read empty
  EXPECT_FALSE(r.Nears[3].Info);
  EXPECT_TRUE(r.Nears[3].ClanInfo.is_null());
  EXPECT_EQ(r.Tops[0].Delta, -1);
  std::vector<int> ranks;
  for (const auto& x : r.TopAndNear()) ranks.push_back(x.Rank);
  EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3, 4, 5}));
  for (const auto& [text, life] : std::vector<std::pair<std::string, VelmoServer::Resource::TimeLife>>{
           {"Weekly", VelmoServer::Resource::TimeLife::Weekly},
           {"Daily", VelmoServer::Resource::TimeLife::Daily},
           {"3", VelmoServer::Resource::TimeLife::Daily}}) {
    EXPECT_EQ(Board::LeaderboardConfig::TimeLifeFromText(text), life) << text;
  }
  for (const char* bad : {"weekly", "Yearly", "7", "-1", ""})
    EXPECT_FALSE(Board::LeaderboardConfig::TimeLifeFromText(bad)) << bad;
  const json withClan = {{"Rank", 1}, {"Info", {{"AccountId", "x"}}}, {"ClanInfo", {{"Name", "Club"}}}};
  EXPECT_EQ(Board::Result::Row::Parse(withClan).ClanInfo.value("Name", ""), "Club");
}

TEST_F(BackendModulesTest, AnAccountLinkSignsInOutAndSwitchesAccounts) {
  using GooglePlay = VelmoServer::GooglePlay;
  ASSERT_TRUE(Login());
  const std::string first = VelmoServer::AccountId();
  auto& google = GameNetwork::GetGoogleAccount();
  auto status = [&](auto call) {
    std::optional<Zandrel::GameNetwork::GoogleAccount::Status> got;
    call([&](Zandrel::GameNetwork::GoogleAccount::Status s) { got = s; });
    EXPECT_TRUE(testing_support::PumpUntil([&] { return got.has_value(); }));
    return got.value_or(Zandrel::GameNetwork::GoogleAccount::Status::Faild);
  };
  using S = Zandrel::GameNetwork::GoogleAccount::Status;
  EXPECT_EQ(status([&](auto r) { google.Login("p@example.com", "g-1", r); }), S::Success);
  EXPECT_TRUE(google.connected());
  EXPECT_EQ(GooglePlay::CurrentEmail().value_or(""), "p@example.com");
  // The next login's content says so too.
  Restart();
  ASSERT_TRUE(Login());
  EXPECT_TRUE(GooglePlay::IsConnect());
  EXPECT_EQ(GooglePlay::CurrentUserId().value_or(""), "g-1");

  // Another account cannot take the same identity; a failed sign-in keeps the last identity.
  const std::string firstToken = VelmoServer::LoginToken();
  Restart();
  VelmoServer::SetLoginToken("");
  ASSERT_TRUE(Login());
  const std::string second = VelmoServer::AccountId();
  EXPECT_EQ(status([&](auto r) { GameNetwork::GetGoogleAccount().Login("q@example.com", "g-2", r); }), S::Success);
  EXPECT_EQ(status([&](auto r) { GameNetwork::GetGoogleAccount().Login("p@example.com", "g-1", r); }), S::Faild);
  EXPECT_FALSE(GooglePlay::IsConnect());
  EXPECT_EQ(GooglePlay::CurrentEmail().value_or(""), "q@example.com");
  EXPECT_EQ(status([&](auto r) { GameNetwork::GetGoogleAccount().Logout(r); }), S::Success);
  EXPECT_FALSE(GooglePlay::CurrentEmail());

  // A claimed identity without the sign-in service's proof finds nothing: no token, whatever the
  // client sends as proof.
  std::optional<GooglePlay::AccountInfo> claimed;
  GooglePlay::FindAccount("p@example.com", "g-1", [&](const GooglePlay::AccountInfo& i) { claimed = i; });
  std::vector<json> forged;
  for (const json& proof : {json("00"), json(std::string(64, 'a')), json(42),
                            json(platform::SignInProof::Make("guessed-key", "p@example.com", "g-1"))}) {
    VelmoServer::Request("GooglePlay.FindAccount", {{"Email", "p@example.com"}, {"UserId", "g-1"}, {"Proof", proof}},
                         [&](const VelmoServer::ResponseClass& r) { forged.push_back(r.result); });
  }
  ASSERT_TRUE(testing_support::PumpUntil([&] { return claimed && forged.size() == 4; }));
  EXPECT_FALSE(claimed->Exist);
  EXPECT_TRUE(claimed->LoginToken.empty());
  for (const json& r : forged) {
    EXPECT_EQ(r.value("Exist", true), false) << r;
    EXPECT_FALSE(r.contains("LoginToken")) << r;
    EXPECT_EQ(r.value("Error", ""), "InvalidProof") << r;
  }

  // Signed in on the device, the sign-in service's proof finds the linked account.
  platform::AndroidBridge::settings().signInMail = "p@example.com";
  platform::AndroidBridge::settings().signInId = "g-1";
  ASSERT_TRUE(platform::AndroidBridge::CallStatic("SetActivity", {"modules"}).success);
  ASSERT_TRUE(platform::AndroidBridge::CallStatic("SignIn").success);
  std::optional<GooglePlay::AccountInfo> unlinked, found;
  GooglePlay::FindAccount("nobody@example.com", "g-9", [&](const GooglePlay::AccountInfo& i) { unlinked = i; });
  GooglePlay::FindAccount("p@example.com", "g-1", [&](const GooglePlay::AccountInfo& i) { found = i; });
  ASSERT_TRUE(testing_support::PumpUntil([&] { return unlinked && found; }));
  EXPECT_FALSE(log->Contains(platform::AndroidBridge::GetStaticField("proof").value_or("?")));
  EXPECT_FALSE(unlinked->Exist);
  EXPECT_TRUE(unlinked->Profile->Nickname.empty());
  unlinked->Login();
  EXPECT_TRUE(log->Contains("Account not exist !"));
  EXPECT_EQ(GameNetwork::GetStatus(), GameNetoworkStatus::Connected);
  ASSERT_TRUE(found->Exist);
  EXPECT_FALSE(found->LoginToken.empty());
  EXPECT_FALSE(log->Contains(found->LoginToken));
  EXPECT_FALSE(found->Profile->Owner);
  found->Login();
  ASSERT_TRUE(testing_support::PumpUntil([] { return GameNetwork::GetStatus() == GameNetoworkStatus::Disconnected; }));
  ASSERT_TRUE(Login());
  EXPECT_EQ(VelmoServer::AccountId(), first);
  EXPECT_NE(VelmoServer::AccountId(), second);
  // The first device's token still works.
  Restart();
  VelmoServer::SetLoginToken(firstToken);
  ASSERT_TRUE(Login());
  EXPECT_EQ(VelmoServer::AccountId(), first);
}

TEST_F(BackendModulesTest, APhoneNumberIsSetVerifiedAndRemoved) {
  using Phone = VelmoServer::PhoneNumber;
  ASSERT_TRUE(Login());
  auto call = [&](auto request) {
    std::optional<Phone::Result> got;
    request([&](const Phone::Result& r) { got = r; });
    EXPECT_TRUE(testing_support::PumpUntil([&] { return got.has_value(); }));
    return got.value_or(Phone::Result{});
  };
  const auto bad = call([](auto r) { Phone::SetPhoneNumber("12", r); });
  EXPECT_EQ(bad.status, Phone::Status::Error);
  EXPECT_EQ(bad.Error, "InvalidPhoneNumber");
  EXPECT_FALSE(Phone::phoneNumber());
  EXPECT_EQ(call([](auto r) { Phone::SetPhoneNumber("+989121234567", r); }).status, Phone::Status::Successful);
  EXPECT_EQ(Phone::phoneNumber().value_or(""), "+989121234567");
  EXPECT_FALSE(Phone::isVerifyPhoneNumber());
  EXPECT_EQ(call([](auto r) { Phone::SetVerifyCode("00000", r); }).Error, "NoCode");
  EXPECT_EQ(call([](auto r) { Phone::RequestVerifyCode(r); }).status, Phone::Status::Successful);
  const std::string code = service().LastPhoneCode(VelmoServer::AccountId()).value_or("");
  ASSERT_EQ(code.size(), 5u);
  EXPECT_EQ(call([&](auto r) { Phone::SetVerifyCode(code, r); }).status, Phone::Status::Successful);
  EXPECT_TRUE(Phone::isVerifyPhoneNumber());
  Restart();
  ASSERT_TRUE(Login());
  EXPECT_EQ(Phone::phoneNumber().value_or(""), "+989121234567");
  EXPECT_TRUE(Phone::isVerifyPhoneNumber());
  EXPECT_EQ(call([](auto r) { Phone::RemovePhoneNumber(r); }).status, Phone::Status::Successful);
  EXPECT_FALSE(Phone::phoneNumber());
  EXPECT_FALSE(Phone::isVerifyPhoneNumber());
}

TEST_F(BackendModulesTest, ABGroupsComeWithTheContent) {
  using AB = VelmoServer::ABTesting;
  ASSERT_TRUE(Login());
  const auto items = AB::GetItems();
  ASSERT_EQ(items.size(), 2u);
  const auto shop = std::find_if(items.begin(), items.end(), [](const AB::Item& i) { return i.Name == "Shop"; });
  ASSERT_NE(shop, items.end());
  EXPECT_EQ(shop->Dimension, "store");
  ASSERT_TRUE(shop->Group == AB::GroupType::A || shop->Group == AB::GroupType::B);
  const auto other = shop->Group == AB::GroupType::A ? AB::GroupType::B : AB::GroupType::A;
  EXPECT_TRUE(AB::Exist("Shop"));
  EXPECT_TRUE(AB::Exist("Shop", shop->Group));
  EXPECT_FALSE(AB::Exist("Shop", other));
  EXPECT_FALSE(AB::Exist("shop"));
  EXPECT_EQ(AB::GroupFromName("b"), AB::GroupType::None);
  EXPECT_EQ(AB::GroupFromName("B"), AB::GroupType::B);
}

}  // namespace
