// The clan module and the facade's club view without a server: records read from JSON, the
// pushes as the backend client's dispatcher hands them on (bad ones included), chat paging and
// the mappings onto the facade's values.
#include <gtest/gtest.h>

#include "core/util.h"
#include "social/game_network_club.h"
#include "social/social_services.h"
#include "social/velmo_server_clan.h"
#include "test_support.h"

using backend::VelmoServer;
using nlohmann::json;
using Zandrel::Club;
using Zandrel::ClubNetwork;
using Clan = VelmoServer::Clan;

namespace {

// Avatar is a JSON text inside the record, while Resource is a real object. The nickname follows
// the id, so A2 is "nA2", and the access numbers used here are 0 owner, 1 admin and 2 ordinary
// member.
json Member(const std::string& id, int access, json resource = json::object()) {
  return {{"AccountId", id},     {"Nickname", "n" + id}, {"Avatar", R"({"data":"default:1"})"},
          {"IsOnline", true},    {"InGame", false},      {"Access", access},
          {"Resource", resource}};
}

// FlexData is sent as text, like a member's avatar. The date matters to the paging test, where it
// decides which lines are the newest.
json Message(const std::string& id, const std::string& from, const std::string& date, const std::string& text = "hi") {
  return {{"SysMessageType", "Chat"}, {"Id", id},          {"FromUser", from},
          {"Nickname", "n" + from},   {"Type", "message"}, {"Message", text},
          {"FlexData", "{}"},         {"Seen", false},     {"DateTime", date}};
}

// Feeds JSON text into the client's own receive function, so parsing, dispatch and events all run
// as in play, with no connection. Tests call SetClan first, since clan pushes have no effect while
// no clan is set.
class ClanStateTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Velmo::Core::Util::Init();
    VelmoServer::Instance();
    social::InstallSocialServices();
    // Makes A1 the local player, which SetClan lists as the owner, so the facade's me() finds that
    // member.
    VelmoServer::AccountId() = "A1";
  }
  // As the backend client's dispatcher receives it from the server.
  void Receive(const json& message) { VelmoServer::Instance()->GameConnection_onRecievedString(message.dump()); }
  // A clan push has two envelopes: the outer type picks the clan module, and the inner Type picks
  // the change that the inner Data describes.
  void Push(const std::string& type, const json& data) {
    Receive({{"type", "Clan"}, {"Data", {{"Type", type}, {"Data", data}}}});
  }
  // Sets a whole clan in one push: A1 as owner with 12.9 trophies and A2 as ordinary member. The
  // fractions in the trophies and in the total of 1234.9 let the tests see where values are cut to
  // whole numbers.
  void SetClan(json messages = json::array()) {
    Receive({{"type", "Clan.Set"},
             {"Data",
              {{"Name", "Drifters"},
               {"ClanId", "C1"},
               {"UniqueId", "700001"},
               {"ClanType", 1},
               {"AvatarFlexData", R"({"data":"default:2"})"},
               {"ProfileFlexData", R"({"desc":"fast"})"},
               {"TotalResourceValue", 1234.9},
               {"MinClanResourceValue", 100},
               {"Users", json::array({Member("A1", 0, {{"Trophy", 12.9}}), Member("A2", 2)})},
               {"Messages", std::move(messages)}}}});
  }
};

}  // namespace

