// The small services against the local backend: push token, advertising id, analytics, nickname,
// avatar, language, and other accounts' summaries and profiles.
#include <nlohmann/json.hpp>

#include "backend/backend_fixture.h"
#include "backend/velmo_server_account.h"
#include "backend/velmo_server_services.h"
#include "engine/prefs.h"

using backend::VelmoServer;
using backend_testing::BackendTest;
using nlohmann::json;
using testing_support::PumpUntil;

TEST_F(BackendTest, ThePushTokenIsSentOnlyWhileConnectedAndOnlyWhenItChanges) {
  VelmoServer::Firebase::SetToken("tok-1");  // not connected: neither sent nor remembered
  EXPECT_FALSE(VelmoServer::Firebase::Token());
  ASSERT_TRUE(ConnectAndLogin());
  VelmoServer::Firebase::SetToken("tok-1");
  // The repeated token must not be sent again.
  VelmoServer::Firebase::SetToken("tok-1");
  ASSERT_TRUE(PumpUntil([&] { return service().MessageCount("Firebase.SetToken") == 1; }));
  VelmoServer::Firebase::SetToken("tok-2");
  ASSERT_TRUE(PumpUntil([&] { return service().MessageCount("Firebase.SetToken") == 2; }));
  // This also guards the repeat above. Had "tok-1" gone out twice, the count could reach 2 without
  // the new token, and the last message would then still hold "tok-1".
  EXPECT_EQ(service().LastMessage("Firebase.SetToken")["Data"]["Token"], "tok-2");
  EXPECT_EQ(*VelmoServer::Firebase::Token(), "tok-2");
}

TEST_F(BackendTest, TheAdvertisingIdFollowsTheContentAndAnalyticsEventsTravel) {
  ASSERT_TRUE(ConnectAndLogin());
  // Nothing in the test asks for this message; it follows from connecting and logging in. With
  // tracking disabled the id is the fixed word "OFF".
  ASSERT_TRUE(PumpUntil([&] { return service().MessageCount("Advertisement.SetId") == 1; }));
  const json ad = service().LastMessage("Advertisement.SetId");
  EXPECT_EQ(ad["EnableTracking"], false);
  EXPECT_EQ(ad["AdId"], "OFF");
  VelmoServer::Analytics::AddEvent("Game:Online:Matched:0:Bot", 1.5f);
  ASSERT_TRUE(PumpUntil([&] { return service().MessageCount("Analytics.AddEvent") == 1; }));
  // The whole object is compared, so an additional field would fail too. 1.5 is exact as a float
  // and as a double, so it survives the trip unchanged.
  EXPECT_EQ(service().LastMessage("Analytics.AddEvent")["Data"],
            (json{{"EventName", "Game:Online:Matched:0:Bot"}, {"Value", 1.5}}));
}

TEST_F(BackendTest, NicknameAvatarAndLanguageChanges) {
  // Cleared first, so that a true value below can only come from the offline nickname.
  VelmoServer::Instance()->SaveData_needForSave = false;
  VelmoServer::SetNickname("Offline");  // offline: kept for the next login's offline data
  EXPECT_TRUE(VelmoServer::Instance()->SaveData_needForSave);
  int languageEvents = 0;
  VelmoServer::OnChangeLanguage().Subscribe([&] { ++languageEvents; });
  VelmoServer::ChangeLanguage(VelmoServer::Language::Deutsch);
  // The event is raised inside ChangeLanguage itself: no frame runs between the call and this
  // check.
  EXPECT_EQ(languageEvents, 1);
  EXPECT_EQ(engine::PlayerPrefs::GetString(VelmoServer::kLanguagePref), "Deutsch");
  ASSERT_TRUE(ConnectAndLogin());
  const std::string account = VelmoServer::AccountId();
  // Both changes made while offline reach the account with the login.
  EXPECT_EQ((*service().AccountById(account))["Nickname"], "Offline");
  EXPECT_EQ((*service().AccountById(account))["Language"], "Deutsch");
  // A null avatar is turned into an empty tree. It is sent as the text "{}" and reads back as an
  // empty object.
  VelmoServer::SetAvatar(nullptr);
  VelmoServer::SetNickname("Online");
  // The nickname is changed after the avatar, so its arrival is used as the sign that the avatar
  // request has been made as well.
  ASSERT_TRUE(PumpUntil([&] { return (*service().AccountById(account))["Nickname"] == "Online"; }));
  EXPECT_EQ(requests().Inputs("Profile.ChangeAvatar").back(), (json{{"NewAvatar", "{}"}}));
  EXPECT_EQ(VelmoServer::Avatar()->ToJObject(), json::object());
  // A language stored by name comes back at the next start.
  Restart();
  EXPECT_EQ(VelmoServer::language(), VelmoServer::Language::Deutsch);
}