TEST_F(ClanStateTest, RecordsReadTheirKeysWithTheStatedDefaults) {
  struct AccessCase {
    json value;
    int expected;
  };
  // Names match by exact case, so "Admin" is 1 but "admin" falls back to the default 2. Numbers
  // and numeric text are taken as they are, and a value of another type gives 2 as well.
  for (const auto& c :
       std::vector<AccessCase>{{"Admin", 1}, {"admin", 2}, {"Nobody", 2}, {3, 3}, {"3", 3}, {json::array(), 2}}) {
    EXPECT_EQ(VelmoServer::ClanInfo::Parse({{"MemberAccess", c.value}})->MemberAccess, c.expected) << c.value;
  }

  json chat = Message("M1", "A2", "2024-01-01T10:00:00Z");
  // Without a type the record is a plain chat line, and its MetaData is not read as a match
  // request even though it has a Status.
  chat.erase("SysMessageType");
  chat["MetaData"] = R"({"Status":"InMatching"})";
  const auto plain = Clan::MessageInClan::Parse(chat);
  EXPECT_EQ(plain->sysMessageType, Clan::SysMessageType::Chat);
  EXPECT_FALSE(plain->MatchRequest);

  // The same record with this type does have its MetaData parsed. It arrives as JSON text, hence
  // the dump.
  chat["SysMessageType"] = "MatchRequest";
  chat["MetaData"] = json{{"Status", "Waiting"},
                          {"Result", nullptr},
                          {"SessionId", "S1"},
                          {"Members", json::array({{{"AccountId", "A9"}, {"MatchInputFlexData", {{"seed", 4}}}}})}}
                         .dump();
  const auto offer = Clan::MessageInClan::Parse(chat);
  ASSERT_TRUE(offer->MatchRequest);
  // The status text "Waiting" reads as None, and a null Result stays unset instead of failing the
  // parse.
  EXPECT_EQ(offer->MatchRequest->status, Clan::MatchRequestInClan::Status::None);
  EXPECT_FALSE(offer->MatchRequest->Result);
  ASSERT_EQ(offer->MatchRequest->Members.size(), 1u);
  EXPECT_EQ(offer->MatchRequest->Members[0].MatchInputFlexData->Item("seed")->asInt(), 4);
  // A9 is in no member list, and the accessor then returns a placeholder named NONE, not null.
  EXPECT_EQ(offer->MatchRequest->Members[0].Memeber()->Nickname, "NONE");

  // A club with account summaries: trees sent as objects, the total never read.
  const auto full = VelmoServer::ClanResult::Parse(
      {{"Name", "N"},
       {"AvatarFlexData", {{"data", "pic"}}},
       {"TotalResource", 9},
       {"Users", json::array({{{"Account", {{"AccountId", "A1"}}}, {"AccessMode", 1}}, {{"Account", "A2"}}, 7})}});
  EXPECT_EQ(full->AvatarFlexData->Item("data")->asString(), "pic");
  // The record sends TotalResource as 9, yet the field keeps its 0.0.
  EXPECT_EQ(full->TotalResource, 0.0);
  // Of the three entries the bare number 7 is skipped. The one whose Account is only an id text is
  // kept, with a null Account, so callers must check that pointer.
  ASSERT_EQ(full->Users.size(), 2u);
  ASSERT_TRUE(full->Users[0].Account);
  EXPECT_EQ(full->Users[0].Account->AccountId, "A1");
  EXPECT_EQ(full->Users[0].AccessMode, 1);
  EXPECT_FALSE(full->Users[1].Account);

  // A search row drops the fraction of the total, 99.7 becoming 99, but still holds it as a
  // floating-point value.
  const auto row = Clan::SearchResult::Row::Parse({{"MinClanResourceValue", 1500}, {"TotalResourceValue", 99.7}});
  EXPECT_EQ(row.MinClanResourceValue, 1500.0);
  EXPECT_EQ(row.TotalResourceValue, 99.0);
  // With a status other than success the rest of the reply is not read: ClanId was sent, but stays
  // empty.
  const auto missing = Clan::DetailsResult::Parse({{"Status", 1}, {"ClanId", "C1"}, {"Users", json::array({{}})}});
  EXPECT_EQ(missing.status, Clan::DetailsResult::Status::NotFoundClan);
  EXPECT_TRUE(missing.ClanId.empty());
  EXPECT_TRUE(missing.Users.empty());
}

TEST_F(ClanStateTest, PushesChangeTheStateAndRaiseTheirEvents) {
  SetClan(json::array({Message("M1", "A2", "2024-01-01T10:00:00Z")}));
  ASSERT_TRUE(Clan::Exist());
  ASSERT_TRUE(Clan::OwnerMemeber());
  EXPECT_EQ(Clan::OwnerMemeber()->Access, Clan::AccessMode::Owner);

  // All handlers write to one list, so the final comparison checks the order between events as
  // well as their number.
  std::vector<std::string> events;
  Clan::OnEditMessage().Subscribe([&](const Clan::MessagePtr& m) { events.push_back("edit " + m->Message); });
  Clan::OnRemovedMessage().Subscribe([&](const Clan::MessagePtr&) { events.push_back("static remove"); });
  Clan::OnUpdateUser().Subscribe([&](const Clan::MemberPtr& m) { events.push_back("user " + m->Nickname); });
  Clan::OnChangeClanInfo().Subscribe([&] { events.push_back("info"); });
  // Holding the pointer keeps the message alive after its removal from the list, and its own
  // events are raised on this same object.
  const auto held = Clan::Messages()[0];
  held->OnUpdate.Subscribe([&](const Clan::MessagePtr&) { events.push_back("own update"); });
  held->OnRemove.Subscribe([&](const Clan::MessagePtr&) { events.push_back("own remove"); });

  // M1 is already known, so the message is edited in place: its own OnUpdate comes first, then the
  // clan-wide edit event.
  Push("UpdateMessage", Message("M1", "A2", "2024-01-01T10:00:00Z", "edited"));
  // The update changes access, nickname and avatar together, to show that the first two are taken
  // over and the avatar is not.
  json update = Member("A2", 1);
  update["Nickname"] = "renamed";
  update["Avatar"] = R"({"data":"default:9"})";
  Push("User.Update", update);
  Push("Clan.UpdateTotalResource", {{"Value", 77}});
  Push("RemoveMessage", {{"MessageId", "M1"}});
  // A pushed removal raises the message's own OnRemove only. The clan-wide handler is subscribed
  // above so that its "static remove" would show up here if it were raised.
  EXPECT_EQ(events, (std::vector<std::string>{"own update", "edit edited", "user renamed", "info", "own remove"}));
  EXPECT_TRUE(Clan::Messages().empty());
  EXPECT_EQ(Clan::Members()[1]->Access, Clan::AccessMode::Admin);
  EXPECT_EQ(Clan::Members()[1]->Avatar->Item("data")->asString(), "default:1") << "the avatar stays";
  EXPECT_EQ(Clan::TotalResourceValue(), 77);

  // A sender who left is a placeholder, the same one on every read, until it is back.
  Push("NewMessage", Message("M2", "A2", "2024-01-01T11:00:00Z"));
  Push("User.Left", Member("A2", 1));
  // The line outlives its sender's membership, and FromUser looks the sender up at each read,
  // which is why the answer can change while the line stays the same object.
  const auto line = Clan::Messages().back();
  const auto ghost = line->FromUser();
  EXPECT_EQ(ghost->Nickname, "NONE");
  EXPECT_EQ(ghost->Access, Clan::AccessMode::Exit);
  // The placeholder is compared by pointer: a new one on each read would break callers that
  // compare or keep the sender.
  EXPECT_EQ(line->FromUser(), ghost);
  Push("User.Add", Member("A2", 2));
  EXPECT_EQ(line->FromUser()->Nickname, "nA2");

  // The client tree: a pushed merge is not sent back and raises nothing of ours.
  Push("FlexData.Update", {{"DomainName", "Client"}, {"Diff", {{"goal", 9}}}});
  // A diff for another domain must not land in the client tree, so "other" may not appear there.
  Push("FlexData.Update", {{"DomainName", "Profile"}, {"Diff", {{"other", 1}}}});
  EXPECT_EQ(Clan::ClientFlexData()->Item("goal")->asInt(), 9);
  EXPECT_FALSE(Clan::ClientFlexData()->Exist("other"));

  bool unset = false;
  Clan::OnUnsetClan().Subscribe([&] { unset = true; });
  Receive({{"type", "Clan.UnSet"}});
  EXPECT_TRUE(unset);
  // After the unset the owner lookup gives null, unlike a message's FromUser, which gives a
  // placeholder.
  EXPECT_FALSE(Clan::OwnerMemeber());
  Push("NewMessage", Message("M3", "A2", "2024-01-01T12:00:00Z"));
  EXPECT_TRUE(Clan::Messages().empty()) << "no clan, no clan pushes";
}