TEST_F(BackendTest, OwnProfileShowsTheLiveTreeAndReportsNameTheUniqueId) {
  ASSERT_TRUE(ConnectAndLogin());
  (*VelmoServer::ProfileFlexData())["PublicObject"]["car"].asString("not yet sent");
  std::shared_ptr<VelmoServer::AccountProfile> profile;
  VelmoServer::AccountProfile::Get(VelmoServer::AccountId(),
                                   [&](const std::shared_ptr<VelmoServer::AccountProfile>& p) { profile = p; });
  ASSERT_TRUE(PumpUntil([&] { return profile != nullptr; }));
  EXPECT_TRUE(profile->Owner);
  // For the player's own account the profile shares the live tree by pointer. That is why it shows
  // a value the server has not received.
  EXPECT_EQ(profile->FlexData, VelmoServer::ProfileFlexData());
  EXPECT_EQ((*profile->FlexData)["PublicObject"]["car"].asString(), "not yet sent");
  EXPECT_EQ(profile->UniqueId, VelmoServer::UniqueId());
  bool submitted = false;
  profile->Report("cheating", [&] { submitted = true; });
  ASSERT_TRUE(PumpUntil([&] { return submitted; }));
  // The report names the account by its UniqueId, although the profile was fetched by AccountId.
  EXPECT_EQ(requests().Inputs("Report.Account").back(),
            (json{{"UniqueId", VelmoServer::UniqueId()}, {"Reason", "cheating"}}));
}

// Uses no fixture, because parsing a summary needs neither engine nor connection.
TEST(AccountInfoTest, SummariesReadWithDefaults) {
  using Info = VelmoServer::AccountInfo;
  // The avatar is JSON inside a string. Text that cannot be parsed gives an empty tree and not a
  // null pointer, so callers may use Avatar directly. The absent Level falls back to the default
  // of the call, 1.
  const auto bare = Info::Parse(json{{"AccountId", "A1"}, {"Nickname", "N"}, {"Avatar", "{bad"}});
  EXPECT_EQ(bare->GetResource("Level", 1), 1);
  EXPECT_TRUE(bare->UniqueId.empty());
  EXPECT_EQ(bare->Avatar->ToJObject(), json::object());
  // A null is a different case from an absent key: nlohmann's value() throws when a null is read
  // as a string, so it needs its own handling.
  EXPECT_TRUE(Info::Parse(json{{"UniqueId", nullptr}})->UniqueId.empty());
  const auto full = Info::Parse(json{{"AccountId", "A2"},
                                     {"UniqueId", "77"},
                                     {"IsOnline", true},
                                     {"Avatar", R"({"skin":3})"},
                                     {"Resources", {{"Level", 12}, {"Trophy", "40"}}}});
  EXPECT_EQ(full->GetResource("Level", 1), 12);
  // Amounts may arrive as numbers or as text: "40" reads as 40.
  EXPECT_EQ(full->GetResource("Trophy"), 40);
  EXPECT_EQ((*full->Avatar)["skin"].asInt(), 3);
  EXPECT_TRUE(full->IsOnline);
  EXPECT_EQ(full->UniqueId, "77");
}