TEST_F(ClanStateTest, BadPushesAreIgnoredWithAWarning) {
  SetClan(json::array({Message("M1", "A2", "2024-01-01T10:00:00Z")}));
  struct Case {
    const char* name;
    json message;
  };
  // Each case breaks one level of the push: the envelope, the inner type, a field's type, an id
  // that is not known, or a room that is not in the registry.
  const std::vector<Case> cases = {
      {"no data", {{"type", "Clan"}}},
      {"data of the wrong type", {{"type", "Clan"}, {"Data", {{"Type", "NewMessage"}, {"Data", "text"}}}}},
      {"unknown sub-type", {{"type", "Clan"}, {"Data", {{"Type", "Explode"}, {"Data", json::object()}}}}},
      {"mistyped member", {{"type", "Clan"}, {"Data", {{"Type", "User.Update"}, {"Data", {{"AccountId", 5}}}}}}},
      {"unknown message", {{"type", "Clan"}, {"Data", {{"Type", "UpdateMessage"}, {"Data", {{"Id", "M404"}}}}}}},
      {"diff of the wrong type",
       {{"type", "Clan"}, {"Data", {{"Type", "FlexData.Update"}, {"Data", {{"DomainName", "Client"}, {"Diff", 3}}}}}}},
      {"total without a value", {{"type", "Clan"}, {"Data", {{"Type", "Clan.UpdateTotalResource"}, {"Data", {}}}}}},
      {"set without a clan", {{"type", "Clan.Set"}, {"Data", "C1"}}},
      {"room not joined",
       {{"type", "chatRoom.internal"}, {"roomId", "global"}, {"dataType", "sendMessage"}, {"data", {}}}},
  };
  // The clan is set once, before the loop, and the cases run on the same state. Anything a bad
  // push changed would therefore also show in the cases after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log->Clear();
    Receive(c.message);
    EXPECT_TRUE(Clan::Exist());
    EXPECT_EQ(Clan::Name(), "Drifters");
    EXPECT_EQ(Clan::Members().size(), 2u);
    ASSERT_EQ(Clan::Messages().size(), 1u);
    EXPECT_EQ(Clan::Messages()[0]->Message, "hi");
    // The clan keeps the total with its fraction. The update without a value must leave it alone
    // and not set it to 0.
    EXPECT_EQ(Clan::TotalResourceValue(), 1234.9);
  }
  // Mistyped fields of a new message read as their defaults; the line still arrives.
  Push("NewMessage", {{"Id", "M2"}, {"Message", 5}, {"DateTime", json::array()}, {"FlexData", "not json"}});
  ASSERT_EQ(Clan::Messages().size(), 2u);
  // A number in a text field reads as its digits, so 5 becomes "5". FlexData that does not parse
  // gives an empty tree, not a null one.
  EXPECT_EQ(Clan::Messages()[1]->Message, "5");
  EXPECT_TRUE(Clan::Messages()[1]->FlexData->GetProperties().empty());
  EXPECT_TRUE(log->Contains("ignored"));
}

TEST_F(ClanStateTest, TheClubViewPagesChatsAndMapsTheClansValues) {
  json messages = json::array();
  // M0 to M59 get one minute each from 10:00 to 10:59, and M60 to M74 share 11:00. The fifteen
  // equal dates make a sort that does not keep their order show up.
  for (int i = 0; i < 75; ++i) {
    char date[32];
    std::snprintf(date, sizeof date, "2024-01-01T10:%02d:00Z", i % 60);
    json m = Message("M" + std::to_string(i), i % 2 ? "A2" : "A1", i < 60 ? date : "2024-01-01T11:00:00Z");
    // M3 and M4 both land on the last page, where their mapped types are checked: a shared message
    // shows as text, an event as an event.
    if (i == 3) m["SysMessageType"] = "SharedMessage";
    if (i == 4) m["SysMessageType"] = "Event";
    messages.push_back(m);
  }
  SetClan(messages);
  const auto club = ClubNetwork::GetClub();
  ASSERT_TRUE(club);
  const auto ids = [](const std::vector<Club::ChatPtr>& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m->id());
    return out;
  };
  // Pages count from the newest end, but each page reads oldest first. With 75 lines and 30 a
  // page, page 1 is M45 to M74, page 2 is M15 to M44 and page 3 is the remaining M0 to M14.
  const auto first = club->GetChats(1, 30);
  ASSERT_EQ(first.size(), 30u);
  EXPECT_EQ(first.front()->id(), "M45");  // the 30 newest, oldest first; equal dates keep their order
  EXPECT_EQ(first.back()->id(), "M74");
  // Page 0 is treated as page 1.
  EXPECT_EQ(ids(club->GetChats(0, 30)), ids(first));
  const auto third = club->GetChats(3, 30);
  ASSERT_EQ(third.size(), 15u);
  EXPECT_EQ(third.front()->id(), "M0");
  // A page past the end is empty, with no repeat of the last one.
  EXPECT_TRUE(club->GetChats(4, 30).empty());
  // Compared by pointer: the view hands out the same entry for a message each time, so callers may
  // compare entries or hold on to them.
  EXPECT_EQ(club->GetChats(1, 30)[0], first[0]) << "one entry per message";
  EXPECT_EQ(third[3]->type(), Club::ChatMessage::Type::Text);
  EXPECT_EQ(third[4]->type(), Club::ChatMessage::Type::Event);

  EXPECT_EQ(Club::maxClubMembers, 50);
  // The facade works in whole numbers and cuts the fraction: 1234.9 gives 1234, and the member's
  // 12.9 below gives 12.
  EXPECT_EQ(club->trophy(), 1234);
  EXPECT_EQ(club->minTrophy(), 100);
  EXPECT_EQ(club->type(), Zandrel::ClubData::Type::Private);
  EXPECT_EQ(club->desc(), "fast");
  const auto me = club->me();
  ASSERT_TRUE(me);
  // A1 is the clan's owner, and the facade shows an owner as Admin.
  EXPECT_EQ(me->type(), Club::ClubUser::Type::Admin);
  EXPECT_EQ(me->trophy(), 12);
  // The pushed member record has no level, and the view then reports 1.
  EXPECT_EQ(me->level(), 1);
  EXPECT_EQ(club->GetClubUserById("A2")->type(), Club::ClubUser::Type::Member);

  struct TypeCase {
    int clan;
    Zandrel::ClubData::Type club;
  };
  // A clan type outside the three that are mapped, such as 7, gives the value 0 and not an error.
  for (const auto& c : std::vector<TypeCase>{{0, Zandrel::ClubData::Type::Public},
                                             {1, Zandrel::ClubData::Type::Private},
                                             {2, Zandrel::ClubData::Type::Closed},
                                             {7, static_cast<Zandrel::ClubData::Type>(0)}})
    EXPECT_EQ(ClubNetwork::ClubTypeOf(c.clan), c.club) << c.clan;
  // Going the other way, the value 0 becomes a public clan.
  EXPECT_EQ(ClubNetwork::ClanTypeOf(static_cast<Zandrel::ClubData::Type>(0)), VelmoServer::ClanType::Public);
  EXPECT_EQ(ClubNetwork::RoleOf(Clan::AccessMode::Exit), Club::ClubUser::Type::Member);

  bool called = false;
  ClubNetwork::GetClubLeaderboard([&](const std::vector<Club::LeaderboardRowData>& rows) {
    called = true;
    EXPECT_TRUE(rows.empty());
  });
  // No frame is run in between, so this holds only if the callback is called before
  // GetClubLeaderboard returns.
  EXPECT_TRUE(called);

  // After the clan is gone the view is not handed out.
  Receive({{"type", "Clan.UnSet"}});
  // The view fetched earlier is still held here, so it is a new GetClub call that must return null
  // once the clan is unset.
  EXPECT_FALSE(ClubNetwork::GetClub());
}
